#!/usr/bin/env bash
# End to end on an emulated handheld firmware: a Debian 11 root with the C
# library and SDL 2 but no SDL 1.2 (scripts/make-sysroot.sh ABI DIR firmware),
# the port zip unpacked as a port manager unpacks it, a stand-in for the port
# manager's control file, and the launcher run as the ports menu runs it, the
# ARM program under qemu (binfmt_misc) with SDL 2 on a private X display.
#   firmware.sh ABI ZIP FIRMWARE_ROOT
# Two layouts, two screens:
# - ArkOS-like, 640x480: the launcher beside bigtop/ in roms/ports. The game
#   shows enlarged 2x; the .gptk's key for A starts Game A, its Start ends
#   it, and SIGTERM (the quit hotkey) in the initials entry saves the score
#   within a second; the launcher then finishes.
# - muOS-like, 720x720: the launcher in ROMS/Ports, the port folder in
#   /$directory/ports. The game shows 2x with borders; Start on the title
#   pages leaves and the launcher finishes.
set -euo pipefail
abi=$1
zip=$(readlink -f "$2")
firmware=$(readlink -f "$3")
here=$(dirname "$(readlink -f "$0")")
. "$here/needs.sh"
. "$here/../../scripts/private-display.sh"
needTools Xvfb xev xprop stdbuf xdotool xwininfo import convert unzip ps
# Display numbers of its own per ABI: the two ABIs' runs may overlap.
case "$abi" in
  arm64) deviceArch=aarch64 firstDisplay=300 ;;
  armhf) deviceArch=armhf firstDisplay=360 ;;
  *) echo "firmware.sh: no port for $abi"; exit 2 ;;
esac
if ! binfmt=$("$here/../../scripts/qemu-binfmt.sh" "$abi" 2>&1); then
  echo "needs ARM programs to start under qemu: $binfmt"
  [ -z "${CI:-}" ] || { echo "FAIL: CI is set, so this fails the test"; exit 1; }
  exit 77
fi
[ -f "$zip" ] || { echo "FAIL: no zip $zip"; exit 1; }
for lib in libSDL-1.2.so.0 libSDL_mixer-1.2.so.0; do
  if [ -n "$(find "$firmware" -name "$lib*" -print -quit)" ]; then
    echo "FAIL: the firmware root $firmware has $lib: it must stand for a firmware without SDL 1.2"
    exit 1
  fi
done

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${launcher:-}" ] && kill "$launcher" 2>/dev/null || true
  stopWatchingMaps
  stopOwnDisplay
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL ($abi, ${layout:-}): $*"; keep=1; exit 1; }

# The port manager's part, as far as the launcher uses it: the control file
# (get_controls sets its own LD_LIBRARY_PATH, as ROCKNIX's does), a gptokeyb
# and an $ESUDO that only write down how they were called.
control=$work/xdg/PortMaster
mkdir -p "$control"
cat >"$control/control.txt" <<EOF
controlfolder="$control"
directory=\$BIGTOP_TEST_DIRECTORY
ESUDO="$control/esudo"
GPTOKEYB="$control/gptokeyb"
CFW_NAME=TestFirmware
DEVICE_ARCH=$deviceArch
get_controls() { export LD_LIBRARY_PATH=/usr/lib/firmware-own; echo get_controls >>"$control/calls"; }
pm_platform_helper() { echo "pm_platform_helper \$*" >>"$control/calls"; }
pm_finish() { echo pm_finish >>"$control/calls"; }
EOF
printf '#!/bin/sh\necho "gptokeyb $*" >>"%s/calls"\n' "$control" >"$control/gptokeyb"
printf '#!/bin/sh\necho "esudo $*" >>"%s/calls"\n' "$control" >"$control/esudo"
chmod +x "$control/gptokeyb" "$control/esudo"

# A table whose every place is worth -1: a game ended at 0 earns a place.
printf 'ZZZ\0\377\377\377\377%.0s' $(seq 10) >"$work/table"

# The key gptokeyb sends for a pad button, from the port's .gptk, as
# xdotool names it.
keyFor() {
  local key
  key=$(sed -n "s/^$1 *= *\\([^ ]*\\) *\$/\\1/p" "$gamedir/bigtop.gptk")
  case "$key" in
    esc) echo Escape ;;
    up | down | left | right) echo "${key^}" ;;
    "") fail "bigtop.gptk maps nothing to $1" ;;
    *) echo "$key" ;;
  esac
}
hold() { holdKey "$1" "$2"; }
shot() { import -window root "$work/$1.png"; }
# Colour of game pixel x,y (the centre of its enlarged square) as r,g,b.
pixel() {
  local px=$((left + $2 * scale + scale / 2)) py=$((top + $3 * scale + scale / 2))
  convert "$work/$1.png" -format "%[fx:int(255*p{$px,$py}.r)],%[fx:int(255*p{$px,$py}.g)],%[fx:int(255*p{$px,$py}.b)]" info:
}
screenPixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
isPixel() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }

