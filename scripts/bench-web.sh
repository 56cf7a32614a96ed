#!/usr/bin/env bash
# The web flavour's speed goals, printed: wasm size gzipped (goal 100 KB),
# first picture after the start (goal 1.2 s), main-thread share in attract
# mode (goal 5 %), a hidden page's work (goal none) and how late steps come
# at the fastest pace. Uses the test page of the web preset's build, and the
# package preset's bigtop-screenshot (cmake --workflow --preset web builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/web/site-test/bigtop.wasm ] || { echo "bench-web.sh: build the web preset first (cmake --workflow --preset web)"; exit 2; }
site=build/web/site
size() { stat -c %s "$1"; }
gzipped() { gzip -9c "$1" | wc -c; }
printf 'bench: bigtop.wasm %d bytes, %d gzipped (goal <= 102400)\n' "$(size $site/bigtop.wasm)" "$(gzipped $site/bigtop.wasm)"
printf 'bench: bigtop.js   %d bytes, %d gzipped\n' "$(size $site/bigtop.js)" "$(gzipped $site/bigtop.js)"
printf 'bench: load average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
ctest --test-dir build/web -R Web.Chromium.Setup >/dev/null # puppeteer-core, from the lock file
node web/e2e/e2e.mjs --test Bench --site build/web/site-test \
  --screenshot-tool build/package/tools/screenshot/bigtop-screenshot | grep -E '^(bench|e2e|FAIL)'
