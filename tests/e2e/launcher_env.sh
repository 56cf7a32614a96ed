#!/usr/bin/env bash
# The launcher gets the environment exactly as the game got it, even where
# the desktop flavour chose a video driver for itself. PROBE is the game
# built with /usr/bin/env as its launcher, so the launcher prints what it got.
#   launcher_env.sh PROBE
set -uo pipefail
probe=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# No display: the game fails to open its screen at once and hands over.
env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy BIGTOP_PROBE_MARK=1 env | sort >given
env -u DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy BIGTOP_PROBE_MARK=1 timeout 30 "$probe" >stdout 2>stderr
status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat stderr; exit 1; }
grep -v '^SDL_SetVideoMode screen not initialised.$' stdout | sort >received
grep -q '^BIGTOP_PROBE_MARK=1$' received || { echo "FAIL: the launcher did not run"; cat stdout; exit 1; }
if ! diff -u given received; then
  echo "FAIL: the launcher's environment differs from the game's"
  exit 1
fi
echo "launcher: environment passed on unchanged"
