#!/usr/bin/env bash
# The real bigtop with no display at all: one line on standard error, the
# handheld's line on standard output, and a prompt exit with status 0.
set -uo pipefail
bigtop=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 30 "$bigtop" >stdout 2>stderr
status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat stderr; exit 1; }
[ "$(cat stdout)" = "SDL_SetVideoMode screen not initialised." ] || { echo "FAIL: stdout: $(cat stdout)"; exit 1; }
[ "$(wc -l <stderr)" = 1 ] && grep -q "screen" stderr || { echo "FAIL: stderr: $(cat stderr)"; exit 1; }
echo "no display: reported and left cleanly"
