#!/usr/bin/env bash
# package-handheld.sh [ABI...]: builds the handheld flavour for each ARM ABI
# (armhf, arm64, armel; all three by default) in build-handheld-ABI, checks
# each program and packs it into out/.
# package-handheld.sh BUILD_DIR: packs the program of an ARM build already
# made there (the test command's), without building.
#
# Per ABI, out/ gets:
# - bigtop-handheld-ABI.tar.gz: a folder bigtop/ with the program, its
#   launcher bigtop.sh, an icon and README.txt (installing, buttons, scores);
# - for armhf and arm64, bigtop-port-ABI.zip laid out as port managers such
#   as PortMaster install ports: the launcher "Big Top Bounce.sh" beside the
#   folder bigtop/, which holds the same files with port.json, a screenshot,
#   the pad's key map bigtop.gptk and the licence; its program is the
#   build's bigtop-port, on the game's own SDL 1.2 subset over the firmware's
#   SDL 2 (today's firmwares have no SDL 1.2).
# Same sources, same bytes: fixed names, modes, owners, order and times (the
# last commit's, or SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${jobs:-$(nproc)}

if [ $# -eq 1 ] && [ -d "$1" ]; then
  builds=("$1")
else
  abis=("$@")
  [ $# -gt 0 ] || abis=(armhf arm64 armel)
  builds=()
  for abi in "${abis[@]}"; do
    build=build-handheld-$abi
    cmake --no-warn-unused-cli -S . -B "$build" --toolchain "cmake/toolchain-$abi.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF -DBIGTOP_WERROR=ON >/dev/null
    targets=(bigtop)
    [ "$abi" = armel ] || targets+=(bigtop-port)
    cmake --build "$build" --target "${targets[@]}" -j"$jobs"
    builds+=("$build")
  done
fi

when=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
mkdir -p out
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

for build in "${builds[@]}"; do
  if ! grep -q '^BIGTOP_HANDHELD:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "$build is not a handheld build" >&2
    exit 1
  fi
  scripts/check-arm-binary.sh "$build"
  abi=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*toolchain-\(.*\)\.cmake$/\1/p' "$build/CMakeCache.txt")
  case "$abi" in
    armhf)
      runsOn="32-bit ARM handhelds and systems with a hard-float (armhf) system:
  an ARMv7 processor or newer and glibc 2.31 or newer. Most 32-bit Linux
  handhelds of today, and 64-bit ones whose system runs 32-bit armhf
  programs."
      program="32-bit ARM, ARMv7-A hard-float" portArch=armhf
      ;;
    arm64)
      runsOn="64-bit ARM handhelds and systems (aarch64, arm64) with glibc 2.31 or
  newer: the 64-bit systems of most Linux handhelds of today."
      program="64-bit ARM, ARMv8-A" portArch=aarch64
      ;;
    armel)
      runsOn="Older 32-bit ARM handhelds and systems with a soft-float (armel)
  system: an ARMv5TE processor or newer (no floating-point unit needed) and
  glibc 2.31 or newer."
      program="32-bit ARM, ARMv5TE soft-float" portArch=
      ;;
  esac
  portNote=
  [ -z "$portArch" ] || portNote="  Or as a port, on the firmwares of today's handhelds (which have SDL 2
  only): see \"As a port\" below."
  portNote=${portNote%$'\n'}

  rm -rf "${stage:?}"/*
  folder=$stage/bigtop
  mkdir -m 755 "$folder"
  llvm-strip -o "$folder/bigtop" "$build/bigtop"
  chmod 755 "$folder/bigtop"
  install -m 755 dist/handheld/bigtop.sh "$folder/bigtop.sh"
  install -m 644 dist/icons/bigtop-32.png "$folder/bigtop.png"
  portSection=
  [ -z "$portArch" ] || portSection=$(sed "s/@ABI@/$abi/g" dist/handheld/README-port.txt)
  abi=$abi runsOn=$runsOn program=$program portNote=$portNote portSection=$portSection awk '
    /^@PORT_NOTE@$/ { if (ENVIRON["portNote"] != "") print ENVIRON["portNote"]; next }
    /^@PORT_SECTION@$/ { if (ENVIRON["portSection"] != "") print ENVIRON["portSection"]; next }
    {
      gsub(/@ABI@/, ENVIRON["abi"]); gsub(/@RUNS_ON@/, ENVIRON["runsOn"]); gsub(/@PROGRAM@/, ENVIRON["program"])
      print
    }' dist/handheld/README.txt >"$folder/README.txt"
  chmod 644 "$folder/README.txt"
  find "$stage" -exec touch -h -d "@$when" {} +
  tarball=out/bigtop-handheld-$abi.tar.gz
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$when" -C "$stage" -cf - bigtop | gzip -9n >"$tarball"
  echo "$tarball: $(stat -c %s "$tarball") bytes; bigtop $(stat -c %s "$folder/bigtop") bytes stripped"

  [ -n "$portArch" ] || continue
  sed "s/@ARCH@/$portArch/" dist/handheld/port.json.in >"$folder/port.json"
  install -m 644 docs/play-colour.png "$folder/screenshot.png"
  install -m 644 dist/handheld/bigtop.gptk "$folder/bigtop.gptk"
  mkdir -m 755 "$folder/licenses"
  install -m 644 dist/copyright "$folder/licenses/copyright"
  [ -f "$build/port/sdl/bigtop-port" ] || { echo "no $build/port/sdl/bigtop-port: build the bigtop-port target" >&2; exit 1; }
  llvm-strip -o "$folder/bigtop" "$build/port/sdl/bigtop-port"
  chmod 755 "$folder/bigtop"
  # Every ELF file of the port against what a firmware has.
  scripts/check-arm-binary.sh --port "$folder" "$abi"
  if [ "$abi" = armhf ]; then
    portBits='  export PORT_32BIT="Y" # a 32-bit program: the system sets up its 32-bit side'
  else
    portBits=
  fi
  portBits=$portBits awk '/^@PORT_32BIT@$/ { if (ENVIRON["portBits"] != "") print ENVIRON["portBits"]; next } { print }' \
    dist/handheld/port-launcher.sh >"$stage/Big Top Bounce.sh"
  chmod 644 "$folder/port.json"
  chmod 755 "$stage/Big Top Bounce.sh"
  find "$stage" -exec touch -h -d "@$when" {} +
  zip=$PWD/out/bigtop-port-$abi.zip
  rm -f "$zip"
  # zip keeps local times: UTC makes them the same everywhere; -X leaves out
  # owners and extra time fields.
  (cd "$stage" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$zip" -@)
  echo "out/bigtop-port-$abi.zip: $(stat -c %s "$zip") bytes"
done
