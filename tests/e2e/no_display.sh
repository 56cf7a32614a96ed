#!/usr/bin/env bash
# The real bigtop where no display can be had: one line on standard error,
# the handheld's line on standard output, and a prompt exit with status 0 —
# never a text-mode game on standard output.
#   no_display.sh BIGTOP
set -uo pipefail
bigtop=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A display number with no server behind it.
for n in $(seq 400 450); do [ -e /tmp/.X11-unix/X$n ] || break; done

failures=0
# name | environment changes
while IFS='|' read -r name settings; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy $settings timeout 30 "$bigtop" >stdout 2>stderr
  status=$?
  problem=""
  [ "$status" = 0 ] || problem="exit status $status"
  [ -z "$problem" ] && [ "$(cat stdout)" != "SDL_SetVideoMode screen not initialised." ] && problem="stdout: $(head -c 300 stdout)"
  [ -z "$problem" ] && { [ "$(wc -l <stderr)" = 1 ] && grep -q "screen" stderr || problem="stderr: $(cat stderr)"; }
  if [ -n "$problem" ]; then
    echo "FAIL: $name: $problem"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done <<CASES
no DISPLAY at all|
DISPLAY naming a server that is not there|DISPLAY=:$n
CASES
[ "$failures" = 0 ] || exit 1
echo "no display: reported and left cleanly"
