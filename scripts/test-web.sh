#!/usr/bin/env bash
# The web flavour's proof, run from the repository root:
#   1. every replay in tests/replays played natively and as wasm under node,
#      with identical checkpoint states, frame hashes, sound requests and
#      score.dat (the end state);
#   2. the page built and played in real Chromium (scripts/web-e2e.sh).
# Build folders: build-test (native, shared with ./test.sh), build-web-node
# (the wasm replay digest) and build-web (the page).
set -euo pipefail
root=$(pwd)
[ -f "$root/CMakeLists.txt" ] && [ -d "$root/web" ] || { echo "test-web.sh: run it from the repository root"; exit 2; }
jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
started=$SECONDS
step() { echo "== web: $* ($((SECONDS - started)) s)"; }
# Debian's node does not look where Debian's emscripten keeps acorn.
export NODE_PATH=/usr/share/nodejs

step "replay digest, native"
if [ ! -f build-test/CMakeCache.txt ]; then
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON >/dev/null
fi
cmake --build build-test -j"$jobs" --target bigtop_replay_digest
replays=("$root"/tests/replays/*.replay)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-test/web/proof/bigtop_replay_digest "${replays[@]}" >"$work/native" || { cat "$work/native"; exit 1; }

step "replay digest, wasm under node"
if [ ! -f build-web-node/CMakeCache.txt ]; then
  # The replay runner ends each session with an exception.
  emcmake cmake -S . -B build-web-node -DCMAKE_BUILD_TYPE=Release -DBIGTOP_WERROR=ON -DCMAKE_CXX_FLAGS=-fexceptions >/dev/null
fi
cmake --build build-web-node -j"$jobs" --target bigtop_replay_digest
node --no-experimental-fetch build-web-node/web/proof/bigtop_replay_digest.js "${replays[@]}" >"$work/wasm" ||
  { cat "$work/wasm"; exit 1; }
if ! diff -u "$work/native" "$work/wasm"; then
  echo "test-web.sh: the wasm build plays the replays differently from the native one"
  exit 1
fi
grep -c 'checkpoints=' "$work/wasm" | xargs printf 'test-web.sh: %s replays, the same natively and as wasm\n'
# Both builds agree; whether they agree with the files is the native replay test's job.
awk '/checkpoints=/{split($2,c,"[=/]"); if (c[2] != c[3]) print "test-web.sh: note: " $1 " matches " c[2] " of its " c[3] " recorded checkpoints (natively too)"}' "$work/wasm"
awk '/checkpoints=/{split($3,f,"="); n+=f[2]} END {print "test-web.sh: " n " frames compared"}' "$work/wasm"

if [ -x scripts/web-e2e.sh ]; then
  step "the page in Chromium"
  scripts/web-e2e.sh
fi
step "done"
