#!/usr/bin/env bash
# All benchmarks, run from the repository root; builds the bench preset
# into build/bench/.
#   frame       one whole frame against a memcpy of the 320x240 screen (bigtop_bench)
#   step        one game step with a busy board against the same floor (bigtop_step_bench)
#   start-up    the real binary's start to its first frame against the 900 ms pause (bigtop_startup_bench),
#               on classic SDL 1.2 and on sdl12-compat
#   idle        CPU-seconds per second in attract mode and a quiet game at 1x and 3x, and step lateness (bench/idle_cpu.sh
#               on bigtop_timed, the game that records its lateness); the same for the handheld flavour on sdl12-compat
#               at 2x (640x480, 720x720) and 3x (1280x720)
#   latency     a key press to the window showing the catcher's move, at 1x and 3x (bench/latency.sh)
#   verify      bigtop --verify of a 10-minute game kept by the game, in process and through the binary, with its
#               file and link sizes (bigtop_verify_bench)
# The figures and the machine they came from are kept in docs/benchmarks.md.
set -euo pipefail
[ -f CMakeLists.txt ] && [ -d bench ] || { echo "bench.sh: run it from the repository root"; exit 2; }
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
build/bench/bench/bigtop_bench --benchmark_color=false --benchmark_filter='MemcpyFrame|WholeFrame' | tee -a "$log"
build/bench/bench/bigtop_step_bench --benchmark_color=false | tee -a "$log"
echo "== --verify of a 10-minute game"
build/bench/bench/bigtop_verify_bench --benchmark_color=false | tee -a "$log"
echo "== start-up on classic SDL 1.2"
build/bench/bench/bigtop_startup_bench build/bench/bigtop 7 | tee -a "$log"
compat=/usr/lib/x86_64-linux-gnu/sdl12-compat
if [ -e "$compat/libSDL-1.2.so.0" ]; then
  echo "== start-up on sdl12-compat (SDL 2 underneath)"
  LD_LIBRARY_PATH=$compat build/bench/bench/bigtop_startup_bench build/bench/bigtop 7 | sed 's/^start-up/sdl12-compat start-up/' \
    | tee -a "$log"
fi
status=0
bench/idle_cpu.sh build/bench/bench/bigtop_timed 10 | tee -a "$log" || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
if [ -e "$compat/libSDL-1.2.so.0" ]; then
  # The handheld flavour as today's handhelds run it: sdl12-compat on SDL 2,
  # drawing without OpenGL (here that would be Mesa's software rasteriser,
  # which no handheld runs: theirs is a GPU).
  echo "== the handheld flavour on sdl12-compat, its whole screen"
  cmake --preset bench-handheld >/dev/null
  cmake --build --preset bench-handheld >/dev/null
  LD_LIBRARY_PATH=$compat SDL12COMPAT_OPENGL_SCALING=0 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    BIGTOP_IDLE_SCREENS="2:640x480 2:720x720 3:1280x720" bench/idle_cpu.sh build/bench-handheld/bench/bigtop_timed 10 |
    sed 's/^/handheld /' | tee -a "$log" || status=$?
  [ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
fi
if [ -e build/bench-handheld/port/sdl/bigtop-port ]; then
  # The port's program as shipped, on the game's own SDL 1.2 subset over SDL
  # 2 (it keeps no lateness record).
  echo "== the handheld port over SDL 2, its whole screen"
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 BIGTOP_IDLE_SCREENS="2:640x480 2:720x720 3:1280x720" \
    bench/idle_cpu.sh build/bench-handheld/port/sdl/bigtop-port 10 | sed 's/^/port /' | tee -a "$log" || status=$?
  [ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
fi
bench/latency.sh build/bench/bigtop build/bench/bench/bigtop_latency_bench 200 | tee -a "$log" || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
echo "== summary"
grep -E ' ratio|CPU-seconds|lateness|first frame: median|key to picture|== at' "$log"
