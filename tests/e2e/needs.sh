# Sourced by the end-to-end scripts. needTools TOOL...: a missing tool skips
# the test (status 77) on a developer's machine; with CI set it fails it,
# since there the test command is meant to run every test.
needTools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    echo "needs $tool (scripts/install-deps.sh --tests installs it)"
    [ -z "${CI:-}" ] || { echo "FAIL: CI is set, so the missing $tool fails the test"; exit 1; }
    exit 77
  done
}

# useTestDisplay: DISPLAY becomes the test run's private display when CTest's
# fixture started one (BIGTOP_DISPLAY_FILE), else a private display of this
# script's own; its Xvfb is then stopped by stopOwnDisplay.
useTestDisplay() {
  if [ -n "${BIGTOP_DISPLAY_FILE:-}" ]; then
    # The first of them: a 1600x1200 desktop.
    read -r DISPLAY <"$BIGTOP_DISPLAY_FILE"
    export DISPLAY
  else
    . "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private-display.sh"
    startPrivateDisplay 120
  fi
}
stopOwnDisplay() { [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true; }

# The game started with BIGTOP_RECORD=$record writes each change of its
# button snapshot there. readHeld BIT WANT waits (15 s at most) until the
# latest snapshot has button BIT held (1) or released (0): a key let go only
# once the game read it held, and pressed again only once it read it
# released, can never fall with another press between two reads of the
# buttons (where the two would count as one), however slow the machine.
readHeld() {
  local until=$((SECONDS + 15)) held
  while :; do
    held=$(awk '$1 == "held" { v = $3 } END { print (v == "" ? "0" : v) }' "$record")
    [ $(((held >> $1) & 1)) = "$2" ] && return 0
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.02
  done
}

# holdKey KEY BIT: presses KEY and lets it go, each only once the game has
# read button BIT so (readHeld). The script defines fail.
holdKey() {
  xdotool keydown "$1"
  readHeld "$2" 1 || fail "the game never read $1 held"
  xdotool keyup "$1"
  readHeld "$2" 0 || fail "the game never read $1 released"
}
# desktopButtonOf KEY: the button the desktop's default keys give KEY.
desktopButtonOf() {
  case $1 in
  Up) echo 0 ;; Left) echo 2 ;; Right) echo 6 ;; Escape) echo 8 ;; s | Tab) echo 9 ;;
  l) echo 10 ;; r) echo 11 ;; a) echo 12 ;; b) echo 13 ;; plus) echo 16 ;;
  *) fail "no button for key $1" ;;
  esac
}

# waitFor SHOT SECONDS CHECK...: takes shot SHOT (the script's `shot`) again
# and again until CHECK passes; fails after SECONDS. Polls instead of
# sleeping a fixed time.
waitFor() {
  local name=$1 until=$((SECONDS + $2))
  shift 2
  while shot "$name"; ! "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# watchWindowMaps: from now on, notes in $work/maps.log every top-level window
# mapped on the display; start it before the game. Returns once the watcher
# is surely listening: it has seen a property of the root window change.
watchWindowMaps() {
  stdbuf -oL xev -root -event substructure -event property >"$work/maps.log" 2>&1 &
  mapWatcher=$!
  local until=$((SECONDS + 15))
  until grep -q _BIGTOP_WATCHING "$work/maps.log"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    xprop -root -f _BIGTOP_WATCHING 8s -set _BIGTOP_WATCHING 1
    sleep 0.05
  done
}
stopWatchingMaps() { [ -z "${mapWatcher:-}" ] || kill "$mapWatcher" 2>/dev/null || true; }
# flashedWindows: the windows that were mapped and then destroyed since
# watchWindowMaps, one per line: a window that flashed up and went away.
flashedWindows() {
  awk '/^(MapNotify|DestroyNotify)/ {
         kind = $1; getline
         if (!match($0, /window 0x[0-9a-f]+/)) next
         w = substr($0, RSTART + 7, RLENGTH - 7)
         if (kind == "MapNotify") mapped[w] = 1; else if (w in mapped) print w
       }' "$work/maps.log" | sort -u
}
# gameWindow SECONDS: sets wid to the game's ($game) mapped window, waiting
# SECONDS at most. Found by the game's process, not by its title, so no other
# program's window is taken for it.
gameWindow() {
  local until=$((SECONDS + $1))
  wid=""
  while :; do
    kill -0 "$game" 2>/dev/null || return 1
    wid=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | sed -n 1p || true)
    [ -n "$wid" ] && return 0
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}
