#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every check.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)

echo "== desktop build and tests (classic SDL 1.2)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBIGTOP_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== the same binaries on sdl12-compat"
compat=$(dirname "$(dpkg -L libsdl1.2-compat | grep -m1 'sdl12-compat/libSDL-1.2.so.0$')")
LD_LIBRARY_PATH="$compat" ldd build-test/bigtop | grep -q "$compat/libSDL-1.2.so.0" || { echo "sdl12-compat not picked up"; exit 1; }
# Left out there, each for a difference of the library and not of the game:
# the disk audio driver mixes differently (stereo, its own resampling), and
# SDL2 allocates inside SDL_SetError when the mixer reports eight busy channels.
LD_LIBRARY_PATH="$compat" ctest --test-dir build-test --output-on-failure -j"$jobs" \
  -E '^(Assets\.|Sound/SoundOutput\.|Allocation\.NoneIn)'

echo "== handheld build"
cmake -S . -B build-handheld -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIGTOP_HANDHELD=ON -DBIGTOP_TESTS=OFF -DBIGTOP_WERROR=ON >/dev/null
cmake --build build-handheld --target bigtop -j"$jobs"

echo "== house style and static analysis"
scripts/check-style.sh build-test

echo "== proof: sanitizers, fuzzing, memcheck"
scripts/proof.sh
