#!/usr/bin/env bash
# Tone lengths of the real desktop program, to the sample, quiet and under
# load. The program runs on a private Xvfb with SDL's disk audio driver, which
# writes every sample the program's audio thread renders to a file; the file
# counts samples, so a tone's length in it is exactly what a listener hears.
#
# Each row is one run: the sound question answered Yes, the title tune, then a
# game played by keys (an arrow at random and Enter, a space for the next
# battle, Y to play on) until the program has made at least SOUNDS clicks and
# beeps, then Esc and Y. Rows:
#   quiet     nothing else started;
#   busy      2 x nproc busy loops beside it for the whole run;
#   stopped   the whole process stopped (SIGSTOP, 30 ms, SIGCONT) at STOPS
#             random moments from the title tune on, 0.1-1.1 s apart.
# Every tone in the file is measured against its written length
# (bench/tone_lengths.py, which checks itself first on synthetic sound), and
# the program's trace (KELMORY_TRACE) says what it asked for.
#
# Usage: bench/tone_figures.sh [kelmory-binary] [sounds=50] [stops=50] [rows="quiet busy stopped"]
# (binary: build/release/kelmory or else build/test/kelmory; nothing is built here)
# With TONE_FIGURES_KEEP=<folder>, each run's audio, trace and analysis are
# kept there.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

GAME=$(kel_game_binary "${1:-}")
SOUNDS=${2:-50}
STOPS=${3:-50}
ROWS=${4:-quiet busy stopped}
[ -x "$GAME" ] || kel_fail "no game binary (build one: make build-run)"
ANALYSER="$here/tone_lengths.py"

t_start=$(date +%s)
python3 "$ANALYSER" --self-check || kel_fail "the analyser's self-check"

# --- load ----------------------------------------------------------------------------------------
BUSY_PIDS=()
STOPPER_PID=""
start_busy() {
  local i
  for i in $(seq 1 $((2 * $(nproc)))); do
    yes >/dev/null &
    BUSY_PIDS+=($!)
  done
}
stop_busy() {
  local pid
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  BUSY_PIDS=()
}
# The stopper: STOPS times, after 0.1-1.1 s, the whole process stopped for
# 30 ms; each stop's start on the system clock (us) and measured length (ms)
# to the log. It always lets the process go on.
STOPPER='
import os, random, signal, sys, time
pid, count, log = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
with open(log, "w") as f:
    for _ in range(count):
        time.sleep(random.uniform(0.1, 1.1))
        t0, start_us = time.monotonic(), time.time_ns() // 1000
        try:
            os.kill(pid, signal.SIGSTOP)
        except ProcessLookupError:
            break
        try:
            time.sleep(0.03)
        finally:
            os.kill(pid, signal.SIGCONT)
        f.write("%d %.2f\n" % (start_us, (time.monotonic() - t0) * 1000))
        f.flush()
'
start_stopper() {
  python3 -c "$STOPPER" "$KEL_APP_PID" "$STOPS" "$KEL_TMP/stops" &
  STOPPER_PID=$!
}
stopper_running() { [ -n "$STOPPER_PID" ] && kill -0 "$STOPPER_PID" 2>/dev/null; }
stop_stopper() {
  if [ -n "$STOPPER_PID" ]; then
    kill "$STOPPER_PID" 2>/dev/null
    wait "$STOPPER_PID" 2>/dev/null
    # A stopper ended between its stop and its go-on leaves the process stopped.
    [ -n "$KEL_APP_PID" ] && kill -CONT "$KEL_APP_PID" 2>/dev/null
  fi
  STOPPER_PID=""
}
trap 'stop_stopper; stop_busy; kel_cleanup' EXIT

# The machine's CPU use: "busy total" jiffies of all cores from /proc/stat.
cpu_jiffies() { awk '$1 == "cpu" { t = 0; for (i = 2; i <= NF; i++) t += $i; print t - $5 - $6, t }' /proc/stat; }

# game_sounds [HZ]: the clicks (524 Hz) and beeps (350 Hz) the program has
# asked for after the title tune's 16 notes, from its trace; only those of
# one pitch with HZ.
game_sounds() {
  awk -v only="${1:-0}" '$1 == "tone" {
         if ($3 != 0 && prev == 0) { n++; if (n > 16 && ($3 == 524 || $3 == 350) && (!only || $3 == only)) c++ }
         prev = $3 }
       END { print c + 0 }' "$KEL_TRACE"
}

# One attempt at a move: an arrow and Enter, then until the program has read
# the Enter (its click is in the trace), so that keys never pile up ahead of
# it (a refused move's message holds it 1.5 s). No click within 3 s: a prompt
# or question is up (the next battle, the next match, who goes first); a
# space and Y answer it.
attempt() {
  local clicks until
  clicks=$(game_sounds 524)
  timeout 20 xdotool key --delay 40 "$(shuf -n 1 -e Up Down Left Right)" Return >/dev/null 2>&1
  # 3 s on the clock kel_before reads (microseconds), not made longer for a slow machine.
  until=$((${EPOCHREALTIME/[.,]/} + 3000000))
  while [ "$(game_sounds 524)" = "$clicks" ]; do
    kel_before "$until" || { timeout 20 xdotool key --delay 40 space y >/dev/null 2>&1; return; }
    sleep 0.05
  done
}

