#!/usr/bin/env bash
# Installs what is missing, builds every flavour and runs every check.
# Each stage's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)
export jobs

stageNames=()
stageTimes=()
printTimes() {
  echo "== stage times"
  local i
  for i in "${!stageNames[@]}"; do printf '%6d s  %s\n' "${stageTimes[$i]}" "${stageNames[$i]}"; done
  printf '%6d s  all\n' "$SECONDS"
}
trap printTimes EXIT
# stage NAME COMMAND...: runs one stage and keeps its time.
stage() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@"
  stageNames+=("$name")
  stageTimes+=($((SECONDS - started)))
}

desktopTests() {
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON >/dev/null
  cmake --build build-test -j"$jobs"
  ctest --test-dir build-test --output-on-failure -j"$jobs"
}

compatTests() {
  local compat
  compat=$(dirname "$(dpkg -L libsdl1.2-compat | grep -m1 'sdl12-compat/libSDL-1.2.so.0$')")
  LD_LIBRARY_PATH="$compat" ldd build-test/bigtop | grep -q "$compat/libSDL-1.2.so.0" || { echo "sdl12-compat not picked up"; exit 1; }
  # Left out there, each for a difference of the library and not of the game:
  # the disk audio driver mixes differently (stereo, its own resampling), and
  # SDL2 allocates inside SDL_SetError when the mixer reports eight busy channels.
  LD_LIBRARY_PATH="$compat" ctest --test-dir build-test --output-on-failure -j"$jobs" \
    -E '^(Assets\.|Sound/SoundOutput\.|Allocation\.NoneIn)'
}

handheldBuild() {
  cmake -S . -B build-handheld -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF -DBIGTOP_WERROR=ON >/dev/null
  cmake --build build-handheld --target bigtop -j"$jobs"
}

stage "desktop build and tests (classic SDL 1.2)" desktopTests
stage "the same binaries on sdl12-compat" compatTests
stage "handheld build" handheldBuild
stage "house style and static analysis" scripts/check-style.sh build-test
stage "proof: sanitizers, fuzzing, memcheck" scripts/proof.sh
stage "package: .deb, metainfo, source tarball" scripts/test-package.sh
stage "web: replays natively and as wasm, the page in Chromium" scripts/test-web.sh
