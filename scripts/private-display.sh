# Sourced by the scripts that run the real game in a window: starts a
# private Xvfb display (1280x1024 unless $2 names another WIDTHxHEIGHT) for
# the rest of the script, on the first free display number from $1 on,
# exports DISPLAY and leaves its pid in xvfb for the caller's cleanup.
startPrivateDisplay() {
  local n _
  for n in $(seq "$1" $(($1 + 59))); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 "${2:-1280x1024}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    # Another server may hold the number without a file we can see: then
    # ours has exited, and the answer came from theirs.
    kill -0 "$xvfb" 2>/dev/null && return 0
  done
}
