#!/usr/bin/env bash
# Installs what is missing, then runs every flavour's workflow preset
# (CMakePresets.json: configure, build, test) and prints each one's time.
# One flavour alone: cmake --workflow --preset NAME (HACKING.md lists them).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

# The workflows run in two lanes side by side, so that one lane's compiler
# fills the time the other spends waiting on a browser, an emulator or a
# window (the web tests use the package build's bigtop-screenshot).
firstLane=(asan handheld arm-armel)
secondLane=(package web fuzz arm-armhf arm-arm64)
logs=build/logs
mkdir -p "$logs" build-arm

# The ARM sysroots and the firmware roots (with the sources of the port's
# libraries) are Debian packages to download, not work for the cores:
# fetched from the start, they are ready when the ARM workflows configure
# (make-sysroot.sh takes turns with a configure or build that asks too).
for abi in armhf arm64 armel; do
  {
    scripts/make-sysroot.sh "$abi" "build-arm/sysroot-$abi"
    [ "$abi" = armel ] || scripts/make-sysroot.sh "$abi" "build-arm/firmware-$abi" firmware
  } >"$logs/sysroot-$abi.log" 2>&1 &
done

# runLane WORKFLOW...: runs them in turn, each into its log, and notes each
# one's time and status in the log's .result file; stops at a failure.
runLane() {
  local workflow started status
  for workflow in "$@"; do
    started=$SECONDS
    status=0
    cmake --workflow --preset "$workflow" >"$logs/$workflow.log" 2>&1 || status=$?
    echo "$((SECONDS - started)) $status" >"$logs/$workflow.result"
    echo "== $workflow: $((SECONDS - started)) s, $([ "$status" = 0 ] && echo passed || echo FAILED)"
    [ "$status" = 0 ] || return 1
  done
}
rm -f "$logs"/*.result
runLane "${firstLane[@]}" &
first=$!
runLane "${secondLane[@]}" &
second=$!
lanes=0
wait "$first" || lanes=1
wait "$second" || lanes=1

# Each workflow's output, then the table of times.
status=0
for workflow in "${firstLane[@]}" "${secondLane[@]}"; do
  [ -f "$logs/$workflow.result" ] || continue
  read -r seconds result <"$logs/$workflow.result"
  echo "== $workflow"
  cat "$logs/$workflow.log"
  [ "$result" = 0 ] || status=1
done
echo "== workflow times (two lanes side by side)"
for workflow in "${firstLane[@]}" "${secondLane[@]}"; do
  if [ -f "$logs/$workflow.result" ]; then
    read -r seconds result <"$logs/$workflow.result"
    printf '%6d s  %s%s\n' "$seconds" "$workflow" "$([ "$result" = 0 ] || echo '  FAILED')"
  else
    printf '%8s  %s (not run: its lane stopped earlier)\n' - "$workflow"
  fi
done
printf '%6d s  all\n' "$SECONDS"
kill $(jobs -p) 2>/dev/null || true
[ "$status" = 0 ] && [ "$lanes" = 0 ]
