# Sourced by the scripts that run the real game in a window.
#
# startWindowSession TOOL...: exits with status 77 (skipped) when a tool is
# missing, makes a scratch folder in work, and on exit stops the game (pid in
# game) and the display (pid in xvfb) and removes the folder.
startWindowSession() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): needs $tool"; exit 77; }
  done
  work=$(mktemp -d)
  trap stopWindowSession EXIT
}
stopWindowSession() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

# startPrivateDisplay FIRST [WIDTHxHEIGHT]: starts a private Xvfb display (1280x1024 unless $2 names another WIDTHxHEIGHT) for
# the rest of the script, on the first free display number from $1 on,
# exports DISPLAY and leaves its pid in xvfb for the caller's cleanup.
startPrivateDisplay() {
  local n _
  for n in $(seq "$1" $(($1 + 59))); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    # -noreset: without it the server resets whenever its last client leaves,
    # and SDL's X11 probe (connect, disconnect, connect again) races the reset.
    Xvfb ":$n" -screen 0 "${2:-1280x1024}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    # Another server may hold the number without a file we can see: then
    # ours has exited, and the answer came from theirs.
    kill -0 "$xvfb" 2>/dev/null && return 0
  done
}
