#!/usr/bin/env bash
# The web stage, run from the repository root: one emscripten tree
# (build-web) builds the public page, the test page and the replays for node,
# and ctest runs every web check (label web): the replays under node against
# their files, the made sounds against assets/*.wav, the public folder free
# of test hooks, and the page in Chromium. The Chromium tests compare the
# canvas with the native renderer, bigtop-screenshot from build-test
# (BIGTOP_NATIVE_BUILD), built here when missing.
set -euo pipefail
root=$(pwd)
[ -f "$root/CMakeLists.txt" ] && [ -d "$root/web" ] || { echo "test-web.sh: run it from the repository root"; exit 2; }
jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
started=$SECONDS
step() { echo "== web: $* ($((SECONDS - started)) s)"; }

step "the native renderer (build-test)"
if [ ! -f build-test/CMakeCache.txt ]; then
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON >/dev/null
fi
cmake --build build-test -j"$jobs" --target bigtop-screenshot >/dev/null
step "the page, the test page and the replays (build-web)"
emcmake cmake -S . -B build-web -DBIGTOP_WERROR=ON -DBIGTOP_NATIVE_BUILD="$root/build-test" >/dev/null
cmake --build build-web -j"$jobs"
step "ctest -L web"
ctest --test-dir build-web -L web -j"$jobs" --output-on-failure
step "done"