# --- one run -----------------------------------------------------------------------------------
# play ROW: one run of the program as described above; the analyser's output
# to $KEL_TMP/ROW.out, the row's figures to $KEL_TMP/ROW.row.
play() {
  local row=$1 t0 c0 c1 until i load stops
  export SDL_DISKAUDIOFILE="$KEL_TMP/$row.raw"
  export KELMORY_TRACE="$KEL_TMP/$row.trace"
  : >"$KELMORY_TRACE"
  t0=$(date +%s.%N)
  c0=$(cpu_jiffies)
  [ "$row" = busy ] && start_busy
  kel_launch "$GAME"
  kel_await_game
  [ "$row" = stopped ] && start_stopper
  kel_keys y
  kel_wait_pixel 620 240 "$(kel_colour 1)" 30 || kel_fail "$row: the instructions page did not come after the tune"
  kel_instructions_to_turn
  until=$(kel_deadline 300)
  while [ "$(game_sounds)" -lt "$SOUNDS" ] || stopper_running; do
    kel_before "$until" || kel_fail "$row: not $SOUNDS clicks and beeps in time"
    kill -0 "$KEL_APP_PID" 2>/dev/null || kel_fail "$row: the game ended"
    attempt
  done
  stop_stopper
  # Esc and Y: the quit question may come only after a message or a move.
  for i in 1 2 3 4 5; do
    kel_keys Escape
    kel_wait_pixel 5 5 "$(kel_colour 6)" 4 && break
    [ "$i" = 5 ] && kel_fail "$row: Esc did not bring the quit question"
  done
  kel_keys y
  kel_expect_farewell "$row"
  c1=$(cpu_jiffies)
  stop_busy
  load=$(awk -v a="$c0" -v b="$c1" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%.0f", 100 * (y[1] - x[1]) / (y[2] - x[2]) }')
  stops=()
  [ "$row" = stopped ] && stops=(--stops "$KEL_TMP/stops")
  python3 "$ANALYSER" --trace "$KELMORY_TRACE" "${stops[@]}" --label "$row" "$SDL_DISKAUDIOFILE" >"$KEL_TMP/$row.out" ||
    kel_fail "$row: the analyser failed"
  sed 's/^/  /' "$KEL_TMP/$row.out" >&2
  if [ -n "${TONE_FIGURES_KEEP:-}" ]; then
    mkdir -p "$TONE_FIGURES_KEEP" && cp "$SDL_DISKAUDIOFILE" "$KELMORY_TRACE" "$KEL_TMP/$row.out" "$TONE_FIGURES_KEEP/"
    [ "$row" = stopped ] && cp "$KEL_TMP/stops" "$TONE_FIGURES_KEEP/stopped.stops"
  fi
  {
    echo "seconds=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')"
    echo "cpu=$load"
    echo "loadavg=$(cut -d' ' -f1 /proc/loadavg)"
    [ "$row" = stopped ] && echo "stops=$(awk '{ print $2 }' "$KEL_TMP/stops" | sort -g | awk '{ v[NR] = $1 } END {
      printf "%.1f-%.1f ms", v[1], v[NR] }')"
    sed -n 's/^figures //p' "$KEL_TMP/$row.out" | tr ' ' '\n'
  } >"$KEL_TMP/$row.row"
  unset KELMORY_TRACE SDL_DISKAUDIOFILE
}

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
export SDL_AUDIODRIVER=disk
export KELMORY_WINDOWED=1
for row in $ROWS; do
  kel_log "row $row"
  play "$row"
done

# --- report ---------------------------------------------------------------------------------------
get() { sed -n "s/^$2=//p" "$KEL_TMP/$1.row"; }
describe() {
  case "$1" in
    quiet) echo "quiet" ;;
    busy) echo "$((2 * $(nproc))) busy loops" ;;
    stopped) echo "stopped 30 ms at $STOPS random moments (each stop: $(get stopped stops))" ;;
  esac
}
cat <<EOF

Tone lengths of the desktop program ($GAME), SDL disk audio at 48000 Hz, $(nproc) cores;
each run: the title tune and a game with at least $SOUNDS clicks and beeps.

| Run | machine CPU busy | load avg | tones | off by >= 1 sample | worst (samples) | tune rests off | sounds asked / not heard | asked lengths off | stops during a sound | seconds |
|---|---|---|---|---|---|---|---|---|---|---|
EOF
for row in $ROWS; do
  printf "| %s | %s%% | %s | %s | %s | %+d | %s of %s | %s / %s | %s (worst %+d us) | %s | %s |\n" \
    "$(describe "$row")" "$(get "$row" cpu)" "$(get "$row" loadavg)" "$(get "$row" tones)" "$(get "$row" off)" \
    "$(get "$row" worst)" "$(get "$row" steps_off)" "$(get "$row" steps)" "$(get "$row" asked)" \
    "$(get "$row" missing)" "$(get "$row" asked_off)" "$(get "$row" asked_worst_us)" \
    "$(get "$row" moments_in_sound)" "$(get "$row" seconds)"
done
echo
echo "whole script: $(($(date +%s) - t_start)) s"
