#!/usr/bin/env bash
# CPU used per second by the real game in a window (or the handheld
# flavour's whole screen), in attract mode and in a quiet game (started with
# A, never touched), at each enlargement: bigtop runs in a private Xvfb
# display sized for the factor,
# and its user + system time from /proc/<pid>/stat is read over SECONDS.
# Also prints the wakeups per second of the whole process, all threads, and
# how late the frames that the game asked for came (BIGTOP_TIMING:
# steps, overlay pages, autopilot moves), in whole milliseconds of SDL's clock.
# BIGTOP is the benchmark's build of the game, bench/bigtop_timed of the bench
# preset: the game itself keeps no such record.
# BIGTOP_IDLE_SCREENS lists the screens as FACTOR:WIDTHxHEIGHT, by default
# "1:400x300 3:1280x1024" (the desktop's window at 1x and 3x); for the
# handheld flavour, its whole screen: "2:640x480 2:720x720 3:1280x720".
#   idle_cpu.sh BIGTOP [SECONDS]
set -euo pipefail
bigtop=$(readlink -f "$1")
seconds=${2:-10}
. "$(dirname "$(readlink -f "$0")")/../scripts/private-display.sh"
startWindowSession Xvfb xwininfo xdotool
hz=$(getconf CLK_TCK)
cpuTicks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
# The game's own thread, without the library's: the audio thread wakes for
# every buffer (the desktop starts no timer thread).
mainTicks() { awk '{print $14 + $15}' "/proc/$game/task/$game/stat"; }
# Wakeups of the whole process: every thread's context switches, voluntary
# (it slept and woke) and involuntary (it was put aside).
wakeups() { awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/"$game"/task/*/status; }

# measure MODE SCALE SCREEN
measure() {
  local mode=$1 scale=$2 screen=$3
  startPrivateDisplay 170 "$screen"
  rm -f "$work/record" "$work/timing"
  (cd "$work" && BIGTOP_RECORD="$work/record" BIGTOP_TIMING="$work/timing" SDL_AUDIODRIVER=dummy \
    exec "$bigtop" >"$work/out" 2>&1) &
  game=$!
  for _ in $(seq 300); do
    grep -q 'first frame' "$work/record" 2>/dev/null && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  grep -q 'first frame' "$work/record" 2>/dev/null || { cat "$work/out"; echo "idle_cpu.sh: no frame shown"; exit 1; }
  if [ "$mode" = game ]; then
    xdotool search --sync --name 'Big Top Bounce' windowfocus --sync >/dev/null 2>&1 || true
    xdotool keydown a; sleep 0.2; xdotool keyup a
  fi
  sleep 1
  : >"$work/timing"
  local before after mainBefore mainAfter wakeBefore wakeAfter t0 t1
  before=$(cpuTicks); mainBefore=$(mainTicks); wakeBefore=$(wakeups); t0=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpuTicks); mainAfter=$(mainTicks); wakeAfter=$(wakeups); t1=$(date +%s.%N)
  kill -TERM "$game"; wait "$game" 2>/dev/null || true; game=
  kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; xvfb=
  awk -v m="$mode" -v s="$scale" -v c=$((after - before)) -v g=$((mainAfter - mainBefore)) -v hz="$hz" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%s at %dx: %.4f CPU-seconds per second, %.4f of them the game thread (%.2f s of CPU over %.1f s)\n",
      m, s, c / hz / (b - a), g / hz / (b - a), c / hz, b - a }'
  awk -v m="$mode" -v s="$scale" -v w=$((wakeAfter - wakeBefore)) -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%s at %dx: %.0f wakeups per second, all threads\n", m, s, w / (b - a) }'
  sort -n -k2 "$work/timing" | awk -v m="$mode" -v s="$scale" '{ v[NR] = $2 } END {
    if (NR == 0) { printf "%s at %dx: no due frames\n", m, s; exit }
    printf "%s at %dx: lateness of %d due frames: median %d ms, 99th percentile %d ms, max %d ms\n",
      m, s, NR, v[int((NR + 1) / 2)], v[int(NR * 0.99 + 0.999)], v[NR] }'
}

for mode in attract game; do
  for screen in ${BIGTOP_IDLE_SCREENS:-1:400x300 3:1280x1024}; do
    measure "$mode" "${screen%%:*}" "${screen#*:}"
  done
done
