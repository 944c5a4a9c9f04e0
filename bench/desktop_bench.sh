#!/usr/bin/env bash
# Idle CPU and key latency of the desktop backend on a private Xvfb.
#
# Usage: bench/desktop_bench.sh <build-dir> [kelmory-binary]
#
# 1. bench_desktop (Google Benchmark) runs the real SDL backend in process:
#    key press (XTEST) to ReadKeyCode, key press to the changed pixel read
#    back from the X server, and the CPU share while polling for a key.
# 2. With the game binary: the whole process waiting at its first question
#    (the sound question polls keyboard and mouse), CPU share from
#    /proc/<pid>/stat over 10 seconds, all threads included.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

build=${1:?usage: desktop_bench.sh <build-dir> [kelmory-binary]}
game=${2:-$build/kelmory}

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
# The dummy audio driver runs the audio thread and its callback like a real
# device, without one.
export SDL_AUDIODRIVER=dummy

"$build/bench/bench_desktop" --benchmark_counters_tabular=true || kel_fail "bench_desktop"

# The share of one core the launched program uses over 10 seconds.
measure() { echo "$1: $(kel_cpu_share "$KEL_APP_PID" 10)% of one core over 10 s"; }

if [ -x "$game" ]; then
  export KELMORY_WINDOWED=1
  kel_launch "$game"
  kel_find_window >/dev/null || kel_fail "no game window"
  sleep 2
  measure "game waiting at its first question (no sound yet)"
  # Sound on: the title tune plays (about 11 s), then the instructions page
  # waits for a key with the audio device open.
  kel_focus || kel_fail "focus"
  kel_keys y
  sleep 14
  measure "game with sound on, waiting at the instructions page"
  kill -TERM "$KEL_APP_PID"
  kel_wait_exit 10
else
  echo "no game binary at $game: whole-process measurement skipped"
fi
