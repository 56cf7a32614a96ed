#!/usr/bin/env bash
# Key to picture in the real desktop game: bigtop runs at 1x and then at 3x
# in a private Xvfb display sized for the factor, Game A is started with the
# A key, and bigtop_latency_bench
# presses Left and Right with XTest and times each until the window shows
# the catcher's move.
#   latency.sh BIGTOP LATENCY_BENCH [PRESSES]
set -euo pipefail
bigtop=$(readlink -f "$1")
bench=$(readlink -f "$2")
presses=${3:-100}
. "$(dirname "$(readlink -f "$0")")/../scripts/private-display.sh"
startWindowSession Xvfb xwininfo xdotool
# measure SCALE SCREEN
measure() {
  startPrivateDisplay 180 "$2"
  (cd "$work" && SDL_AUDIODRIVER=dummy exec "$bigtop" >"$work/out" 2>&1) &
  game=$!
  local window
  window=$(timeout 20 xdotool search --sync --name 'Big Top Bounce' | sed -n 1p)
  xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
  sleep 1.5 # the start-up pause and jingle
  xdotool keydown a; sleep 0.1; xdotool keyup a
  sleep 0.5
  echo "== at $1x ($(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}') window)"
  "$bench" "$window" "$presses"
  kill -TERM "$game"; wait "$game" 2>/dev/null || true; game=
  kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; xvfb=
}
measure 1 400x300
measure 3 1280x1024
