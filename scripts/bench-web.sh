#!/usr/bin/env bash
# The web flavour's speed goals, printed: wasm size gzipped (goal 100 KB),
# first picture after the start (goal 1.2 s), main-thread share in attract
# mode (goal 5 %), and the frame gaps that bound how late a step can come.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
site=build-web/site
size() { stat -c %s "$1"; }
gzipped() { gzip -9c "$1" | wc -c; }
printf 'bench: bigtop.wasm %d bytes, %d gzipped (goal <= 102400)\n' "$(size $site/bigtop.wasm)" "$(gzipped $site/bigtop.wasm)"
printf 'bench: bigtop.js   %d bytes, %d gzipped\n' "$(size $site/bigtop.js)" "$(gzipped $site/bigtop.js)"
printf 'bench: load average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
scripts/web-e2e.sh --bench | grep -E '^(bench|e2e):'
