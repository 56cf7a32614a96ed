#!/usr/bin/env bash
# End to end: the controls file in the real game's real window. bigtop
# --write-controls writes the defaults (and never over a file that is
# there); the file, changed to move Game A from the A key to Z and given a
# wrong line, is obeyed: the button snapshot the game records shows A for Z
# and nothing for the A key, the wrong line is one line on standard error,
# and the game starts all the same.
#   controls_window.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
. "$(dirname "$(readlink -f "$0")")/needs.sh"
needTools Xvfb xdotool xwininfo

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  xdotool keyup a z Left 2>/dev/null || true
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }

export XDG_CONFIG_HOME="$work/config"
file="$XDG_CONFIG_HOME/bigtop/controls.conf"

# Written once, with the folders; a second time it is left alone.
status=0
(cd "$work" && "$bigtop" --write-controls >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 0 ] || fail "--write-controls: status $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "bigtop: wrote the default controls to $file" ] || fail "--write-controls said: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--write-controls wrote to stderr: $(cat "$work/err")"
grep -qx 'A = a, pad 0' "$file" || fail "the written file has no 'A = a, pad 0': $(cat "$file")"
echo "# the player's own" >>"$file"
cp "$file" "$work/before"
status=0
(cd "$work" && "$bigtop" --write-controls >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "--write-controls over an existing file: status $status"
grep -q "already exists" "$work/err" || fail "--write-controls over an existing file said: $(cat "$work/err")"
cmp -s "$file" "$work/before" || fail "--write-controls changed the existing file"

# Game A moves to Z; a wrong line at the end.
sed -i 's/^A = a, pad 0$/A = z, pad 0/' "$file"
echo "Jump = space" >>"$file"
jumpLine=$(wc -l <"$file")

useTestDisplay

record="$work/session.replay"
(cd "$work" && BIGTOP_RECORD="$record" SDL_AUDIODRIVER=dummy exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!
until grep -q "^# first frame at" "$record" 2>/dev/null; do
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
  sleep 0.02
done
gameWindow 15 || fail "no window of the game's"
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid"

want="bigtop: $file:$jumpLine: no button called 'Jump' (A, B, X, Y, L, R, Select, Start, Up, Down, Left, Right, VolumeUp, VolumeDown)"
[ "$(cat "$work/stderr")" = "$want" ] || fail "standard error is not the one line for the wrong entry: $(cat "$work/stderr")"

lastHeld() { awk '$1 == "held" { v = $3 } END { print v }' "$record"; }
# The A key held: once the game has read Left held beside it, the snapshot
# has Left alone.
xdotool keydown a
xdotool keydown Left
readHeld 2 1 || fail "the game never read Left held"
[ "$(lastHeld)" = 0x00004 ] || fail "with the A key and Left held the game read $(lastHeld), wanted Left alone (0x00004)"
xdotool keyup Left a
readHeld 2 0 || fail "the game never read Left released"
# Z is A now.
xdotool keydown z
readHeld 12 1 || fail "the game never read A held for Z"
[ "$(lastHeld)" = 0x01000 ] || fail "with Z held the game read $(lastHeld), wanted A alone (0x01000)"
xdotool keyup z
readHeld 12 0 || fail "the game never read Z released"

kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "exit status $status"
echo "controls file: all checks passed"