# startPort LAYOUT SCRIPT SIZE: the launcher as the ports menu starts it.
startPort() {
  layout=$1
  local script=$2 size=$3
  stopWatchingMaps
  stopOwnDisplay
  startPrivateDisplay "$firstDisplay" "$size"
  watchWindowMaps || fail "could not watch the display's windows"
  record=$work/$layout.record
  : >"$control/calls"
  # SDL 2's disk driver keeps what the game's mixer played.
  (cd / && BIGTOP_RECORD=$record XDG_DATA_HOME=$work/xdg QEMU_LD_PREFIX=$firmware SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=$work/$layout.audio SDL_DISKAUDIODELAY=20 \
    exec bash "$script" </dev/null >"$work/$layout.out" 2>&1) &
  launcher=$!
  local until=$((SECONDS + 90))
  until grep -s 'first frame' "$record" >/dev/null; do
    kill -0 "$launcher" 2>/dev/null || { cat "$work/$layout.out"; fail "the launcher ended before the game showed a frame"; }
    [ "$SECONDS" -lt "$until" ] || { cat "$work/$layout.out"; fail "no frame within 90 s"; }
    sleep 0.2
  done
  # The game: the launcher's child that runs ./bigtop.
  game=$(ps --ppid "$launcher" -o pid=,args= | awk '/bigtop/ && !/tee/ { print $1; exit }')
  [ -n "$game" ] || fail "no game process under the launcher"
  local maps
  maps=$(cat "/proc/$game/maps")
  [[ "$maps" == *"$firmware/"*"libSDL2-2.0.so"* ]] || fail "the game did not load the firmware's SDL 2"
  [[ "$maps" != *"libSDL-1.2"* ]] || fail "the game loaded an SDL 1.2"
  # The window shows once: none flashed up and went away before it.
  [ -z "$(flashedWindows)" ] || fail "windows shown and destroyed at the start: $(flashedWindows | paste -sd' ')"
  read -r width height < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  scale=2
  left=$(((width - 320 * scale) / 2))
  top=$(((height - 240 * scale) / 2))
}
# The launcher has finished, after the game, with the port manager's steps.
launcherFinished() {
  local until=$((SECONDS + 20))
  while kill -0 "$launcher" 2>/dev/null; do
    [ "$SECONDS" -lt "$until" ] || fail "the launcher did not finish after the game"
    sleep 0.1
  done
  wait "$launcher" || fail "the launcher's exit status is $?"
  local out
  out=$(cat "$work/$layout.out")
  [[ "$out" != *"Segmentation fault"* && "$out" != *"core dumped"* ]] || fail "the game crashed: $out"
  launcher=""
  game=""
  local calls
  calls=$(cat "$control/calls")
  # gptokeyb runs beside the game, so it may write down its call at any time.
  [[ "$calls" == get_controls$'\n'*"esudo chmod 666 /dev/uinput"*"pm_platform_helper $gamedir/bigtop"*$'\n'pm_finish ]] &&
    [[ "$calls" == *$'\n'"gptokeyb bigtop -c $gamedir/bigtop.gptk"$'\n'* ]] ||
    fail "the port manager's steps were: $calls"
}

# ArkOS-like: roms/ports holds the launcher and bigtop/.
ports=$work/ark/roms/ports
mkdir -p "$ports"
unzip -q "$zip" -d "$ports"
gamedir=$ports/bigtop
cp "$work/table" "$gamedir/score.dat"
export BIGTOP_TEST_DIRECTORY=${work#/}/ark/roms
startPort arkos "$ports/Big Top Bounce.sh" 640x480
[ "$left" = 0 ] && [ "$top" = 0 ] || fail "640x480 should take the 2x picture whole"
waitFor attract 30 isPixel attract 300 60 219,219,255 || fail "the title page does not show, enlarged 2x: $(pixel attract 300 60)"
# The entry's "HIGH SCORES" over the finished game: Start in attract mode
# would have left instead.
hold "$(keyFor a)" 12
hold "$(keyFor right)" 6
hold "$(keyFor left)" 2
# The game's first step clicks: the mixer is heard through SDL 2.
until=$((SECONDS + 20))
until grep -q -a -P '[^\x00]' "$work/arkos.audio"; do
  [ "$SECONDS" -lt "$until" ] || fail "the game played no sound through SDL 2"
  sleep 0.2
done
hold "$(keyFor start)" 8
waitFor entry 20 isPixel entry 174 40 0,0,170 || fail "Game A and its end did not open the initials entry"
before=$(od -An -c -N3 "$gamedir/score.dat")
sent=$(date +%s%N)
kill -TERM "$game"
until [ "$(head -c 3 "$gamedir/score.dat")" = AAA ]; do
  [ $(($(date +%s%N) - sent)) -lt 1000000000 ] || fail "no score saved within 1 s of SIGTERM (score.dat starts $before)"
  sleep 0.01
done
echo "score saved $((($(date +%s%N) - sent) / 1000000)) ms after SIGTERM"
[ "$(stat -c %s "$gamedir/score.dat")" = 80 ] || fail "score.dat is not 80 bytes"
launcherFinished

# muOS-like: the launcher in ROMS/Ports, the port folder in /$directory/ports.
mkdir -p "$work/muos/ROMS/Ports" "$work/muos/mnt/ports"
unzip -q "$zip" -d "$work/muos/unpacked"
mv "$work/muos/unpacked/Big Top Bounce.sh" "$work/muos/ROMS/Ports/"
mv "$work/muos/unpacked/bigtop" "$work/muos/mnt/ports/"
gamedir=$work/muos/mnt/ports/bigtop
export BIGTOP_TEST_DIRECTORY=${work#/}/muos/mnt
startPort muos "$work/muos/ROMS/Ports/Big Top Bounce.sh" 720x720
[ "$left" = 40 ] && [ "$top" = 120 ] || fail "720x720 should centre the 2x picture"
waitFor attract 30 isPixel attract 300 60 219,219,255 || fail "the title page does not show, enlarged 2x: $(pixel attract 300 60)"
[ "$(screenPixel attract 20 360)" = 0,0,0 ] && [ "$(screenPixel attract 360 60)" = 0,0,0 ] || fail "no black borders"
xdotool keydown "$(keyFor start)"
readHeld 8 1 || fail "the game never read Start held"
xdotool keyup "$(keyFor start)"
launcherFinished
echo "emulated firmware ($abi): ArkOS-like and muOS-like launches passed"
