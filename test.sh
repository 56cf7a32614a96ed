#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every check.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)

echo "== desktop build and unit tests"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== handheld build"
cmake -S . -B build-handheld -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF >/dev/null
cmake --build build-handheld --target bigtop -j"$jobs"
