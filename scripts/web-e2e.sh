#!/usr/bin/env bash
# The page in Debian's Chromium, driven by puppeteer-core (web/e2e): load,
# Game A, move, lose, initials, reload, the high-score page, a touch session,
# canvas pictures against the native renderer. Builds what it needs first.
# Where Chromium cannot start it skips with a message; with CI set, a skip fails.
# --bench also prints the first-picture time and the attract-mode CPU share.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
skip() {
  echo "web-e2e.sh: SKIPPED: $*"
  [ -z "${CI:-}" ] || { echo "web-e2e.sh: a skip is a failure on CI"; exit 1; }
  exit 0
}
command -v "${BIGTOP_CHROMIUM:-/usr/bin/chromium}" >/dev/null || skip "no Chromium at ${BIGTOP_CHROMIUM:-/usr/bin/chromium}"
BIGTOP_WEB_CMAKE_ARGS=-DBIGTOP_WERROR=ON scripts/build-web.sh >/dev/null
if [ ! -f build-test/CMakeCache.txt ]; then
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON >/dev/null
fi
cmake --build build-test -j"$jobs" --target bigtop-screenshot >/dev/null
# puppeteer-core at the version the lock file names, from the npm registry.
if [ ! -d web/e2e/node_modules/puppeteer-core ]; then
  (cd web/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
status=0
node web/e2e/e2e.mjs build-web/site build-test/tools/screenshot/bigtop-screenshot "$@" || status=$?
[ "$status" != 77 ] || skip "Chromium cannot start here"
exit "$status"
