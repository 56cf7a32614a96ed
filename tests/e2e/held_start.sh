#!/usr/bin/env bash
# End to end: Start (Escape) held across the end of a game in the real
# desktop game. The Escape that ends a game, held on for a second into the
# post-game hold, must not also leave the program; let go and pressed again
# there, it leaves.
#   held_start.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
. "$(dirname "$(readlink -f "$0")")/needs.sh"
needTools Xvfb xev xprop stdbuf xdotool import convert compare xwininfo

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  xdotool keyup Escape a 2>/dev/null || true
  stopWatchingMaps
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }
nowMs() { echo $(($(date +%s%N) / 1000000)); }
running() { kill -0 "$game" 2>/dev/null; }

useTestDisplay

# No score.dat: with the built-in table a game ended at 0 earns no place, so
# its end leads straight to the ten-second hold.
watchWindowMaps || fail "could not watch the display's windows"
launched=$(nowMs)
record="$work/session.replay"
(cd "$work" && BIGTOP_RECORD="$record" SDL_AUDIODRIVER=dummy exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!

gameWindow 15 || fail "the game showed no window: $(cat "$work/stderr")"
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true
scale=$(($(xwininfo -id "$wid" | awk '/Width:/ {print $2}') / 320))
[ "$scale" -ge 1 ] || fail "the window is narrower than the game"

# Uncompressed: a PNG of the enlarged window takes three times as long.
shot() { import -window "$wid" "$work/$1.ppm"; }
# A patch of the mono scene's pale sky, dark before the first frame and in
# the closing sequence.
sky="$((20 * scale))x$((20 * scale))+$((285 * scale))+$((50 * scale))"
sceneShown() { [ "$(convert "$work/$1.ppm" -crop "$sky" +repage -format '%[fx:mean>0.5]' info:)" = 1 ]; }
# Whether shots $1 and $2 differ where attract mode's first page shows the
# title artwork. compare exits 1 when they differ and 2 on an error.
title="$((156 * scale))x$((62 * scale))+$((82 * scale))+$((89 * scale))"
titleDiffers() {
  local changed status=0
  changed=$(compare -metric AE -crop "$title" "$work/$1.ppm" "$work/$2.ppm" null: 2>&1) || status=$?
  [ "$status" -le 1 ] && [[ "$changed" =~ ^[0-9]+$ ]] || fail "compare $1 $2 (status $status): $changed"
  [ "$changed" != 0 ]
}

# The first frame comes after the 0.9 s start-up pause, and after the start
# of every shot that still finds the window dark.
firstFrameAfter=$((launched + 900))
until started=$(nowMs) && shot attract && sceneShown attract; do
  firstFrameAfter=$started
  [ $((started - launched)) -lt 15000 ] || fail "attract mode never showed"
done

# A starts Game A: the title goes with the overlay. The first page stays five
# seconds from the first frame, so a change sooner than that is the game.
xdotool keydown a
until shot game && titleDiffers attract game; do
  [ $(($(nowMs) - firstFrameAfter)) -lt 4800 ] || fail "A did not start a game while attract mode showed its first page"
done
xdotool keyup a

# stillRunningFor MS WHAT: fails with WHAT if the game ends within MS.
stillRunningFor() {
  local until=$(($(nowMs) + $1))
  while [ "$(nowMs)" -lt "$until" ]; do
    running || fail "$2"
    sleep 0.05
  done
}

# Escape ends the game at once and stays held for a second into the hold.
xdotool keydown Escape
readHeld 8 1 || fail "the game never read Escape held"
stillRunningFor 1000 "the Escape that ended the game also left the program"
# Let go, it must not leave either: leaving shows the closing sequence's
# first black screen 0.3 s after it starts. The game reads the release before
# Escape goes down again, or the two presses would be one long hold.
xdotool keyup Escape
readHeld 8 0 || fail "the game never read Escape released"
stillRunningFor 800 "the Escape that ended the game left the program (held on, or let go)"
{ shot hold && sceneShown hold; } || fail "the Escape that ended the game left the program (the closing sequence shows)"

# Pressed again in the hold, Escape leaves at once, still held (the two
# closing alarms take 0.6 s).
xdotool keydown Escape
pressed=$(nowMs)
while running; do
  [ $(($(nowMs) - pressed)) -lt 3000 ] || fail "a fresh Escape in the hold did not leave the program"
  sleep 0.05
done
xdotool keyup Escape
status=0; wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/stderr")"
echo "held start: all checks passed in $(($(nowMs) - launched)) ms"
