#!/usr/bin/env bash
# The ARM part of the test command: makes the armel and arm64 sysroots,
# cross-builds the handheld flavour for both, runs the unit tests under
# qemu-user, checks the armel program for the handheld and packs it.
#
# The unit tests run for the architectures in ARM_TEST_ARCHES, by default
# armel alone: the handheld's own, and the stricter one (32 bits, ARMv4T
# code). Under qemu they cost about as much as building them, so testing
# arm64 as well would double the stage; for arm64 the game itself is built.
# Under the emulator the long tests take their short length
# (BIGTOP_TEST_LENGTH=short); the native run keeps the full length.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
jobs=${jobs:-$(nproc)}
export BIGTOP_TEST_LENGTH=short
testArches=" ${ARM_TEST_ARCHES:-armel} "

# run LOG COMMAND...: keeps the output in LOG and shows it only on failure.
run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    cat "$log"
    echo "FAIL: $*" >&2
    exit 1
  }
}

for arch in armel arm64; do
  archStarted=$SECONDS
  scripts/make-sysroot.sh "$arch" "build-arm/sysroot-$arch"
  build="build-arm/$arch"
  withTests=OFF
  [[ "$testArches" == *" $arch "* ]] && withTests=ON
  mkdir -p "$build"
  run "$build/configure.log" cmake --no-warn-unused-cli -S . -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBIGTOP_HANDHELD=ON -DBIGTOP_WERROR=ON -DBIGTOP_TESTS=$withTests
  if [ $withTests = ON ]; then
    run "$build/build.log" cmake --build "$build" -j"$jobs"
    # Left out under the emulator: it counts the mixer channels still playing
    # while SDL's audio thread runs in real time, and at qemu's pace the
    # 13 ms tick can end before the count.
    run "$build/test.log" ctest --test-dir "$build" --output-on-failure -j"$jobs" \
      -E '^SoundMixer\.RequestsTakeTheLowestFreeChannelAndANinthIsDropped$'
    tail -n 3 "$build/test.log"
  else
    run "$build/build.log" cmake --build "$build" --target bigtop -j"$jobs"
  fi
  echo "$build/bigtop: $(readelf -h "$build/bigtop" | sed -n 's/^ *Machine: *//p')"
  if [ "$arch" = armel ]; then scripts/package-handheld.sh "$build"; fi
  echo "ARM $arch (tests $withTests): $((SECONDS - archStarted)) s"
done
echo "ARM stage: $((SECONDS - started)) s"
