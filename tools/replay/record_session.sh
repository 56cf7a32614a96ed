#!/usr/bin/env bash
# Records a short real session of the desktop game as a replay: bigtop runs
# in a private Xvfb display with BIGTOP_RECORD set, xdotool holds keys
# (Game A, a few moves, Start to end the game, Start to leave), and
# bigtop-replay then writes the expected states from a replay of it.
#   record_session.sh BIGTOP BIGTOP_REPLAY OUT.replay
set -euo pipefail
bigtop=$(readlink -f "$1")
replayTool=$(readlink -f "$2")
out=$(readlink -f "$3")
. "$(dirname "$(readlink -f "$0")")/../../scripts/private-display.sh"
startWindowSession Xvfb xdotool xwininfo
startPrivateDisplay 140

(cd "$work" && BIGTOP_RECORD="$work/session.replay" SDL_AUDIODRIVER=dummy exec "$bigtop" >/dev/null 2>&1) & game=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Big Top Bounce$' 2>/dev/null | sed -n 1p || true)
  [ -n "$wid" ] && break; sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; exit 1; }
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true

hold() { xdotool keydown "$1"; sleep "${2:-0.2}"; xdotool keyup "$1"; sleep "${3:-0.3}"; }
sleep 2
hold a 0.2 1.5
for key in r r l r l l r; do hold "$key" 0.15 0.6; done
sleep 2
hold Escape 0.2 1    # Start ends the game; the score does not enter the default table
sleep 1
hold Escape 0.3 0.5  # the hold after the game: Start leaves
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=""

{ echo "# A real desktop session under Xvfb: Game A, a few moves, Start ends the game, Start leaves."
  echo "clock start=0 frame=1 idle=1"
  echo "scores none"
  echo "rules figures,table,closing"
  grep -v '^#' "$work/session.replay"
  grep '^# first frame' "$work/session.replay" || true
} > "$out"
"$replayTool" bless "$out" 1000
