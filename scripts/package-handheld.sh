#!/usr/bin/env bash
# package-handheld.sh [BUILD_DIR]: builds the handheld flavour for 32-bit ARM
# (armel, ARMv4T code), checks the program and packs it with its launcher,
# icon and installation notes into out/bigtop-handheld-armel.tar.gz.
# With BUILD_DIR, an armel handheld build already configured there is used
# (the test command's); without it, one is made in build-handheld-armel.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${jobs:-$(nproc)}

scripts/make-sysroot.sh armel build-arm/sysroot-armel
build=${1:-build-handheld-armel}
if [ $# -eq 0 ]; then
  cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake -DCMAKE_BUILD_TYPE=Release \
    -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF -DBIGTOP_WERROR=ON >/dev/null
fi
if ! grep -q '^BIGTOP_HANDHELD:BOOL=ON$' "$build/CMakeCache.txt" ||
  ! grep -q 'toolchain-armel.cmake' "$build/CMakeCache.txt"; then
  echo "$build is not an armel handheld build" >&2
  exit 1
fi
cmake --build "$build" --target bigtop -j"$jobs"
scripts/check-arm-binary.sh "$build"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/bigtop"
arm-linux-gnueabi-strip -o "$stage/bigtop/bigtop" "$build/bigtop"
install -m 755 dist/handheld/bigtop.sh "$stage/bigtop/bigtop.sh"
install -m 644 dist/handheld/README.txt "$stage/bigtop/README.txt"
install -m 644 dist/icons/bigtop-32.png "$stage/bigtop/bigtop.png"

# Same sources, same bytes: fixed names, owners, order and times.
mkdir -p out
package=out/bigtop-handheld-armel.tar.gz
when=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$when" -C "$stage" -cf - bigtop | gzip -9n >"$package"
echo "$package: $(stat -c %s "$package") bytes; bigtop $(stat -c %s "$stage/bigtop/bigtop") bytes stripped"
