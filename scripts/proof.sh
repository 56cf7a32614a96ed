#!/usr/bin/env bash
# Proof of robustness, run from the repository root:
#   1. the unit tests (replays, allocation check and soak included) built with
#      AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/ (or in
#      PROOF_BUILD, which ./test.sh sets to its own sanitized test build);
#   2. the two score.dat fuzz targets (clang, libFuzzer) side by side for a
#      minute, one from memory and one through real files, in build-fuzz/;
#   3. a short real run of the desktop game under valgrind memcheck, in build-valgrind/.
# Any sanitizer finding, fuzzer crash, memcheck error or definite leak fails.
# PROOF_FUZZ_SECONDS changes the fuzzing time; PROOF_SKIP=tests,fuzz,valgrind skips parts.
set -euo pipefail
root=$(pwd)
[ -f "$root/CMakeLists.txt" ] && [ -d "$root/src" ] || { echo "proof.sh: run it from the repository root"; exit 2; }
jobs=$(nproc 2>/dev/null || echo 2)
fuzzSeconds=${PROOF_FUZZ_SECONDS:-60}
skip=",${PROOF_SKIP:-},"
started=$SECONDS
step() { echo "== proof: $* ($((SECONDS - started)) s)"; }

# Every folder of tests/ with sources is one test program.
testTargets=()
for dir in tests/*/; do
  area=$(basename "$dir")
  case "$area" in common | replays | e2e) continue ;; esac
  compgen -G "$dir*.cpp" >/dev/null && testTargets+=("bigtop_tests_$area")
done

if [[ $skip != *,tests,* ]]; then
  step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  build=${PROOF_BUILD:-build-asan}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_BENCH=OFF -DBIGTOP_SANITIZE=ON >/dev/null
  cmake --build "$build" -j"$jobs" --target "${testTargets[@]}"
  # The tests of the real binary (window, install) and the asset regeneration
  # are not unit tests: ./test.sh runs them beside these.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$build" -j"$jobs" --output-on-failure -E 'EndToEnd|Assets\.|Install\.'
fi

if [[ $skip != *,fuzz,* ]]; then
  step "score.dat fuzzing for ${fuzzSeconds} s"
  if command -v clang++ >/dev/null; then
    CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_FUZZ=ON -DBIGTOP_TESTS=OFF \
      -DBIGTOP_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs" --target score_bytes_fuzz score_file_fuzz
    # Both targets side by side, each for the whole time: the in-memory one
    # runs many times faster, the file-level one keeps the I/O paths and the
    # initials entry covered.
    fuzzWork=$(mktemp -d)
    for name in score_bytes_fuzz score_file_fuzz; do
      mkdir -p "$fuzzWork/$name/corpus"
      # New inputs go to the scratch corpus; the committed seeds are only read.
      "build-fuzz/fuzz/$name" -max_total_time="$fuzzSeconds" -print_final_stats=1 \
        -artifact_prefix="$fuzzWork/$name/" "$fuzzWork/$name/corpus" "$root/fuzz/corpus" >"$fuzzWork/$name/log" 2>&1 &
      echo $! >"$fuzzWork/$name/pid"
    done
    for name in score_bytes_fuzz score_file_fuzz; do
      if ! wait "$(cat "$fuzzWork/$name/pid")"; then
        tail -60 "$fuzzWork/$name/log"
        echo "proof.sh: $name found a crash; the input is kept in $fuzzWork/$name"
        exit 1
      fi
      awk -v name="$name" '/stat::number_of_executed_units/ { runs = $2 } /stat::average_exec_per_sec/ { rate = $2 }
        END { printf "%s: %d inputs, %d per second\n", name, runs, rate }' "$fuzzWork/$name/log"
    done
    rm -rf "$fuzzWork"
  else
    echo "proof.sh: no clang++, fuzzing skipped"
  fi
fi

if [[ $skip != *,valgrind,* ]]; then
  step "the desktop game under valgrind memcheck"
  # A launcher that cannot exist, so the hand-over returns and the process ends under memcheck.
  cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_TESTS=OFF -DBIGTOP_BENCH=OFF \
    -DBIGTOP_LAUNCHER_PROGRAM=/nonexistent/bigtop-launcher >/dev/null
  cmake --build build-valgrind -j"$jobs" --target bigtop
  work=$(mktemp -d)
  # SIGTERM arrives as the window system's quit request, which the game
  # answers by shutting down; the record file tells when the first frame was shown.
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BIGTOP_RECORD="$work/session" \
    exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --suppressions="$root/scripts/valgrind.supp" --log-file="$work/memcheck" "$root/build-valgrind/bigtop" \
    >/dev/null 2>&1) &
  game=$!
  for _ in $(seq 600); do grep -q 'first frame' "$work/session" 2>/dev/null && break; sleep 0.1; done
  sleep 3 # attract mode: demo game steps, overlay, sounds
  kill -TERM "$game" 2>/dev/null || true
  status=0
  wait "$game" || status=$?
  grep -q 'first frame' "$work/session" || { echo "proof.sh: no frame shown under valgrind"; status=1; }
  grep -E 'ERROR SUMMARY|definitely lost|indirectly lost' "$work/memcheck" || true
  if [ "$status" != 0 ]; then
    cat "$work/memcheck"
    echo "proof.sh: memcheck failed (status $status)"
    exit 1
  fi
  rm -rf "$work"
fi

step "all clean"
