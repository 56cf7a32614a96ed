#!/usr/bin/env bash
# check_rejects.sh: shows scripts/check-arm-binary.sh folders and builds it
# must reject, one thing wrong in each, next to clean ones it must pass, for
# armhf and arm64. The ELF files are made here by clang and lld alone, with no
# sysroot: tiny programs and libraries linked against stub libraries that
# stand for the system's (a stub libc.so.6 defines symbols at the glibc
# versions the cases need), so each case holds exactly the fault it names.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/needs.sh"
needTools clang ld.lld readelf od
check=$here/../../scripts/check-arm-binary.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# useAbi ABI: what its programs are made for and must name.
useAbi() {
  abi=$1
  case "$abi" in
    arm64) triple=aarch64-linux-gnu archFlags="" loader=ld-linux-aarch64.so.1 libs=libs.aarch64 ;;
    armhf)
      triple=arm-linux-gnueabihf archFlags="-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard"
      loader=ld-linux-armhf.so.3 libs=libs.armhf
      ;;
  esac
  stubs=$work/stubs-$abi
}

# build OUT KIND CALLS LINKED...: an ELF file for the ABI: KIND is program or
# library:SONAME; it calls the functions CALLS names and is linked against
# the LINKED libraries (each becomes a NEEDED entry). A case changes what it
# is made for through triple, archFlags and loader.
build() {
  local out=$1 kind=$2 calls=$3 call source
  shift 3
  source=$work/source.c
  {
    for call in $calls; do echo "extern int $call(void);"; done
    echo "int entry(void) { return 0"
    for call in $calls; do echo " + $call()"; done
    echo "; }"
  } >"$source"
  mkdir -p "$(dirname "$out")"
  local cc=(clang --target="$triple" $archFlags -nostdlib -fuse-ld=lld -fPIC -o "$out" "$source")
  case "$kind" in
    program) "${cc[@]}" -Wl,--dynamic-linker="/lib/$loader" -Wl,-e,entry "$@" ;;
    library:*) "${cc[@]}" -shared -Wl,-soname,"${kind#library:}" "$@" ;;
  esac
}

# The system's libraries as stubs. The C library defines one function at
# each version the cases use: 2.30 is the newest a handheld may be asked for.
makeStubs() {
  mkdir -p "$stubs"
  printf '%s\n' 'GLIBC_2.4 { global: puts; local: *; };' 'GLIBC_2.30 { global: atHighest; };' \
    'GLIBC_2.31 { global: atNext; };' 'GLIBC_2.34 { global: atNewer; };' \
    'GLIBC_PRIVATE { global: atPrivate; };' >"$stubs/libc.map"
  printf 'int %s(void) { return 0; }\n' puts atHighest atNext atNewer atPrivate >"$stubs/libc.c"
  clang --target="$triple" $archFlags -nostdlib -fuse-ld=lld -fPIC -shared -Wl,-soname,libc.so.6 \
    -Wl,--version-script="$stubs/libc.map" -o "$stubs/libc.so.6" "$stubs/libc.c"
  local soname
  for soname in libm.so.6 libdl.so.2 libSDL2-2.0.so.0 libfoo.so.1 libstdc++.so.6; do
    build "$stubs/$soname" "library:$soname" ""
  done
}

# clean FOLDER: a port's folder as it should be: the program needing the
# folder's own SDL 1.2 and SDL_mixer and the C library (at its newest allowed
# version), the two libraries needing SDL 2, libdl and libm, and files that
# are not ELF beside them.
clean() {
  local folder=$1
  build "$folder/$libs/libSDL-1.2.so.0" library:libSDL-1.2.so.0 puts "$stubs/libc.so.6" "$stubs/libdl.so.2" \
    "$stubs/libSDL2-2.0.so.0"
  buildMixer "$folder" ""
  buildProgram "$folder" "puts atHighest"
  echo "not a program" >"$folder/README.txt"
  printf '#!/bin/sh\n./bigtop\n' >"$folder/bigtop.sh"
}
# buildMixer FOLDER MORE...: the folder's SDL_mixer, linked against MORE too.
buildMixer() {
  local folder=$1
  shift
  build "$folder/$libs/libSDL_mixer-1.2.so.0" library:libSDL_mixer-1.2.so.0 puts \
    "$folder/$libs/libSDL-1.2.so.0" "$stubs/libc.so.6" "$stubs/libm.so.6" "$@"
}
# buildProgram FOLDER CALLS MORE...: the folder's program, linked against MORE too.
buildProgram() {
  local folder=$1 calls=$2
  shift 2
  build "$folder/bigtop" program "$calls" "$folder/$libs/libSDL_mixer-1.2.so.0" "$folder/$libs/libSDL-1.2.so.0" \
    "$stubs/libc.so.6" "$@"
}

