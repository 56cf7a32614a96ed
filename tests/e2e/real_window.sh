#!/usr/bin/env bash
# End to end: the real bigtop in a real X window under Xvfb, driven by key
# presses, with screenshots checked at known pixels and score.dat checked
# after it leaves.
#   real_window.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
. "$(dirname "$(readlink -f "$0")")/needs.sh"
needTools Xvfb xev xprop stdbuf xdotool import convert compare xwininfo

work=$(mktemp -d)
shots="$work/shots"
mkdir -p "$shots"
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  stopWatchingMaps
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }

# A table whose every place is worth -1: an entry needs a score strictly
# above the fifth, so even a game ended at 0 earns one.
printf 'ZZZ\0\377\377\377\377%.0s' $(seq 10) > "$work/score.dat"
[ "$(stat -c %s "$work/score.dat")" = 80 ] || fail "fixture"

useTestDisplay

# Keys are pressed and let go as the game reads them (readHeld).
record="$work/session.replay"
watchWindowMaps || fail "could not watch the display's windows"
(cd "$work" && BIGTOP_RECORD="$record" SDL_AUDIODRIVER=dummy exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!
gameWindow 15 || fail "the game showed no window: $(cat "$work/stderr")"
[ "$(xdotool getwindowname "$wid")" = "Big Top Bounce" ] || fail "the window is titled '$(xdotool getwindowname "$wid")'"
# Run on sdl12-compat, the game must really have loaded that library.
if [ -n "${BIGTOP_EXPECT_LIBRARY_DIR:-}" ]; then
  grep -qF "$BIGTOP_EXPECT_LIBRARY_DIR/libSDL-1.2" "/proc/$game/maps" || fail "the game did not load SDL from $BIGTOP_EXPECT_LIBRARY_DIR"
fi
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true

width=$(xwininfo -id "$wid" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$wid" | awk '/Height:/ {print $2}')
scale=$((width / 320))
[ $((320 * scale)) = "$width" ] && [ $((240 * scale)) = "$height" ] || fail "window ${width}x${height} is not a whole multiple of 320x240"
[ "$scale" -ge 2 ] || fail "a 1280x1024 desktop should give at least a double-size window, got $scale"

hold() { holdKey "$1" "$(desktopButtonOf "$1")"; }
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
isPixel() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
changedFrom() { countChanges "$1" "$2" "$3"; [ "$changed" != 0 ]; }

# The first page shows once the start-up pause is over.
waitFor attract 15 isPixel attract 300 60 219,219,255 || fail "no mono display window"  # as the screen shows it
expect_pixel attract 5 5 0,0,0           # outside the display window
# The window that first showed is the one that stays: none flashed up and
# went away before it (on sdl12-compat, SDL 2 once swapped it for an OpenGL one).
[ -z "$(flashedWindows)" ] || fail "windows shown and destroyed at the start: $(flashedWindows | paste -sd' ')"
crop="$((156 * scale))x$((62 * scale))+$((82 * scale))+$((89 * scale))"
waitFor attract-page1 10 changedFrom attract attract-page1 "$crop" || fail "the information overlay did not change page"

# The game has read each key before the next is pressed; the window may show
# the frame a moment later, so the checks wait for it.
hold s
waitFor colour 5 isPixel colour 300 60 219,255,255 || fail "Select did not switch to the colour scene"  # its sky
expect_pixel colour 316 236 0,0,0
hold Tab
waitFor mono-again 5 isPixel mono-again 300 60 219,219,255 || fail "Tab did not switch back to the mono scene"

# The bar shows for a second after a press: on a slow machine the shot may
# come later, so the key is pressed again (raising the volume) until it shows.
bar="$((56 * scale))x$((8 * scale))+$((139 * scale))+$((225 * scale))"
pressAndShot() { hold "$1"; shot "$2"; }
for _ in 1 2 3 4 5; do pressAndShot plus volume; changedFrom attract-page1 volume "$bar" && break; done
differs attract-page1 volume "the volume key did not bring up the bar" "$bar"

hold a
shot game
expect_pixel game 300 60 219,219,255
lanes="$((240 * scale))x$((45 * scale))+$((30 * scale))+$((160 * scale))"
hold r; waitFor lane1 5 changedFrom game lane1 "$lanes" || fail "R did not move the catcher"
hold Right; waitFor lane2 5 changedFrom lane1 lane2 "$lanes" || fail "the right arrow did not move the catcher"
hold Left; hold l; waitFor lane0 5 changedFrom lane2 lane0 "$lanes" || fail "left did not move the catcher"

# Start (Escape) ends the game at once; its 0 beats the table's -1, so the
# initials entry opens over the finished game with the high-score page.
hold Escape
names="$((66 * scale))x$((27 * scale))+$((39 * scale))+$((70 * scale))"
waitFor entry 5 changedFrom lane0 entry "$names" || fail "the initials entry did not open"
hold Up
hold Right
hold Up; hold Up
hold b
# B ends the entry; attract mode reads the buttons once B is let go, and its
# Start leaves (the game is gone before the release could be read).
xdotool keydown Escape
readHeld 8 1 || fail "the game never read Escape held"
xdotool keyup Escape
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "Escape did not leave the program"
status=0; wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "exit status $status"
[ "$(stat -c %s "$work/score.dat")" = 80 ] || fail "score.dat is not 80 bytes"
[ "$(head -c 3 "$work/score.dat")" = BCA ] || fail "score.dat does not start with the entry BCA: $(od -c "$work/score.dat" | head -2)"
[ -s "$work/stdout" ] && fail "unexpected standard output: $(cat "$work/stdout")"
echo "real window: all checks passed"
