#!/usr/bin/env bash
# End to end: a game played in the real desktop window is kept as a
# recording beside score.dat; --verify plays it again without a window and
# finds the frames and the score it showed; --watch plays it in the window
# with the watching mark, from the file or from a page's link; an edited or
# cut recording is refused with its reason; the table is never touched.
#   recording.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
. "$(dirname "$(readlink -f "$0")")/needs.sh"
needTools Xvfb xdotool import convert

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; keep=1; exit 1; }

# A table nobody beats: the game goes straight to the hold after it.
printf 'TOP\0\377\377\377\177%.0s' $(seq 10) > "$work/score.dat"
cp "$work/score.dat" "$work/score.before"

useTestDisplay
export SDL_AUDIODRIVER=dummy

record="$work/session.replay"
(cd "$work" && BIGTOP_RECORD="$record" exec "$bigtop" >"$work/stdout" 2>"$work/stderr") & game=$!
gameWindow 15 || fail "the game showed no window: $(cat "$work/stderr")"
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true

hold() { holdKey "$1" "$(desktopButtonOf "$1")"; }
# The first page is up once the start-up pause has passed and the game reads keys.
for _ in $(seq 150); do grep -q "first frame" "$record" 2>/dev/null && break; sleep 0.1; done
hold a
for key in r Right l Left r r l l Right Left; do hold "$key"; sleep 0.3; done
sleep 1
hold Escape
kept="$work/best-game-a.txt"
for _ in $(seq 50); do [ -s "$kept" ] && break; sleep 0.1; done
[ -s "$kept" ] || fail "the game was not kept in best-game-a.txt: $(ls "$work")"
# Start again leaves from the hold (the game is gone before the release could be read).
xdotool keydown Escape
readHeld 8 1 || fail "the game never read Escape held"
xdotool keyup Escape
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "Escape did not leave the program"
game=""
cmp -s "$work/score.dat" "$work/score.before" || fail "a game with no place changed score.dat"
[ -s "$work/stderr" ] && fail "the game said: $(cat "$work/stderr")"

# What the game recorded of itself, and the line that must come of it.
text=$(grep -v '^#' "$kept")
IFS=. read -r -a field <<<"$text"
[ "${#field[@]}" = 14 ] || fail "the kept text has ${#field[@]} fields: $text"
[ "${field[2]}" = A ] || fail "kept as game ${field[2]}"
score=${field[8]} played=${field[9]}
withThousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
seconds=$((played / 1000))
expected="verified: $(withThousands "$score") in Game A, $((seconds / 60)):$(printf %02d $((seconds % 60))) played"
[ "$played" -ge 4000 ] || fail "a game of at least four seconds was played, the recording says $played ms"

# --verify: the frames and readings as played in the window, checked headless.
cd "$work"
status=0; out=$("$bigtop" --verify "$kept" 2>"$work/verify.err") || status=$?
[ "$status" = 0 ] || fail "--verify exit $status: $out $(cat "$work/verify.err")"
[ "$out" = "$expected" ] || fail "--verify said '$out', wanted '$expected'"
[ -s "$work/verify.err" ] && fail "--verify said on stderr: $(cat "$work/verify.err")"

# Edited: the score raised by one; cut: the file's second half gone.
sed "s/^\(bigtop2\.[^.]*\.[^.]*\.[^.]*\.[^.]*\.[^.]*\.[^.]*\.[^.]*\.\)$score\./\1$((score + 1))./" "$kept" > "$work/raised.txt"
status=0; out=$("$bigtop" --verify "$work/raised.txt" 2>/dev/null) || status=$?
[ "$status" = 1 ] || fail "a raised score: exit $status"
[ "$out" = "not verified: the score does not add up: recorded $(withThousands $((score + 1))), played $(withThousands "$score")" ] || fail "a raised score: '$out'"
head -c $(($(stat -c %s "$kept") / 2)) "$kept" > "$work/cut.txt"
status=0; out=$("$bigtop" --verify "$work/cut.txt" 2>/dev/null) || status=$?
[ "$status" = 1 ] || fail "a cut file: exit $status"
[[ "$out" == "not verified: "* ]] && [ "$(wc -l <<<"$out")" = 1 ] || fail "a cut file: '$out'"
status=0; "$bigtop" --verify "$work/no-such-file" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "a missing file: exit $status, said $(cat "$work/out")"
grep -q "^bigtop: cannot read $work/no-such-file: No such file or directory$" "$work/err" || fail "a missing file: $(cat "$work/err")"

