#!/usr/bin/env bash
# check-arm-binary.sh BUILD_DIR: checks an armel build of the game for the
# handheld. The program may load only SDL, SDL_mixer and the C library (no
# libstdc++, no libgcc_s), and the game's own code holds no instruction newer
# than ARMv4T (clz, strd, ldrd and blx came with ARMv5).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
program="$build/bigtop"
tools=arm-linux-gnueabi

allowed='^(libSDL-1\.2\.so\.0|libSDL_mixer-1\.2\.so\.0|libc\.so\.6|libm\.so\.6|ld-linux\.so\.3)$'
needed=$("$tools-readelf" -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
extra=$(grep -Ev "$allowed" <<<"$needed" || true)
if [ -n "$extra" ]; then
  echo "FAIL: $program needs more than SDL, SDL_mixer and libc: $extra" >&2
  exit 1
fi
"$tools-readelf" -h "$program" | grep -q 'Version5 EABI' || {
  echo "FAIL: $program is not an EABI5 program" >&2
  exit 1
}

# The objects of the top-level targets are the game's own code; the tests'
# objects live under tests/.
mapfile -t objects < <(find "$build/CMakeFiles" -name '*.o' -path '*.dir/*' | sort)
[ ${#objects[@]} -gt 0 ] || {
  echo "FAIL: no objects under $build/CMakeFiles" >&2
  exit 1
}
newer=$("$tools-objdump" -d --no-show-raw-insn "${objects[@]}" | awk -F'\t' '
  /:[ \t]+file format / { object = $0; sub(/:[ \t]+file format .*/, "", object) }
  /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name) }
  $2 ~ /^(clz|strd|ldrd|blx)/ { print object ": " name ": " $2 " " $3 }')
if [ -n "$newer" ]; then
  echo "FAIL: ARMv5 instructions in the game's own code:" >&2
  echo "$newer" | head -20 >&2
  exit 1
fi
echo "$program: needs only ${needed//$'\n'/, }; ${#objects[@]} objects of ARMv4T code"
