#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_TESTS=OFF >/dev/null
cmake --build build --target bigtop -j"$(nproc)"
exec build/bigtop
