#!/usr/bin/env bash
# check-arm-binary.sh BUILD_DIR: checks the program of an ARM build (made
# with cmake/toolchain-ABI.cmake) against what a handheld of that ABI has:
# - it loads only SDL 1.2, SDL_mixer 1.2, libc, libm, libgcc_s, libstdc++ and
#   the ABI's own loader;
# - no symbol it takes from them is newer than Debian 11's (glibc 2.31,
#   gcc 10's libstdc++ and libgcc_s), and none is glibc-private;
# - it is code for the ABI: the machine, the loader it names, and for 32-bit
#   ARM the build attributes (armhf: ARMv7, arguments in VFP registers;
#   armel: ARMv5TE, soft-float, no floating-point instructions).
# Each failure names the offending library, symbol or attribute.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
program="$build/bigtop"
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
abi=$(basename "$toolchain" .cmake)
abi=${abi#toolchain-}
case "$abi" in
  armhf) machine=ARM loader=ld-linux-armhf.so.3 ;;
  arm64) machine=AArch64 loader=ld-linux-aarch64.so.1 ;;
  armel) machine=ARM loader=ld-linux.so.3 ;;
  *)
    echo "FAIL: $build is not a build with an ARM toolchain file (cmake/toolchain-ABI.cmake)" >&2
    exit 1
    ;;
esac
[ -f "$program" ] || {
  echo "FAIL: no program $program: build the bigtop target first" >&2
  exit 1
}

failures=()
fail() { failures+=("$*"); }

# The highest version of each family that Debian 11 defines.
declare -A ceiling=([GLIBC]=2.31 [GLIBCXX]=3.4.28 [CXXABI]=1.3.12 [GCC]=7.0.0)
# newer VERSION CEILING: true when VERSION sorts after CEILING.
newer() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }

# The ELF header: machine and, for 32-bit ARM, the EABI and its float ABI.
header=$(readelf -h "$program")
[[ "$header" == *"Machine:"*"$machine"* ]] || fail "not an $machine program: $(sed -n 's/^ *Machine: *//p' <<<"$header")"
flags=$(sed -n 's/^ *Flags: *//p' <<<"$header")
case "$abi" in
  armhf) [[ "$flags" == *"Version5 EABI"*"hard-float ABI"* ]] || fail "ELF flags are not EABI5 hard-float: $flags" ;;
  armel) [[ "$flags" == *"Version5 EABI"*"soft-float ABI"* ]] || fail "ELF flags are not EABI5 soft-float: $flags" ;;
esac
interpreter=$(readelf -l "$program" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
[ "$interpreter" = "/lib/$loader" ] || fail "loader is ${interpreter:-none}, not /lib/$loader"

# The libraries it loads.
allowed="libSDL-1.2.so.0 libSDL_mixer-1.2.so.0 libc.so.6 libm.so.6 libgcc_s.so.1 libstdc++.so.6 $loader"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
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
  elif [ -n "${ceiling[$family]:-}" ] && newer "$number" "${ceiling[$family]}"; then
    fail "$symbol is newer than ${family}_${ceiling[$family]}"
    named+=" $version "
  fi
done < <(readelf -W --dyn-syms "$program" | awk '$7 == "UND" && $8 ~ /@/ { sub(/ \(.*/, "", $8); print $8 }' | sort -u)
# The versions it asks its libraries for, should one have no symbol above.
versions=$(readelf -W -V "$program" | sed -n 's/.*Name: \([A-Z]*_[0-9.A-Z]*\) .*/\1/p' | sort -u)
for version in $versions; do
  family=${version%%_*}
  if [ -n "${ceiling[$family]:-}" ] && newer "${version#*_}" "${ceiling[$family]}" && [[ "$named" != *" $version "* ]]; then
    fail "asks for $version, newer than ${family}_${ceiling[$family]}"
  fi
done

# The build attributes of 32-bit ARM code: the newest architecture of any
# object linked in, and how floating-point arguments are passed.
attributes=$(readelf -A "$program")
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

if [ ${#failures[@]} -gt 0 ]; then
  for failure in "${failures[@]}"; do echo "FAIL: $program: $failure"; done >&2
  exit 1
fi
highest() { grep -oE "^$1_[0-9.]+$" <<<"$versions" | sort -V | tail -n 1 || true; }
summary="needs ${needed//$'\n'/, }; highest"
for family in GLIBC GLIBCXX CXXABI GCC; do [ -z "$(highest $family)" ] || summary+=" $(highest $family)"; done
[ "$machine" = AArch64 ] || summary+="; Tag_CPU_arch $(attribute Tag_CPU_arch), Tag_ABI_VFP_args $(attribute Tag_ABI_VFP_args | grep . || echo 'absent (soft-float)')"
echo "$program ($abi): $summary"
