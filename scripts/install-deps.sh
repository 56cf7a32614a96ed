#!/usr/bin/env bash
# Installs the Debian packages the game needs (runtime and build), and with
# --tests also what the test suite needs. Does nothing when all are present.
set -euo pipefail

packages=(g++ make cmake ninja-build pkg-config libsdl1.2-dev libsdl-mixer1.2-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev xvfb xauth xdotool imagemagick x11-utils
             clang clang-format clang-tidy cppcheck valgrind libclang-rt-dev libsdl1.2-compat
             dpkg-dev file lintian appstream desktop-file-utils
             libsdl2-dev lld llvm qemu-user qemu-user-binfmt debian-archive-keyring zip unzip ninja-build)
fi
# The web flavour: emscripten builds it, node runs the replays, python3 serves the page.
case "${1:-}" in --tests | --web) packages+=(emscripten nodejs python3) ;; esac
[ "${1:-}" = "--tests" ] && packages+=(chromium)
# npm comes with Debian's nodejs as its own package, but inside a node that
# came from elsewhere (which Debian's npm would conflict with).
[ "${1:-}" = "--tests" ] && ! command -v npm >/dev/null && packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
