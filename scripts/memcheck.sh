#!/usr/bin/env bash
# A short real run of the desktop game under valgrind memcheck: attract mode
# on the dummy drivers (demo game steps, overlay pages, sounds), then SIGTERM,
# which the game answers as a quit request from the window system by shutting
# down through its launcher hand-over. Any memcheck error or definite leak fails.
#   memcheck.sh BIGTOP
set -euo pipefail
bigtop=$(readlink -f "$1")
suppressions=$(dirname "$(readlink -f "$0")")/valgrind.supp
work=$(mktemp -d)
game=""
cleanup() { [ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
# The launcher named at build time does not exist here, so the hand-over
# returns and the process ends under memcheck; the record tells when the
# first frame was shown.
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BIGTOP_RECORD="$work/session" \
  exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
  --suppressions="$suppressions" --log-file="$work/memcheck" "$bigtop" >/dev/null 2>&1) &
game=$!
for _ in $(seq 600); do grep -q 'first frame' "$work/session" 2>/dev/null && break; sleep 0.1; done
sleep 3 # attract mode: demo game steps, overlay, sounds
kill -TERM "$game" 2>/dev/null || true
status=0
wait "$game" || status=$?
game=""
grep -q 'first frame' "$work/session" || { echo "memcheck.sh: no frame shown under valgrind"; status=1; }
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost' "$work/memcheck" || true
if [ "$status" != 0 ]; then
  cat "$work/memcheck"
  echo "memcheck.sh: memcheck failed (status $status)"
  exit 1
fi
echo "memcheck: clean"
