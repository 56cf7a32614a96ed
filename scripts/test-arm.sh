#!/usr/bin/env bash
# The ARM stage of the test command, for armhf, arm64 and armel: makes each
# Debian 11 sysroot when missing, cross-builds the handheld flavour and its
# test programs with clang (cmake/toolchain-ABI.cmake), runs the tests under
# qemu-user against the sysroot's own libraries, checks each program against
# what a handheld has (scripts/check-arm-binary.sh) and packs it into out/.
# Every part's time is printed.
#
# Under the emulator run what finds faults of the target rather than of the
# logic, which the native run already checks (BIGTOP_TEST_AREAS below):
# - the replays (proof): the whole program through the scripted platform,
#   a frame checksum at every checkpoint, so each ABI must draw, score, seed
#   and play exactly the same game: byte order, alignment, char signedness,
#   integer widths and the C library all show up there;
# - the allocation count (proof): what allocates differs with the ABI's
#   type sizes and its C++ library;
# - score.dat (scores): reading, saving, renaming and clean-up through the
#   target's C library, 32-bit file offsets included;
# - the random generator (rules/random_test.cpp): glibc's sequence on every
#   ABI, from the game's own code;
# - the embedded images (gfx/embedded_test.cpp): aligned for SDL to read in
#   place, which an older ARM needs;
# - sound (audio/sound_test.cpp): the embedded sounds through SDL_mixer.
# The flows, drawing details, the soak and the art and sound rules are plain
# logic that the replays carry through on each ABI; under qemu they would
# cost three times the rest. armhf and arm64 run the list; armel, the
# oldest and least used, plays the replays (proof without the allocation
# count).
#
# Time: test sources are compiled at -O0 (about twice as fast to build; the
# game stays optimised, and the tests run no slower), only the chosen test
# programs are built, each runs as one process (cmake/test-programs.cmake)
# with the long tests at their short length (BIGTOP_TEST_LENGTH=short). The
# three configure steps run side by side, and each ABI's tests run while the
# next one builds.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
jobs=${jobs:-$(nproc)}
export BIGTOP_TEST_LENGTH=short
abis=(armhf arm64 armel)
unitAreas="proof;scores;rules/random_test.cpp;gfx/embedded_test.cpp;audio/sound_test.cpp"
declare -A testAreas=(
  [armhf]=$unitAreas
  [arm64]=$unitAreas
  [armel]="proof/replay_test.cpp;proof/replay_runner.cpp;proof/replay_rules.cpp"
)
generator=Ninja
command -v ninja >/dev/null || generator="Unix Makefiles"

# run LOG COMMAND...: keeps the output in LOG and shows it only on failure.
run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    cat "$log"
    echo "FAIL: $*" >&2
    return 1
  }
}
times=()
# timed NAME COMMAND...: runs COMMAND and keeps its time under NAME.
timed() {
  local name=$1 partStarted=$SECONDS
  shift
  "$@"
  times+=("$(printf '%4d s  %s' $((SECONDS - partStarted)) "$name")")
}

configure() {
  local abi=$1 build=build-arm/$1
  scripts/make-sysroot.sh "$abi" "build-arm/sysroot-$abi"
  # A build folder made by another generator is made afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  mkdir -p "$build"
  run "$build/configure.log" cmake --no-warn-unused-cli -G "$generator" -S . -B "$build" \
    --toolchain "cmake/toolchain-$abi.cmake" -DCMAKE_BUILD_TYPE=Release -DBIGTOP_HANDHELD=ON -DBIGTOP_WERROR=ON \
    -DBIGTOP_TEST_AREAS="${testAreas[$abi]}" -DBIGTOP_TEST_COMPILE_OPTIONS=-O0
}

# testAndPack ABI: the test programs under qemu, the program's check and the
# packages (CTest label arm), with each test's time, the check's findings
# and the packages' sizes.
testAndPack() {
  local build=build-arm/$1
  run "$build/test.log" ctest --test-dir "$build" --output-on-failure -j"$jobs" -R '^(bigtop_tests_|Arm\.)'
  sed -n 's|^ *[0-9]*/[0-9]* Test *#[0-9]*: *||p' "$build/test.log"
  grep -hE '^(out/|/.*\((armhf|arm64|armel)\): )' "$build/Testing/Temporary/LastTest.log" |
    awk '!seen[$0]++' || true
}

echo "== ARM: sysroots and configure (side by side)"
configureAll() {
  local abi pids=() status=0
  for abi in "${abis[@]}"; do
    configure "$abi" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return $status
}
timed "sysroots and configure, all three side by side" configureAll

testPids=()
for abi in "${abis[@]}"; do
  echo "== ARM $abi: build"
  timed "$abi: build (game and chosen test programs)" \
    run "build-arm/$abi/build.log" cmake --build "build-arm/$abi" -j"$jobs" --target bigtop bigtop_tests
  # The tests of this ABI run while the next one builds.
  (
    partStarted=$SECONDS
    testAndPack "$abi" >"build-arm/$abi/stage.log" 2>&1
    echo "$((SECONDS - partStarted))" >"build-arm/$abi/stage.time"
  ) &
  testPids+=($!)
done

status=0
for i in "${!abis[@]}"; do
  abi=${abis[$i]}
  wait "${testPids[$i]}" || status=1
  echo "== ARM $abi: tests under qemu, check, packages"
  cat "build-arm/$abi/stage.log"
  times+=("$(printf '%4d s  %s' "$(cat "build-arm/$abi/stage.time" 2>/dev/null || echo 0)" \
    "$abi: tests under qemu, check and packages (beside the next build)")")
done
echo "== ARM stage times"
printf '%s\n' "${times[@]}"
# CPU of everything the stage ran (user + system), from the shell's times.
times >build-arm/times.txt
cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d", s }' build-arm/times.txt)
printf '%4d s  ARM stage (%d s of CPU, user and system)\n' $((SECONDS - started)) "$cpu"
exit $status