# The cases, each one fault put into a clean folder F (the libraries in
# F/L): how, then the failure expected, or nothing where the check must pass.
clean_folder() { :; }
library_needs_unlisted() { buildMixer "$1" "$stubs/libfoo.so.1"; }
program_needs_cxx_runtime() { buildProgram "$1" puts "$stubs/libstdc++.so.6"; }
sdl_not_brought() { rm "$1/$libs/libSDL-1.2.so.0"; }
wrong_loader() { loader=ld-linux.so.3 buildProgram "$1" puts; }
program_takes_glibc_2_34() { buildProgram "$1" "puts atNewer"; }
library_takes_glibc_2_31() { build "$1/$libs/libSDL-1.2.so.0" library:libSDL-1.2.so.0 atNext "$stubs/libc.so.6"; }
library_takes_glibc_private() { build "$1/$libs/libSDL-1.2.so.0" library:libSDL-1.2.so.0 atPrivate "$stubs/libc.so.6"; }
library_of_other_machine() {
  if [ "$abi" = arm64 ]; then
    triple=arm-linux-gnueabihf archFlags="-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard" build "$1/$libs/libextra.so.1" library:libextra.so.1 ""
  else
    triple=aarch64-linux-gnu archFlags="" build "$1/$libs/libextra.so.1" library:libextra.so.1 ""
  fi
}
soft_float_library() { archFlags="-march=armv7-a -mfloat-abi=soft" buildMixer "$1"; }
older_architecture_library() { archFlags="-march=armv5te -mfloat-abi=hard" buildMixer "$1"; }
program_hidden_in_data() { build "$1/data/tools/helper.bin" program "" "$stubs/libfoo.so.1"; }
library_beside_the_program() { mv "$1/$libs/libSDL-1.2.so.0" "$1/"; }
library_under_another_name() { mv "$1/$libs/libSDL_mixer-1.2.so.0" "$1/$libs/libSDL_mixer.so"; }
portCases=(
  "clean_folder|"
  "library_needs_unlisted|F/L/libSDL_mixer-1.2.so.0: needs libfoo.so.1, which a handheld need not have"
  "program_needs_cxx_runtime|F/bigtop: needs libstdc++.so.6, which a handheld need not have"
  "sdl_not_brought|F/bigtop: needs libSDL-1.2.so.0, which a handheld need not have"
  "wrong_loader|F/bigtop: loader is /lib/ld-linux.so.3, not /lib/LOADER"
  "program_takes_glibc_2_34|F/bigtop: atNewer@GLIBC_2.34 is newer than GLIBC_2.30"
  "library_takes_glibc_2_31|F/L/libSDL-1.2.so.0: atNext@GLIBC_2.31 is newer than GLIBC_2.30"
  "library_takes_glibc_private|F/L/libSDL-1.2.so.0: atPrivate@GLIBC_PRIVATE is glibc-private"
  "library_of_other_machine|F/L/libextra.so.1: not an MACHINE ELF file: OTHER"
  "program_hidden_in_data|F/data/tools/helper.bin: needs libfoo.so.1, which a handheld need not have"
  "library_beside_the_program|F/bigtop: needs libSDL-1.2.so.0, which a handheld need not have"
  "library_under_another_name|F/L/libSDL_mixer.so: its SONAME is libSDL_mixer-1.2.so.0, not its file name"
)
armhfCases=(
  "soft_float_library|F/L/libSDL_mixer-1.2.so.0: ELF flags are not EABI5 hard-float"
  "older_architecture_library|F/L/libSDL_mixer-1.2.so.0: Tag_CPU_arch is 'v5TE', not v7"
)

# A build folder as the first form reads it: the toolchain file named in its
# CMake cache, the program beside it. There the program may still ask the
# system for SDL 1.2, SDL_mixer and libstdc++, but for no newer glibc.
build_asks_for_sdl() { buildProgram "$1" puts "$stubs/libstdc++.so.6"; }
build_takes_glibc_2_31() { buildProgram "$1" "puts atNext"; }
buildCases=(
  "build_asks_for_sdl|"
  "build_takes_glibc_2_31|F/bigtop: atNext@GLIBC_2.31 is newer than GLIBC_2.30"
)

failed=0
# expect MODE CASE EXPECTED: runs the check on a clean folder with CASE's
# fault; it must pass when EXPECTED is empty, else fail saying EXPECTED.
expect() {
  local mode=$1 case=$2 expected=$3 folder=$work/$abi-$2 output status=0
  cp -a "$work/$abi-clean" "$folder"
  "$case" "$folder"
  if [ "$mode" = port ]; then
    output=$("$check" --port "$folder" "$abi" 2>&1) || status=$?
  else
    echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=/src/cmake/toolchain-$abi.cmake" >"$folder/CMakeCache.txt"
    output=$("$check" "$folder" 2>&1) || status=$?
  fi
  local machine=ARM other=AArch64
  [ "$abi" = armhf ] || machine=AArch64 other=ARM
  # F/ and F/L/ only ever lead the text: replaced there alone, so a scratch
  # folder whose random name ends in F is never replaced again.
  expected=${expected/#F\/L\//$folder/$libs/}
  expected=${expected/#F\//$folder/}
  expected=${expected/LOADER/$loader}
  expected=${expected/MACHINE/$machine}
  expected=${expected/OTHER/$other}
  if [ -z "$expected" ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $abi $mode $case: the check rejected it (status $status):"$'\n'"$output"
    failed=1
  elif [ -n "$expected" ] && { [ "$status" -ne 1 ] || [[ "$output" != *"FAIL: $expected"* ]]; }; then
    echo "FAIL: $abi $mode $case: wanted status 1 and 'FAIL: $expected', got status $status:"$'\n'"$output"
    failed=1
  else
    echo "ok: $abi $mode $case"
  fi
  rm -rf "$folder"
}

for abi in arm64 armhf; do
  useAbi "$abi"
  makeStubs
  clean "$work/$abi-clean"
  cases=("${portCases[@]}")
  [ "$abi" != armhf ] || cases+=("${armhfCases[@]}")
  for row in "${cases[@]}"; do expect port "${row%%|*}" "${row#*|}"; done
  for row in "${buildCases[@]}"; do expect build "${row%%|*}" "${row#*|}"; done
done
exit "$failed"
