#!/usr/bin/env bash
# End to end: the real desktop game while its window is away and when it
# comes back, under Xvfb, which has no window manager: unmapping the window
# is what minimising does to it there.
# - Focus lost to another window: a key held then is let go, the game goes on.
# - The window covered by another and uncovered in the still hold after a
#   game: the whole picture is back at once, pixel for pixel the shot
#   before (sdl12-compat leaves that repaint to the game).
# - Unmapped in the hold: the game's clock
#   stands still (the session record's notes), and mapped again the whole
#   picture is back at once.
# - Unmapped in the initials entry: mapped again, the game goes on from where
#   it stood with the entry still open, its clock having moved on no more
#   than real time; SIGTERM, which the game takes as the window closed,
#   while the window is unmapped again saves the letters entered.
#   window_away.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
. "$(dirname "$(readlink -f "$0")")/needs.sh"
needTools Xvfb xdotool import convert compare xwininfo xmessage

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${cover:-}" ] && kill "$cover" 2>/dev/null || true
  xdotool keyup Left a Escape Up 2>/dev/null || true
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }
nowMs() { echo $(($(date +%s%N) / 1000000)); }

# Game A's places are worth -1, so a game ended at 0 earns an entry; Game
# B's are worth 0, so one ended at 0 goes to the still hold instead.
{
  printf 'ZZZ\0\377\377\377\377%.0s' $(seq 5)
  printf 'YYY\0\0\0\0\0%.0s' $(seq 5)
} >"$work/score.dat"
[ "$(stat -c %s "$work/score.dat")" = 80 ] || fail "fixture"

useTestDisplay