# --watch: the whole game in the window with its mark, then the same line.
# The window is the watching game's own (by its process), and the mark is
# looked for until it shows.
"$bigtop" --watch "$kept" >"$work/watch.out" 2>"$work/watch.err" & game=$!
gameWindow 15 || fail "--watch showed no window: $(cat "$work/watch.err")"
# The window is named for the watch once the recording is under way.
until=$((SECONDS + 15))
until [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "Big Top Bounce - watching" ]; do
  [ "$SECONDS" -lt "$until" ] || fail "the watch's window is titled '$(xdotool getwindowname "$wid")'"
  sleep 0.05
done
# The mark's first letter W, drawn in the text colour over the sky.
markShown() {
  import -window "$wid" "$work/watching.png" 2>/dev/null || return 1
  scale=$(($(identify -format %w "$work/watching.png") / 320))
  [ "$(convert "$work/watching.png" -crop "$((22 * scale))x$((20 * scale))+$((128 * scale))+$((56 * scale))" -format '%k' info:)" -ge 2 ]
}
until=$((SECONDS + 15))
until markShown; do [ "$SECONDS" -lt "$until" ] || fail "no watching mark where it belongs"; sleep 0.1; done
status=0; wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "--watch exit $status: $(cat "$work/watch.err")"
[ "$(cat "$work/watch.out")" = "$expected" ] || fail "--watch said '$(cat "$work/watch.out")', wanted '$expected'"

# A page's link, and Escape leaves at once, with no verdict: held until the
# watch has ended, however slow the machine.
start=$SECONDS
"$bigtop" --watch "https://bigtop.example/play/#watch=$text" >"$work/link.out" 2>"$work/link.err" & game=$!
gameWindow 15 || fail "the link was not watched: $(cat "$work/link.err")"
xdotool mousemove --window "$wid" 5 5 windowfocus --sync "$wid" 2>/dev/null || true
xdotool keydown Escape
until=$((SECONDS + 15))
while kill -0 "$game" 2>/dev/null; do [ "$SECONDS" -lt "$until" ] || break; sleep 0.05; done
xdotool keyup Escape
status=0; wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "--watch of a link, left by Escape: exit $status"
[ ! -s "$work/link.out" ] || fail "leaving a watch early printed '$(cat "$work/link.out")'"
[ $((SECONDS - start)) -lt $((seconds + 1)) ] || fail "Escape did not leave the watch early"
status=0; "$bigtop" --watch "https://bigtop.example/play/#watch=bigtop1.9" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "^bigtop: cannot watch it: " "$work/err" || fail "a bad link: exit $status, $(cat "$work/err")"
# A recording's bare text is read as text, and a file is read as a file
# even when its name looks like a recording's text.
status=0; "$bigtop" --watch "bigtop1.9" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "^bigtop: cannot watch it: it is written in recording format 1" "$work/err" ||
  fail "a bare old text: exit $status, $(cat "$work/err")"
echo "not a recording" > "$work/bigtop2.txt"
status=0; (cd "$work" && "$bigtop" --watch bigtop2.txt) 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "^bigtop: cannot watch it: it is not a Big Top Bounce recording" "$work/err" ||
  fail "a file named bigtop2.txt: exit $status, $(cat "$work/err")"
status=0; (cd "$work" && "$bigtop" --watch bigtop-game.txt) 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "^bigtop: cannot read bigtop-game.txt: " "$work/err" ||
  fail "a missing file named bigtop-game.txt: exit $status, $(cat "$work/err")"

help=$("$bigtop" --help)
grep -q -- "--verify FILE" <<<"$help" || fail "--help does not list --verify"
grep -q -- "--watch FILE-OR-LINK" <<<"$help" || fail "--help does not list --watch"
cmp -s "$work/score.dat" "$work/score.before" || fail "verifying or watching changed score.dat"
[ "$(ls "$work" | grep -c '^best-game')" = 1 ] || fail "verifying or watching kept a game: $(ls "$work")"
echo "recording: all checks passed (score $score, $played ms, $(wc -c <"$kept") bytes kept)"
