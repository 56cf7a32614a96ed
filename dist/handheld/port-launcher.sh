#!/bin/bash
# Big Top Bounce in a handheld's ports folder: this script beside the
# bigtop/ folder, as port managers such as PortMaster install ports. With
# PortMaster on the system its control file sets up the device and its
# gptokeyb gives the usual quit hotkey; without it the game simply starts.
# The game runs in bigtop/, so its score.dat is kept there.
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

GAMEDIR="$(cd "$(dirname "$0")" && pwd)/bigtop"
cd "$GAMEDIR" || exit 1
# The last start's output, for anyone looking into a problem.
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

if $portMaster; then
  $GPTOKEYB "bigtop" &
  pm_platform_helper "$GAMEDIR/bigtop"
fi
./bigtop
if $portMaster; then
  pm_finish
fi