record="$work/session.replay"
(cd "$work" && BIGTOP_RECORD="$record" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
  exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!

# noted NOTE [N]: the game's time of the record's Nth note "# NOTE at T ms".
noted() { awk -v note="# $1 at" -v n="${2:-1}" 'index($0, note) == 1 && ++seen == n { print $(NF - 1) }' "$record" 2>/dev/null; }
# waitNote NOTE N: waits (15 s at most) for the Nth such note.
waitNote() {
  local until=$((SECONDS + 15))
  until [ -n "$(noted "$1" "$2")" ]; do
    kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.02
  done
}
# The latest button snapshot's time.
lastHeldAt() { awk '$1 == "held" { t = $2 } END { print t }' "$record"; }

# The window the first frame went to, by the game's process (needs.sh).
waitNote "first frame" 1 || fail "no first frame recorded"
gameWindow 15 || fail "no window of the game's"
xdotool windowfocus --sync "$wid"
scale=$(($(xwininfo -id "$wid" | awk '/Width:/ {print $2}') / 320))

shot() { import -window "$wid" "$work/$1.ppm"; }
# Sets changed to the number of pixels in crop $3 (the whole window without
# one) that differ between shots $1 and $2; compare's errors fail the test.
countChanges() {
  local status=0
  changed=$(compare -metric AE ${3:+-crop "$3"} "$work/$1.ppm" "$work/$2.ppm" null: 2>&1) || status=$?
  # Counts of a million and more come as 1.2e+06.
  [[ "$changed" =~ ^[0-9.]+(e\+[0-9]+)?$ ]] && changed=$(awk -v n="$changed" 'BEGIN { printf "%d", n }')
  [ "$status" -le 1 ] && [[ "$changed" =~ ^[0-9]+$ ]] || fail "compare $1 $2 (status $status): $changed"
}
changedFrom() { countChanges "$1" "$2" "$3"; [ "$changed" != 0 ]; }
hold() { holdKey "$1" "$2"; }

# Focus lost: Left is held when the focus goes to the root window (the
# pointer off the game's window, so that no key reaches the game), and let
# go there. The game must see it released, and go on: the demo plays.
playfield="$((240 * scale))x$((120 * scale))+$((30 * scale))+$((90 * scale))"
xdotool keydown Left
readHeld 2 1 || fail "the game never read Left held"
read -r screenW screenH < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
xdotool mousemove $((screenW - 1)) $((screenH - 1)) windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"
readHeld 2 0 || fail "Left, held when the focus left, stayed held"
xdotool keyup Left
shot unfocused
waitFor unfocused-later 10 changedFrom unfocused unfocused-later "$playfield" || fail "the game stood still without focus"
[ -z "$(noted "window away")" ] || fail "the game took the focus lost for the window going away"

# Game B, ended at once by Start (Escape): the hold after it is a still page.
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid"
hold b 13
hold Escape 8
# The hold shows the finished game for ten seconds and changes nothing.
stillFor() { countChanges "$1" "$2"; [ "$changed" = 0 ]; }
# Two shots alike in a row: the ended game's last frames are behind.
sameAsLast() {
  local same=1
  [ -e "$work/hold-last.ppm" ] && stillFor hold-last hold-still && same=0
  mv "$work/hold-still.ppm" "$work/hold-last.ppm"
  return "$same"
}
waitFor hold-still 10 sameAsLast || fail "the hold after the game is not a still page"
mv "$work/hold-last.ppm" "$work/hold-still.ppm"

# Covered whole by another window, and uncovered: the picture is back at once.
geometry=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Absolute upper-left X:/ { x = $4 }
  /Absolute upper-left Y:/ { y = $4 } END { printf "%dx%d+%d+%d", w, h, x, y }')
xmessage -geometry "$geometry" -bg red covering 2>/dev/null & cover=$!
# xmessage names no PID on its window; it is the only one of its class here.
until [ -n "$(xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null || true)" ]; do
  kill -0 "$cover" 2>/dev/null || fail "xmessage ended before its window showed"
  sleep 0.02
done
kill "$cover"
wait "$cover" 2>/dev/null || true
cover=""
waitFor uncovered 5 stillFor hold-still uncovered || fail "the picture did not come back when uncovered: $changed pixels differ"
[ -z "$(noted "window away")" ] || fail "the game took being covered for the window going away"

# Away for a second and a half: the clock stands where it was.
xdotool windowunmap "$wid"
waitNote "window away" 1 || fail "the game never noted the window away"
sleep 1.5 # the time the game must not count
xdotool windowmap "$wid"
waitNote "window back" 1 || fail "the game never noted the window back"
away=$(noted "window away" 1)
back=$(noted "window back" 1)
[ "$away" = "$back" ] || fail "the game's clock went on while the window was away: away at $away ms, back at $back ms"
# The whole picture comes back at once, though nothing on it changes.
waitFor hold-again 5 stillFor hold-still hold-again || fail "the picture did not come back with the window: $changed pixels differ"

# A in the hold starts Game A; Start ends it, and its 0 earns the entry.
names="$((66 * scale))x$((27 * scale))+$((39 * scale))+$((70 * scale))"
hold a 12
shot game
hold Escape 8
waitFor entry 5 changedFrom game entry "$names" || fail "the initials entry did not open"
xdotool windowunmap "$wid"
waitNote "window away" 2 || fail "the game never noted the window away in the entry"
mapped=$(nowMs)
xdotool windowmap "$wid"
waitNote "window back" 2 || fail "the game never noted the window back in the entry"
back=$(noted "window back" 2)

# It goes on from there: the entry still takes the letters, and the game's
# clock has moved on no more than real time since the window came back.
hold Up 0
pressedAt=$(lastHeldAt)
elapsed=$(($(nowMs) - mapped))
[ $((pressedAt - back)) -ge 0 ] && [ $((pressedAt - back)) -le "$elapsed" ] ||
  fail "after the window came back at $back ms, Up was read at $pressedAt ms ($elapsed ms of real time later)"

# Closed while away (SIGTERM comes the same way as the window's close): the
# letters as they stand are saved.
xdotool windowunmap "$wid"
waitNote "window away" 3 || fail "the game never noted the window away a third time"
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/stderr")"
[ "$(head -c 3 "$work/score.dat")" = BAA ] || fail "score.dat does not start with BAA: $(od -c "$work/score.dat" | head -2)"
[ -s "$work/stdout" ] && fail "unexpected standard output: $(cat "$work/stdout")"
[ -s "$work/stderr" ] && fail "unexpected standard error: $(cat "$work/stderr")"
echo "window away: all checks passed"
