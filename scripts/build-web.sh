#!/usr/bin/env bash
# Builds the browser version into build/web/site (the web preset): a static
# folder (index.html, page.js, bigtop.js, bigtop.wasm, sw.js, icons,
# manifest) for any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target site
echo "build-web.sh: the page is in $(pwd)/build/web/site"
