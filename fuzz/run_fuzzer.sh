#!/usr/bin/env bash
# One fuzz target for a fixed time from the seed corpus, as a test: new
# inputs go to a scratch corpus (the committed seeds are only read), a crash
# fails the test and its input is kept; the inputs and rate are printed.
#   run_fuzzer.sh TARGET SECONDS SEED_CORPUS WORK_DIR
set -euo pipefail
target=$1
seconds=$2
seeds=$3
work=$4
name=$(basename "$target")
rm -rf "$work"
mkdir -p "$work/corpus"
if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$seeds" >"$work/log" 2>&1; then
  tail -60 "$work/log"
  echo "$name found a crash; the input is kept in $work"
  exit 1
fi
awk -v name="$name" '/stat::number_of_executed_units/ { runs = $2 } /stat::average_exec_per_sec/ { rate = $2 }
  END { printf "%s: %d inputs, %d per second\n", name, runs, rate }' "$work/log"
rm -rf "$work"
