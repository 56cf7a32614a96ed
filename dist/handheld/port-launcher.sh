#!/bin/bash
# Big Top Bounce on a handheld, launched as port managers such as PortMaster
# launch ports: this script in the ports menu's folder, the game in a folder
# bigtop/ (beside the script, or where the port manager keeps its ports).
# The port manager's control file sets up the device; its gptokeyb turns the
# pad into the keys the game reads (bigtop.gptk) and gives the quit hotkey.
# Without a port manager the game simply starts.
XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
for controlfolder in /opt/system/Tools/PortMaster /opt/tools/PortMaster "$XDG_DATA_HOME/PortMaster" \
  /roms/ports/PortMaster; do
  [ -f "$controlfolder/control.txt" ] && break
done
portMaster=false
if [ -f "$controlfolder/control.txt" ]; then
  portMaster=true
  source "$controlfolder/control.txt"
@PORT_32BIT@
  [ -f "$controlfolder/mod_$CFW_NAME.txt" ] && source "$controlfolder/mod_$CFW_NAME.txt"
  get_controls
fi

# Where the port manager keeps its ports (muOS keeps this script apart from
# them), else beside this script.
GAMEDIR=""
if $portMaster && [ -n "${directory:-}" ] && [ -x "/$directory/ports/bigtop/bigtop" ]; then
  GAMEDIR="/$directory/ports/bigtop"
fi
[ -n "$GAMEDIR" ] || GAMEDIR="$(cd "$(dirname "$0")" && pwd)/bigtop"
cd "$GAMEDIR" || { echo "Big Top Bounce: no folder bigtop/ beside $0${directory:+ or in /$directory/ports}" >&2; exit 1; }
# The last start's output, for anyone looking into a problem.
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

# The program asks the firmware for its SDL 2 alone (it brings its own SDL
# 1.2 subset), so nothing needs adding to LD_LIBRARY_PATH.
if $portMaster; then
  $ESUDO chmod 666 /dev/uinput 2>/dev/null
  $GPTOKEYB "bigtop" -c "$GAMEDIR/bigtop.gptk" &
  pm_platform_helper "$GAMEDIR/bigtop"
fi
./bigtop
if $portMaster; then
  pm_finish
fi
