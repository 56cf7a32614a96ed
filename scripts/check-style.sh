#!/usr/bin/env bash
# The house checks: formatting, cppcheck and clang-tidy over the tracked
# sources. Fails on the first finding. Needs a configured build directory
# with compile_commands.json (default build/asan).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format (${#sources[@]} files)"
clang-format --dry-run --Werror "${sources[@]}"

echo "== cppcheck"
mapfile -t units < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
  --enable=warning,performance,portability --inline-suppr \
  --suppress=missingIncludeSystem -I src -I . "${units[@]}"

echo "== clang-tidy"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure $build first"; exit 1; }
# The game's own code; the tools (two thirds of the time) get formatting,
# cppcheck and every compiler warning as an error. The web flavour's
# platform needs emscripten's headers: its warnings are errors in the
# emscripten build instead.
mapfile -t tidy < <(git ls-files 'src/*.cpp' | grep -v '^src/platform/platform_web\.cpp$')
# The handheld-only and desktop-only halves are both compiled in their own builds.
printf '%s\n' "${tidy[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 \
  | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' | tee /tmp/clang-tidy.$$ || true
if grep -q -E '(warning|error):' /tmp/clang-tidy.$$; then rm -f /tmp/clang-tidy.$$; echo "clang-tidy found problems"; exit 1; fi
rm -f /tmp/clang-tidy.$$
echo "style checks passed"
