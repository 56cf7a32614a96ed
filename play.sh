#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; --web serves the
# browser version on 127.0.0.1 instead.
set -euo pipefail
cd "$(dirname "$0")"
# --web: builds the browser version and serves it on this machine only.
if [ "${1:-}" = "--web" ]; then
  scripts/install-deps.sh --web
  scripts/build-web.sh
  port=${BIGTOP_WEB_PORT:-8000}
  echo "play.sh: the game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
fi
scripts/install-deps.sh
cmake --preset desktop >/dev/null
cmake --build --preset desktop
# The game needs an audio device, as the handheld always has one; on a
# machine without any, play silently rather than stop at the failure screen.
if [ -z "${SDL_AUDIODRIVER:-}" ] && ! compgen -G '/dev/snd/pcm*' >/dev/null && [ ! -e /dev/dsp ] \
   && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  echo "play.sh: no sound device found, playing without sound" >&2
  export SDL_AUDIODRIVER=dummy
fi
exec build/desktop/bigtop
