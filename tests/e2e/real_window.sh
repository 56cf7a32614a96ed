#!/usr/bin/env bash
# End to end: the real bigtop in a real X window under Xvfb, driven by key
# presses held for a few frames, with screenshots checked at known pixels
# and score.dat checked after it leaves.
#   real_window.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
for tool in Xvfb xdotool import convert compare xwininfo; do
  command -v "$tool" >/dev/null && continue
  echo "needs $tool (scripts/install-deps.sh --tests installs it)"
  # On CI a missing tool is a broken set-up, not a reason to skip.
  [ -n "${CI:-}" ] && { echo "FAIL: CI is set, so the missing $tool fails the test"; exit 1; }
  exit 77
done

work=$(mktemp -d)
shots="$work/shots"
mkdir -p "$shots"
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }

# A table whose every place is worth 0, so a short idle game earns an entry.
printf 'ZZZ\0\0\0\0\0%.0s' $(seq 10) > "$work/score.dat"
[ "$(stat -c %s "$work/score.dat")" = 80 ] || fail "fixture"

. "$(dirname "$(readlink -f "$0")")/../../scripts/private-display.sh"
startPrivateDisplay 120

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!

wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Big Top Bounce$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break; sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Big Top Bounce"
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true

width=$(xwininfo -id "$wid" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$wid" | awk '/Height:/ {print $2}')
scale=$((width / 320))
[ $((320 * scale)) = "$width" ] && [ $((240 * scale)) = "$height" ] || fail "window ${width}x${height} is not a whole multiple of 320x240"
[ "$scale" -ge 2 ] || fail "a 1280x1024 desktop should give at least a double-size window, got $scale"

hold() { xdotool keydown "$1"; sleep "${2:-0.25}"; xdotool keyup "$1"; sleep 0.1; }
shot() { import -window "$wid" "$shots/$1.png"; }
# Colour of game pixel x,y (centre of its enlarged square) as r,g,b.
pixel() {
  convert "$shots/$1.png" -format "%[fx:int(255*p{$(($2 * scale + scale / 2)),$(($3 * scale + scale / 2))}.r)],%[fx:int(255*p{$(($2 * scale + scale / 2)),$(($3 * scale + scale / 2))}.g)],%[fx:int(255*p{$(($2 * scale + scale / 2)),$(($3 * scale + scale / 2))}.b)]" info:
}
expect_pixel() { local got; got=$(pixel "$1" "$2" "$3"); [ "$got" = "$4" ] || fail "$1 at $2,$3: $got, wanted $4"; }
# Sets changed to the number of pixels in crop $3 that differ between shots
# $1 and $2. compare exits 1 when they differ and 2 on an error: an error,
# or anything but a number, fails the test instead of counting as a change.
countChanges() {
  local status=0
  changed=$(compare -metric AE -crop "$3" "$shots/$1.png" "$shots/$2.png" null: 2>&1) || status=$?
  [ "$status" -le 1 ] && [[ "$changed" =~ ^[0-9]+$ ]] || fail "compare $1 $2 (status $status): $changed"
}
differs() { countChanges "$1" "$2" "$4"; [ "$changed" != 0 ] || fail "$3"; }

sleep 2
shot attract
expect_pixel attract 5 5 0,0,0           # outside the display window
expect_pixel attract 300 60 219,219,255  # the mono window colour, as the screen shows it
sleep 5.2
shot attract-page1
crop="$((156 * scale))x$((62 * scale))+$((82 * scale))+$((89 * scale))"
differs attract attract-page1 "the information overlay did not change page" "$crop"

hold s
shot colour
expect_pixel colour 300 60 219,255,255   # sky of the colour scene
expect_pixel colour 316 236 0,0,0
hold Tab
shot mono-again
expect_pixel mono-again 300 60 219,219,255

hold plus
shot volume
bar="$((56 * scale))x$((8 * scale))+$((139 * scale))+$((225 * scale))"
differs attract-page1 volume "the volume key did not bring up the bar" "$bar"

hold a
sleep 0.5
shot game
expect_pixel game 300 60 219,219,255
lanes="$((240 * scale))x$((45 * scale))+$((30 * scale))+$((160 * scale))"
hold r; shot lane1; differs game lane1 "R did not move the catcher" "$lanes"
hold Right; shot lane2; differs lane1 lane2 "the right arrow did not move the catcher" "$lanes"
hold Left; hold l; shot lane0; differs lane2 lane0 "left did not move the catcher" "$lanes"

# Nobody plays: the game is lost within a minute or two. The third miss
# marker (its own corner of the screen) lights up, three alarms sound, and
# the initials entry opens.
marker3="$((19 * scale))x$((25 * scale))+$((244 * scale))+$((32 * scale))"
for _ in $(seq 150); do
  sleep 1
  shot waiting
  countChanges game waiting "$marker3"
  if [ "$changed" != 0 ]; then over=1; break; fi
done
[ "${over:-0}" = 1 ] || fail "the game was not lost"
sleep 2.5
shot entry
hold Up
hold Right
hold Up; hold Up
hold b
sleep 0.5
hold Escape
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "Escape did not leave the program"
status=0; wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "exit status $status"
[ "$(stat -c %s "$work/score.dat")" = 80 ] || fail "score.dat is not 80 bytes"
head -c 3 "$work/score.dat" | grep -q '^BCA$' || fail "score.dat does not start with the entry BCA: $(od -c "$work/score.dat" | head -2)"
[ -s "$work/stdout" ] && fail "unexpected standard output: $(cat "$work/stdout")"
echo "real window: all checks passed"
