#!/usr/bin/env bash
# Installs what is missing, then runs every flavour's workflow preset
# (CMakePresets.json: configure, build, test) and prints each one's time.
# One flavour alone: cmake --workflow --preset NAME (HACKING.md lists them).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
# Both cores for every build and every test run.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

workflows=(asan sdl12-compat handheld fuzz package web)
times=()
printTimes() {
  echo "== workflow times"
  local i
  for i in "${!times[@]}"; do printf '%6d s  %s\n' "${times[$i]}" "${workflows[$i]}"; done
  printf '%6d s  all\n' "$SECONDS"
}
trap printTimes EXIT
for workflow in "${workflows[@]}"; do
  started=$SECONDS
  echo "== $workflow"
  cmake --workflow --preset "$workflow"
  times+=($((SECONDS - started)))
done
