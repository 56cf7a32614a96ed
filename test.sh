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
  local job
  for job in "${backgroundJobs[@]}"; do kill "${job%% *}" 2>/dev/null || true; done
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

declare -A backgroundJobs=()
# inBackground NAME COMMAND...: starts a stage beside the ones that follow,
# its output kept until awaitBackground NAME prints it and keeps its time.
inBackground() {
  local name=$1 log
  shift
  log=$(mktemp)
  ( started=$SECONDS; status=0; "$@" || status=$?; echo $((SECONDS - started)) >"$log.time"; exit "$status" ) \
    >"$log" 2>&1 &
  backgroundJobs[$name]="$! $log"
  echo "== $name (started in the background)"
}
awaitBackground() {
  local name=$1 pid log status=0
  read -r pid log <<<"${backgroundJobs[$name]}"
  wait "$pid" || status=$?
  echo "== $name"
  cat "$log"
  stageNames+=("$name (in the background)")
  stageTimes+=("$(cat "$log.time" 2>/dev/null || echo 0)")
  rm -f "$log" "$log.time"
  return "$status"
}

# One build serves the unit tests, their sanitizers, sdl12-compat and the
# static analysis: the whole suite is built once, with ASan and UBSan.
desktopTests() {
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON \
    -DBIGTOP_SANITIZE=ON >/dev/null
  cmake --build build-test -j"$jobs"
  # clang-tidy needs only the compile commands: it runs while the tests wait
  # on their clocks and windows.
  inBackground "house style and static analysis" scripts/check-style.sh build-test
  PROOF_BUILD=build-test PROOF_SKIP=fuzz,valgrind scripts/proof.sh
  # The real binary under Xvfb, the install and the asset generator: leaks at
  # exit would be the X and audio libraries'; memcheck watches the game's own.
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-test --output-on-failure -R 'EndToEnd|Assets\.|Install\.'
}

compatTests() {
  local compat
  compat=$(dirname "$(dpkg -L libsdl1.2-compat | grep -m1 'sdl12-compat/libSDL-1.2.so.0$')")
  LD_LIBRARY_PATH="$compat" ldd build-test/bigtop | grep -q "$compat/libSDL-1.2.so.0" || { echo "sdl12-compat not picked up"; exit 1; }
  # Left out there, each for a difference of the library and not of the game:
  # the disk audio driver mixes differently (stereo, its own resampling), and
  # SDL2 allocates inside SDL_SetError when the mixer reports eight busy channels.
  # SDL 2's own allocations at exit are not the game's leaks.
  LD_LIBRARY_PATH="$compat" ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-test --output-on-failure -j"$jobs" \
    -E '^(Assets\.|Sound/SoundOutput\.|Allocation\.NoneIn)'
}

handheldBuild() {
  cmake -S . -B build-handheld -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF -DBIGTOP_WERROR=ON >/dev/null
  cmake --build build-handheld --target bigtop -j"$jobs"
}

stage "desktop build and tests under ASan and UBSan (classic SDL 1.2)" desktopTests
stage "the same binaries on sdl12-compat" compatTests
stage "handheld build" handheldBuild
awaitBackground "house style and static analysis"
# 40 s of fuzzing (both targets side by side, a core each) keeps the whole
# command within 15 minutes on two cores; scripts/proof.sh alone fuzzes for
# a minute.
stage "proof: fuzzing" env PROOF_SKIP=tests,valgrind PROOF_FUZZ_SECONDS="${PROOF_FUZZ_SECONDS:-40}" scripts/proof.sh
# The ARM builds and their tests under qemu keep both cores busy; the stages
# after them leave one mostly idle (memcheck, the package's single build, the
# page waiting on the game's clock), so they share the machine.
inBackground "ARM: cross builds and unit tests under qemu" scripts/test-arm.sh
stage "proof: memcheck" env PROOF_SKIP=tests,fuzz scripts/proof.sh
stage "package: .deb, metainfo, source tarball" scripts/test-package.sh
stage "web: replays natively and as wasm, the page in Chromium" scripts/test-web.sh
awaitBackground "ARM: cross builds and unit tests under qemu"
