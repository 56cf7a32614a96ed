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

# The ARM sysroots are Debian packages to download, not work for the cores:
# fetched beside the first builds, they are ready when the ARM workflows
# configure (make-sysroot.sh takes turns with a configure that asks too).
mkdir -p build-arm
for abi in armhf arm64 armel; do
  scripts/make-sysroot.sh "$abi" "build-arm/sysroot-$abi" >"build-arm/sysroot-$abi.log" 2>&1 &
done

workflows=(asan sdl12-compat handheld fuzz package web arm-armhf arm-arm64 arm-armel)
times=()
printTimes() {
  echo "== workflow times"
  local i
  for i in "${!times[@]}"; do printf '%6d s  %s\n' "${times[$i]}" "${workflows[$i]}"; done
  printf '%6d s  all\n' "$SECONDS"
  # A run that stopped early leaves no download behind.
  kill $(jobs -p) 2>/dev/null || true
}
trap printTimes EXIT
for workflow in "${workflows[@]}"; do
  started=$SECONDS
  echo "== $workflow"
  cmake --workflow --preset "$workflow"
  times+=($((SECONDS - started)))
done
