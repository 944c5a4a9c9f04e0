#!/usr/bin/env bash
# What the player sees and hears of the computer's moves on the desktop:
# from each Enter to the frame that shows the computer's answer (its flash),
# each flash's time on screen, each move's beep as heard after the frame it
# goes with, and tones' lengths against the written ones
# (bench/seen_analysis.py says how each is measured).
#
# The program runs windowed on a private Xvfb with openbox, SDL's disk audio
# driver writing every sample it renders to a file, and its trace
# (KELMORY_TRACE) saying when each frame was shown (and its program time),
# when each key came, each tone asked for and when each audio buffer was
# rendered. Each run plays MATCHES easy matches (argument EASY: the easy
# computer's moves follow from the human's, so the lines below are the
# whole match) by keys: each move's arrows and Enter typed at once, THINK ms
# (1500 unless set) after the program has come to wait in the human's turn,
# as a player looks at the answer before moving (after half a second of
# silence the sound device is held still, and a click starts it again; 0
# types each move as soon as the turn waits, the device still running).
# Runs:
#   on-quiet    sound on (Y at the sound question), nothing else started;
#   on-busy     sound on, 2 x nproc busy loops beside it for the whole run;
#   off-quiet   sound off (N);
#   off-busy    sound off, with the busy loops.
# Confine the script to cores (taskset -c ...): the loops go where it runs,
# and nproc counts those cores.
#
# Usage: [THINK=ms] bench/seen_figures.sh [kelmory-binary] [matches=1] [runs="on-quiet on-busy off-quiet off-busy"]
# (binary: build/release/kelmory or else build/test/kelmory; nothing is built here;
# the X driver comes from build/test)
# With SEEN_FIGURES_KEEP=<folder>, each run's trace and audio are kept there.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

GAME=$(kel_game_binary "${1:-}")
MATCHES=${2:-1}
RUNS=${3:-on-quiet on-busy off-quiet off-busy}
THINK=${THINK:-1500}
[ -x "$GAME" ] || kel_fail "no game binary (build one: make build-run)"
ANALYSIS="$here/seen_analysis.py"
python3 "$ANALYSIS" --self-check || kel_fail "the analysis's self-check"
t_start=$(date +%s)

# The two battles of an easy match, the human moving first (as the browser
# tests play it): the human's squares in order, "col,row". Battle 1 is a tie,
# each human move answered (6 computer moves); in battle 2 the human runs out
# of squares after 6 and the computer goes on to 14, winning the match.
BATTLE_1="3,2 4,4 1,4 1,2 4,2 5,5"
BATTLE_1_MOVES=6
BATTLE_2="4,4 5,4 2,5 3,5 4,5 5,5"
BATTLE_2_MOVES=14

BUSY_PIDS=()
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
trap 'stop_busy; kel_cleanup' EXIT

# The computer's moves shown so far, told as seen_analysis.py tells them:
# a new frame of the game screen followed by a new one 100 ms of program
# time later.
moves_shown() {
  awk '$1 == "present" && $4 != last {
         if (have && bg == 0 && $3 == 0 && ($5 - prev - 100000) ^ 2 <= 4000000) n++
         have = 1; bg = $3; prev = $5; last = $4 }
       END { print n + 0 }' "$KEL_TRACE"
}
lines_now() { wc -l <"$KEL_TRACE"; }
# waiting_after MARK [MOVES]: since line MARK of the trace a frame was shown,
# the program now waits for input, and (with MOVES) that many computer moves
# have been shown.
waiting_after() {
  awk -v mark="$1" -v want="${2:-0}" '
       $1 == "present" && $4 != last {
         if (have && bg == 0 && $3 == 0 && ($5 - prev - 100000) ^ 2 <= 4000000) n++
         have = 1; bg = $3; prev = $5; last = $4 }
       NR > mark && $1 == "present" { shown = 1 }
       $1 == "present" || $1 == "idle" { state = $1 }
       END { exit !(shown && state == "idle" && n >= want) }' "$KEL_TRACE"
}
await() {
  kel_wait_on "$KEL_TRACE" "$1" "$2" waiting_after "${@:3}" || kel_fail "$2"
}

