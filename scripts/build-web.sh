#!/usr/bin/env bash
# Builds the browser version into build-web/site: a static folder (index.html,
# page.js, bigtop.js, bigtop.wasm, sw.js, icons, manifest) for any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
# BIGTOP_WEB_CMAKE_ARGS (e.g. -DBIGTOP_WERROR=ON) reconfigures.
if [ ! -f build-web/CMakeCache.txt ] || [ -n "${BIGTOP_WEB_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086 # the arguments are meant to split
  emcmake cmake -S . -B build-web ${BIGTOP_WEB_CMAKE_ARGS:-} >/dev/null
fi
cmake --build build-web -j"${jobs:-$(nproc)}" --target site
echo "build-web.sh: the page is in $(pwd)/build-web/site"
