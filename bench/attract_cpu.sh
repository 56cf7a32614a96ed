#!/usr/bin/env bash
# CPU used per second of attract mode by the real desktop game in a window:
# bigtop runs in a private Xvfb display, and its user + system time from
# /proc/<pid>/stat is read over SECONDS of attract mode (after a settling second).
#   attract_cpu.sh BIGTOP [SECONDS]
set -euo pipefail
bigtop=$(readlink -f "$1")
seconds=${2:-10}
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "attract_cpu.sh: needs $tool"; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../scripts/private-display.sh"
startPrivateDisplay 170

(cd "$work" && BIGTOP_RECORD="$work/record" SDL_AUDIODRIVER=dummy exec "$bigtop" >/dev/null 2>&1) & game=$!
for _ in $(seq 300); do grep -q 'first frame' "$work/record" 2>/dev/null && break; sleep 0.1; done
grep -q 'first frame' "$work/record" || { echo "attract_cpu.sh: no frame shown"; exit 1; }
sleep 1
cpuTicks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
before=$(cpuTicks); t0=$(date +%s.%N)
sleep "$seconds"
after=$(cpuTicks); t1=$(date +%s.%N)
awk -v c=$((after - before)) -v hz="$hz" -v a="$t0" -v b="$t1" \
  'BEGIN { printf "attract mode: %.3f CPU-seconds per second (%.2f s of CPU over %.1f s)\n", c / hz / (b - a), c / hz, b - a }'
