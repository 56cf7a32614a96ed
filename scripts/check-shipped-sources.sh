#!/usr/bin/env bash
# What a shipped target is made of: every source and header that went into
# TARGET of the Ninja build BUILD_DIR (its inputs, and the headers each of
# its objects included) must come from the product, never from tools/,
# tests/ or bench/, where test hooks and developer tools live.
#   check-shipped-sources.sh BUILD_DIR TARGET...
set -euo pipefail
build=$(readlink -f "$1")
shift
root=$(readlink -f "$(dirname "$0")/..")
status=0
for target in "$@"; do
  inputs=$(ninja -C "$build" -t inputs "$target")
  [ -n "$inputs" ] || { echo "no inputs for $target in $build"; exit 1; }
  mapfile -t objects < <(grep -E '\.o$' <<<"$inputs")
  files=$inputs
  if [ ${#objects[@]} -gt 0 ]; then
    files+=$'\n'$(ninja -C "$build" -t deps "${objects[@]}" | sed -n 's/^    //p')
  fi
  # Relative inputs are the build tree's own.
  offending=$(grep -E "^$root/(tools|tests|bench)/" <<<"$files" | sort -u || true)
  if [ -n "$offending" ]; then
    echo "FAIL: $target is built from files that only tools, tests or benchmarks may use:"
    echo "$offending"
    status=1
  else
    echo "$target: $(sort -u <<<"$files" | grep -c "^$root/") files of the repository, none from tools/, tests/ or bench/"
  fi
done
exit "$status"