# play_battle START SQUARES MOVES-BEFORE MOVES-AFTER: the human's squares from
# the highlight at START, each move's keys at once once the program waits
# in the turn; after each, until the computer has answered (after the last,
# until the battle's MOVES-AFTER moves are all shown and a prompt waits).
CURSOR=""
play_battle() {
  local col=${1%,*} row=${1#*,} square c r keys mark done=$3 n=0 count
  count=$(wc -w <<<"$2")
  for square in $2; do
    c=${square%,*} r=${square#*,}
    keys=()
    while ((col < c)); do keys+=(Right); col=$((col + 1)); done
    while ((col > c)); do keys+=(Left); col=$((col - 1)); done
    while ((row < r)); do keys+=(Down); row=$((row + 1)); done
    while ((row > r)); do keys+=(Up); row=$((row - 1)); done
    keys+=(Return)
    n=$((n + 1))
    ((THINK > 0)) && kel_nap "$(awk -v ms="$THINK" 'BEGIN { printf "%.3f", ms / 1000 }')"
    mark=$(lines_now)
    kel_keys "${keys[@]}" || kel_fail "keys"
    if ((n < count)); then
      await 20 "the computer's answer to move $n ($square)" "$mark" $((done + n))
    else
      await 60 "the battle's end after move $n ($square)" "$mark" "$4"
    fi
  done
  CURSOR="$col,$row"
}

# run SOUND LOAD: one run as described above; its figures to $KEL_TMP/RUN.row.
run() {
  local name="$1-$2" answer=n t0 i mark before
  [ "$1" = on ] && answer=y
  export SDL_DISKAUDIOFILE="$KEL_TMP/$name.raw"
  export KELMORY_TRACE="$KEL_TMP/$name.trace"
  : >"$KELMORY_TRACE"
  : >"$SDL_DISKAUDIOFILE"
  t0=$(date +%s.%N)
  [ "$2" = busy ] && start_busy
  kel_launch "$GAME" EASY
  kel_await_game
  kel_keys "$answer"
  kel_wait_pixel 620 240 "$(kel_colour 1)" 40 || kel_fail "$name: the instructions page did not come"
  kel_instructions_to_turn
  for ((i = 1; i <= MATCHES; i++)); do
    if ((i > 1)); then
      # Play again: Y, then Y to go first.
      kel_keys y
      kel_wait_pixel 5 5 "$(kel_colour 5)" 10 || kel_fail "$name: the first-move question did not come"
      kel_wait_input || kel_fail "$name: the first-move question does not wait"
      mark=$(lines_now)
      kel_keys y
      await 10 "$name: the human's turn of match $i" "$mark"
    fi
    before=$(moves_shown)
    play_battle 3,3 "$BATTLE_1" "$before" $((before + BATTLE_1_MOVES))
    mark=$(lines_now)
    kel_keys space
    await 10 "$name: battle 2 of match $i" "$mark"
    play_battle "$CURSOR" "$BATTLE_2" $((before + BATTLE_1_MOVES)) $((before + BATTLE_1_MOVES + BATTLE_2_MOVES))
    # The final screen's prompt, then the play-again question.
    kel_keys space
    kel_wait_pixel 5 5 "$(kel_colour 3)" 10 || kel_fail "$name: the play-again question did not come"
    kel_wait_input || kel_fail "$name: the play-again question does not wait"
  done
  kel_keys n
  kel_expect_farewell "$name"
  stop_busy
  python3 "$ANALYSIS" --row "$(describe "$1" "$2")" --made $((MATCHES * (BATTLE_1_MOVES + BATTLE_2_MOVES))) \
    "$KELMORY_TRACE" "$SDL_DISKAUDIOFILE" >"$KEL_TMP/$name.row" || kel_fail "$name: the analysis failed"
  echo "| seconds=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }') load=$(cut -d' ' -f1 /proc/loadavg)" \
    >>"$KEL_TMP/$name.row"
  sed 's/^/  /' "$KEL_TMP/$name.row" >&2
  if [ -n "${SEEN_FIGURES_KEEP:-}" ]; then
    mkdir -p "$SEEN_FIGURES_KEEP" && cp "$KELMORY_TRACE" "$SDL_DISKAUDIOFILE" "$SEEN_FIGURES_KEEP/"
  fi
  unset KELMORY_TRACE SDL_DISKAUDIOFILE
}

describe() {
  local sound="sound $1" load="quiet"
  [ "$2" = busy ] && load="$((2 * $(nproc))) busy loops"
  echo "desktop, $sound, $load"
}

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
kel_start_wm || kel_fail "window manager"
export SDL_AUDIODRIVER=disk
export KELMORY_WINDOWED=1
for r in $RUNS; do
  case "$r" in
    on-quiet | on-busy | off-quiet | off-busy) ;;
    *) kel_fail "no run '$r' (on-quiet on-busy off-quiet off-busy)" ;;
  esac
  kel_log "run $r"
  run "${r%-*}" "${r#*-}"
done

cat <<EOF

What the player sees and hears of the computer's moves: the desktop program ($GAME),
windowed on Xvfb with openbox, SDL disk audio at 48000 Hz; $MATCHES easy match(es) a run,
each move typed $THINK ms after the turn began to wait;
$(nproc) cores ($(taskset -pc $$ 2>/dev/null | sed 's/.*: //')), load average at each run's end.

EOF
python3 "$ANALYSIS" --header
for r in $RUNS; do
  grep '^| desktop' "$KEL_TMP/$r.row"
done
echo
for r in $RUNS; do
  echo "$r: $(grep -v '^| desktop' "$KEL_TMP/$r.row" | tr '\n' ' ')"
done
echo "whole script: $(($(date +%s) - t_start)) s"
