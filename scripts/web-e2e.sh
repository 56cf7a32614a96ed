#!/usr/bin/env bash
# The page in Debian's Chromium alone (the web stage's Chromium tests, one per
# behaviour), on a built build-web (scripts/test-web.sh builds it). Where
# Chromium cannot start they skip; with CI set, that is a failure.
# --bench prints the page's speed figures instead (scripts/bench-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--bench" ]; then
  exec node web/e2e/e2e.mjs --test Bench --site build-web/site-test \
    --screenshot-tool build-test/tools/screenshot/bigtop-screenshot
fi
ctest --test-dir build-web -L web -R 'Web\.Chromium' -j"${jobs:-$(nproc 2>/dev/null || echo 2)}" --output-on-failure "$@"
