#!/usr/bin/env bash
# check-arm-binary.sh BUILD_DIR: checks the program of an ARM build (made
# with cmake/toolchain-ABI.cmake) against what a handheld of that ABI has:
# - it loads only SDL 1.2, SDL_mixer 1.2, libc, libm, libgcc_s, libstdc++ and
#   the ABI's own loader;
# - no symbol it takes from them is newer than the oldest C library of the
#   handhelds' systems (glibc 2.30, ArkOS's) or than Debian 11's gcc 10
#   (libstdc++, libgcc_s), and none is glibc-private;
# - it is code for the ABI: the machine, the loader it names, and for 32-bit
#   ARM the build attributes (armhf: ARMv7, arguments in VFP registers;
#   armel: ARMv5TE, soft-float, no floating-point instructions).
# check-arm-binary.sh --port FOLDER armhf|arm64: checks every ELF file of a
# port's folder (the bigtop/ of a port zip: the program and the libraries of
# libs.armhf/ or libs.aarch64/) the same way, for a handheld whose firmware
# has SDL 2 but no SDL 1.2 or C++ runtime: each may load only the C library's
# own parts (libc, libm, libdl, libpthread, librt), libgcc_s, the loader, SDL
# 2 and the libraries the folder itself brings, each under its own name.
# Each failure names the file and the offending library, symbol or attribute.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR" >&2
  echo "       $0 --port FOLDER armhf|arm64" >&2
  exit 2
}

# The highest version of each family a handheld is sure to have.
declare -A ceiling=([GLIBC]=2.30 [GLIBCXX]=3.4.28 [CXXABI]=1.3.12 [GCC]=7.0.0)
# newer VERSION CEILING: true when VERSION sorts after CEILING.
newer() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }

# useAbi ABI: the machine and loader of an ARM ABI.
useAbi() {
  abi=$1
  case "$abi" in
    armhf) machine=ARM loader=ld-linux-armhf.so.3 ;;
    arm64) machine=AArch64 loader=ld-linux-aarch64.so.1 ;;
    armel) machine=ARM loader=ld-linux.so.3 ;;
    *) return 1 ;;
  esac
}

failures=()
# fail MESSAGE: a failure of the file being checked.
fail() { failures+=("$file: $*"); }

# checkElf FILE ROLE ALLOWED: the checks of one ELF file, a program (which
# must name the ABI's loader) or a library (which must have a SONAME), that
# may load only the libraries ALLOWED names. Sets summary to what it found.
checkElf() {
  file=$1
  local role=$2 allowed=$3 header flags interpreter needed library symbol version family number named
  local versions attributes
  # The ELF header: machine and, for 32-bit ARM, the EABI and its float ABI.
  header=$(readelf -h "$file")
  [[ "$header" == *"Machine:"*"$machine"* ]] || fail "not an $machine ELF file: $(sed -n 's/^ *Machine: *//p' <<<"$header")"
  flags=$(sed -n 's/^ *Flags: *//p' <<<"$header")
  case "$abi" in
    armhf) [[ "$flags" == *"Version5 EABI"*"hard-float ABI"* ]] || fail "ELF flags are not EABI5 hard-float: $flags" ;;
    armel) [[ "$flags" == *"Version5 EABI"*"soft-float ABI"* ]] || fail "ELF flags are not EABI5 soft-float: $flags" ;;
  esac
  interpreter=$(readelf -l "$file" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
  if [ "$role" = program ]; then
    [ "$interpreter" = "/lib/$loader" ] || fail "loader is ${interpreter:-none}, not /lib/$loader"
  else
    [ -n "$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" ] || fail "a library without a SONAME"
    [ -z "$interpreter" ] || fail "a library naming a loader: $interpreter"
  fi

  # The libraries it loads.
  needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for library in $needed; do
    [[ " $allowed " == *" $library "* ]] || fail "needs $library, which a handheld need not have"
  done

  # Every versioned symbol it takes, by name: "memcpy@GLIBC_2.4".
  named=" "
  while read -r symbol; do
    version=${symbol#*@}
    family=${version%%_*}
    number=${version#*_}
    if [ "$version" = GLIBC_PRIVATE ]; then
      fail "$symbol is glibc-private"
      named+=" $version "
    elif [ -n "${ceiling[$family]:-}" ] && newer "$number" "${ceiling[$family]}"; then
      fail "$symbol is newer than ${family}_${ceiling[$family]}"
      named+=" $version "
    fi
  done < <(readelf -W --dyn-syms "$file" | awk '$7 == "UND" && $8 ~ /@/ { sub(/ \(.*/, "", $8); print $8 }' | sort -u)
  # The versions it asks its libraries for, should one have no symbol above
  # (the versions a library defines for itself are not asked of anyone).
  versions=$(readelf -W -V "$file" | awk '/^Version needs section/ { needs = 1; next } /^Version/ { needs = 0 }
    needs && $2 == "Name:" && $3 ~ /^[A-Z]+_[0-9.A-Z]+$/ { print $3 }' | sort -u)
  for version in $versions; do
    family=${version%%_*}
    [[ "$named" != *" $version "* ]] || continue
    if [ "$version" = GLIBC_PRIVATE ]; then
      fail "asks for GLIBC_PRIVATE"
    elif [ -n "${ceiling[$family]:-}" ] && newer "${version#*_}" "${ceiling[$family]}"; then
      fail "asks for $version, newer than ${family}_${ceiling[$family]}"
    fi
  done

  # The build attributes of 32-bit ARM code: the newest architecture of any
  # object linked in, and how floating-point arguments are passed.
  attributes=$(readelf -A "$file")
  attribute() { sed -n "s/^ *$1: //p" <<<"$attributes"; }
  case "$abi" in
    armhf)
      [ "$(attribute Tag_CPU_arch)" = v7 ] || fail "Tag_CPU_arch is '$(attribute Tag_CPU_arch)', not v7"
      [ "$(attribute Tag_ABI_VFP_args)" = "VFP registers" ] ||
        fail "Tag_ABI_VFP_args is '$(attribute Tag_ABI_VFP_args)', not VFP registers (hard-float)"
      ;;
    armel)
      case "$(attribute Tag_CPU_arch)" in v4 | v4T | v5T | v5TE) ;; *) fail "Tag_CPU_arch is '$(attribute Tag_CPU_arch)', newer than v5TE" ;; esac
      [ -z "$(attribute Tag_ABI_VFP_args)" ] || fail "Tag_ABI_VFP_args is '$(attribute Tag_ABI_VFP_args)': not soft-float"
      [ -z "$(attribute Tag_FP_arch)" ] || fail "Tag_FP_arch is '$(attribute Tag_FP_arch)': floating-point instructions"
      ;;
  esac

  highest() { grep -oE "^$1_[0-9.]+$" <<<"$versions" | sort -V | tail -n 1 || true; }
  summary="needs ${needed//$'\n'/, }; highest"
  for family in GLIBC GLIBCXX CXXABI GCC; do [ -z "$(highest $family)" ] || summary+=" $(highest $family)"; done
  [ "$machine" = AArch64 ] || summary+="; Tag_CPU_arch $(attribute Tag_CPU_arch), Tag_ABI_VFP_args $(attribute Tag_ABI_VFP_args | grep . || echo 'absent (soft-float)')"
}

