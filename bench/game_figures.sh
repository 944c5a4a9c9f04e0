#!/usr/bin/env bash
# Whole-process figures of the real game on a private Xvfb (1280x1024, window
# mode, SDL's dummy audio driver, which runs the audio thread like a device):
#
#   start-up    launch to the first presented frame and to the sound question
#               presented, from the game's own present trace (KELMORY_TRACE),
#               median of several launches;
#   idle CPU    share of one core (all threads, /proc/<pid>/stat) over 10 s
#               while the game waits at the sound question and while it waits
#               in the human's turn;
#   latency     an arrow key in the human's turn to the frame with the moved
#               highlight presented: from the key event taken by the program,
#               and from just before xdotool sends the key through XTEST;
#   memory      peak resident set size (/usr/bin/time -v) of a run through the
#               sound question, title, instructions and a few moves.
#
# Usage: bench/game_figures.sh <kelmory-binary> [launches] [key-presses]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

GAME=${1:?usage: game_figures.sh <kelmory-binary> [launches] [key-presses]}
LAUNCHES=${2:-7}
PRESSES=${3:-60}
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
export SDL_AUDIODRIVER=dummy
export KELMORY_WINDOWED=1

now_us() { date +%s%6N; }

# min / median / max of numbers on standard input.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "none"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    # Nearest rank: the smallest value with at least 90 % of them at or below it.
    r = int(0.9 * NR); if (r < 0.9 * NR) r++
    p90 = v[r]
    printf "median %.1f, p90 %.1f, min %.1f, max %.1f (n=%d)\n", m, p90, v[1], v[NR], NR }'
}

# wait_trace FILE PATTERN [SECONDS]: until a line of the trace matches.
wait_trace() {
  local until
  until=$(kel_deadline "${3:-10}")
  until grep -q "$2" "$1" 2>/dev/null; do
    kel_before "$until" || { kel_log "no '$2' in the trace"; return 1; }
    sleep 0.01
  done
}

# --- start-up -----------------------------------------------------------------------
: >"$KEL_TMP/first"
: >"$KEL_TMP/question"
for i in $(seq 1 "$LAUNCHES"); do
  export KELMORY_TRACE="$KEL_TMP/start-$i.trace"
  t0=$(now_us)
  kel_launch "$GAME"
  wait_trace "$KELMORY_TRACE" '^present [0-9]* 2\b' 15 || kel_fail "the sound question was not presented"
  awk -v t0="$t0" '$1 == "present" && !f { f = 1; print ($2 - t0) / 1000 }' "$KELMORY_TRACE" >>"$KEL_TMP/first"
  awk -v t0="$t0" '$1 == "present" && $3 == 2 && !q { q = 1; print ($2 - t0) / 1000 }' "$KELMORY_TRACE" >>"$KEL_TMP/question"
  kill -TERM "$KEL_APP_PID"
  kel_wait_exit 10 || kel_fail "the game did not end"
done
unset KELMORY_TRACE
startup_first=$(summary <"$KEL_TMP/first")
startup_question=$(summary <"$KEL_TMP/question")

# --- idle CPU and key latency ------------------------------------------------------------
export KELMORY_TRACE="$KEL_TMP/play.trace"
kel_start_game "$GAME"
sleep 1
cpu_question=$(kel_cpu_share "$KEL_APP_PID" 10)
kel_to_human_turn
sleep 1
cpu_turn=$(kel_cpu_share "$KEL_APP_PID" 10)

# Arrow keys a quarter second apart, right and left in turn, so that the
# highlight stays on the board's middle row.
: >"$KEL_TMP/sent"
for i in $(seq 1 "$PRESSES"); do
  key=Right
  [ $((i % 2)) = 0 ] && key=Left
  now_us >>"$KEL_TMP/sent"
  timeout 10 xdotool key "$key"
  sleep 0.25
done
sleep 0.5
# For each press: the first key event after it was sent, the first present
# after that event.
awk 'NR == FNR { sent[++n] = $1; next }
     { t[++m] = $2; w[m] = $1 }
     END {
       for (i = 1; i <= n; i++) {
         k = 0; p = 0
         for (j = 1; j <= m; j++) if (w[j] == "key" && t[j] >= sent[i]) { k = j; break }
         if (!k) continue
         for (j = k + 1; j <= m; j++) if (w[j] == "present") { p = j; break }
         if (!p) continue
         printf "%.3f %.3f\n", (t[p] - t[k]) / 1000, (t[p] - sent[i]) / 1000
       }
     }' "$KEL_TMP/sent" "$KELMORY_TRACE" >"$KEL_TMP/latency"
latency_program=$(cut -d' ' -f1 "$KEL_TMP/latency" | summary)
latency_chain=$(cut -d' ' -f2 "$KEL_TMP/latency" | summary)
kel_keys Escape
kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "no quit question"
kel_keys y
kel_wait_exit 10 || kel_fail "the game did not end"
unset KELMORY_TRACE

# --- peak resident memory -----------------------------------------------------------------
kel_launch /usr/bin/time -v -o "$KEL_TMP/time" "$GAME"
kel_follow_child
kel_await_game
kel_to_human_turn
kel_keys Up Return
sleep 1.5
kel_keys Left Return
sleep 1.5
kel_keys Escape
kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "no quit question"
kel_keys y
KEL_APP_PID=$KEL_WRAPPER_PID
kel_wait_exit 10 || kel_fail "the game did not end"
peak_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$KEL_TMP/time")

refresh=$(awk 'BEGIN { printf "%.1f", 1000 / 60 }')
cat <<EOF

Kelmory whole-process figures ($(nproc) cores, Xvfb 1280x1024, window 1280x960, dummy audio)
  start to first frame presented (ms):        $startup_first
  start to sound question presented (ms):     $startup_question
  CPU waiting at the sound question:          $cpu_question % of one core (10 s)
  CPU waiting in the human's turn:            $cpu_turn % of one core (10 s)
  arrow key taken to frame presented (ms):    $latency_program
  xdotool key to frame presented (ms):        $latency_chain
  one display refresh at 60 Hz (ms):          $refresh
  peak resident memory:                       $peak_kb KiB
EOF