report() {
  if [ ${#failures[@]} -gt 0 ]; then
    for failure in "${failures[@]}"; do echo "FAIL: $failure"; done >&2
    exit 1
  fi
}

if [ "${1:-}" = --port ]; then
  [ $# -eq 3 ] && [ -d "$2" ] || usage
  folder=${2%/}
  case "$3" in
    armhf) libs=libs.armhf ;;
    arm64) libs=libs.aarch64 ;;
    *) usage ;;
  esac
  useAbi "$3"
  # Every ELF file, by its first four bytes rather than its name.
  elves=()
  while IFS= read -r -d '' candidate; do
    [ "$(head -c 4 "$candidate" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elves+=("$candidate")
  done < <(find "$folder" -type f -print0 | LC_ALL=C sort -z)
  if [ ${#elves[@]} -eq 0 ]; then
    echo "FAIL: $folder: no ELF file to check" >&2
    exit 1
  fi
  # The folder's own libraries may be loaded by the name the loader looks
  # for, their SONAME, which must then be their file name.
  allowed="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libgcc_s.so.1 $loader libSDL2-2.0.so.0"
  for file in "${elves[@]}"; do
    [ "$(dirname "$file")" = "$folder/$libs" ] || continue
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ -z "$soname" ] || [ "$soname" = "$(basename "$file")" ] || fail "its SONAME is $soname, not its file name"
    [ -z "$soname" ] || allowed+=" $soname"
  done
  lines=()
  for file in "${elves[@]}"; do
    role=program
    [ "$(dirname "$file")" != "$folder/$libs" ] || role=library
    checkElf "$file" "$role" "$allowed"
    lines+=("$file ($abi $role): $summary")
  done
  report
  printf '%s\n' "${lines[@]}"
  exit 0
fi

[ $# -eq 1 ] || usage
build=$1
program="$build/bigtop"
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
abi=$(basename "$toolchain" .cmake)
useAbi "${abi#toolchain-}" || {
  echo "FAIL: $build is not a build with an ARM toolchain file (cmake/toolchain-ABI.cmake)" >&2
  exit 1
}
[ -f "$program" ] || {
  echo "FAIL: no program $program: build the bigtop target first" >&2
  exit 1
}
checkElf "$program" program "libSDL-1.2.so.0 libSDL_mixer-1.2.so.0 libc.so.6 libm.so.6 libgcc_s.so.1 libstdc++.so.6 $loader"
report
echo "$program ($abi): $summary"
