#!/usr/bin/env bash
# Demo files on the real program under a private Xvfb: a run recorded with
# --record (sound on, moves by key and by click, Esc and Y) and played again
# with --play asks for the very same tones at the very same program-clock
# stamps (its trace) and ends by itself with the farewell, whatever keys and
# clicks come meanwhile; a recording cut off by a kill plays up to its last
# input, says so, stays on the same board with the same tones, and Esc ends
# it.
#
# Usage: e2e_demo_files.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

square_x() { echo $((186 + 62 * ($1 - 1) + 16)); }
square_y() { echo $((93 + 62 * ($1 - 1) + 16)); }
BOARD="180 80 300 300"

# A private X server without a window manager (clicks land on the game's own
# window), the game windowed, sound to the dummy driver.
setup() {
  kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
  export SDL_AUDIODRIVER=dummy
  export KELMORY_WINDOWED=1
}

# record_moves DEMO: the game recording to DEMO with sound on, from the
# sound question to the human's turn after two moves (Up and Enter, then a
# click), each answered by the computer; RED and BLUE are then the board's
# pixels of the two colours.
record_moves() {
  kel_start_game "$GAME" --record "$1" EASY
  kel_keys y
  kel_wait_pixel 620 240 "$(kel_colour 1)" 20 || kel_fail "the instructions page did not come after the tune"
  kel_instructions_to_turn
  kel_keys Up Return
  kel_wait_pixel "$(square_x 3)" "$(square_y 2)" "$(kel_colour 1)" 3 || kel_fail "Up and Enter did not place on (3, 2)"
  # shellcheck disable=SC2086
  kel_wait_colour $BOARD 4 500 5 || kel_fail "the computer did not reply"
  # shellcheck disable=SC2086
  RED=$(kel_count_colour $BOARD 4)
  kel_click "$(square_x 4)" "$(square_y 5)" 1 || kel_fail "click"
  # shellcheck disable=SC2086
  kel_wait_colour $BOARD 4 $((RED + 500)) 5 || kel_fail "the computer did not reply to the click"
  # shellcheck disable=SC2086
  RED=$(kel_count_colour $BOARD 4)
  # shellcheck disable=SC2086
  BLUE=$(kel_count_colour $BOARD 1)
}

# beep_ended: the trace's last two tone changes are the computer's beep and
# its end.
beep_ended() { awk '/^tone / { a = b; b = $3 } END { exit !(a == 350 && b == 0) }' "$KEL_TRACE"; }

# grown FILE SIZE: FILE is no longer SIZE bytes long.
grown() { [ "$(stat -c %s "$1")" != "$2" ]; }

# A demo plays in real time: a picture it shows only for as long as the run
# recorded did (a moment between two inputs) may pass before a busy machine
# looks. Its run is judged by what does not depend on looking in time: the
# tones it asks for at their program-clock stamps (the trace), and the
# picture it stays on when it ends.

case_played_again_exactly() {
  setup
  local demo="$KEL_TMP/demo.kel"
  record_moves "$demo"
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 3 || kel_fail "Esc did not bring the quit question"
  kel_keys y
  kel_expect_farewell "the run recorded"
  local recorded="$KEL_TRACE"
  [ "$(grep -c '^tone ' "$recorded")" -ge 40 ] || kel_fail "the run recorded asked for too few tones"

  # Played again: keys and clicks meanwhile change nothing, and it ends by
  # itself with the farewell.
  kel_launch "$GAME" --play "$demo"
  kel_find_window 15 >/dev/null || kel_fail "no window for the demo"
  kel_focus || kel_fail "focus"
  kel_keys n Down Return
  kel_click "$(square_x 2)" "$(square_y 4)" 1 || kel_fail "click"
  kel_wait_exit 120 || kel_fail "the demo did not end by itself"
  kel_check_farewell "the demo played"
  grep -q otherwise "$KEL_APP_ERR" && kel_fail "the demo went otherwise: $(cat "$KEL_APP_ERR")"
  diff <(grep '^tone ' "$recorded") <(grep '^tone ' "$KEL_TRACE") >&2 ||
    kel_fail "the demo's tones or their stamps differ from the run recorded"
  kel_log "the demo asked for the same $(grep -c '^tone ' "$KEL_TRACE") tone changes at the same stamps"
}

case_cut_off_by_a_kill() {
  setup
  local demo="$KEL_TMP/demo.kel" recorded tones
  record_moves "$demo"
  # A recording holds the polls up to its last input: those after it are
  # saved with the next input, and after a kill none comes. Played again,
  # the run goes on live from there, and a poll that waits for input takes
  # real time again. So that the tones compared all come before the last
  # input, one more input follows the computer's beep (its end is traced),
  # and the kill waits until the file has it.
  local size
  kel_wait_for 5 "no beep in the trace after the click" beep_ended ||
    kel_fail "the computer's beep after the click did not end"
  size=$(stat -c %s "$demo")
  # A key the turn takes and does nothing with: the picture stays.
  kel_keys a
  kel_wait_for 5 "the demo file stayed at $size bytes" grown "$demo" "$size" ||
    kel_fail "the demo file did not take the last key"
  kill -KILL "$KEL_APP_PID"
  wait "$KEL_APP_PID" 2>/dev/null
  KEL_APP_PID=""
  recorded="$KEL_TRACE"
  tones=$(grep -c '^tone ' "$recorded")

  kel_launch "$GAME" --play "$demo"
  kel_wait_line -F "the demo ends here" "$KEL_APP_ERR" 60 "the demo did not say where it ends" ||
    kel_fail "the demo did not play to its end"
  kel_find_window 15 >/dev/null || kel_fail "no window for the demo"
  # Where the recording was cut off: the human's turn after the computer's
  # reply to the click, the same board to the pixel.
  # shellcheck disable=SC2086
  kel_wait_colour $BOARD 4 "$RED" 10 || kel_fail "the demo did not end on the recorded board"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 4)" = "$RED" ] || kel_fail "the demo's red pieces differ"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 1)" = "$BLUE" ] || kel_fail "the demo's blue pieces differ"
  # The tones up to the kill, at the same stamps (a tone the kill cut short
  # may go on in the demo).
  diff <(grep '^tone ' "$recorded") <(grep '^tone ' "$KEL_TRACE" | head -n "$tones") >&2 ||
    kel_fail "the demo's tones or their stamps differ from the run recorded"
  kel_focus || kel_fail "focus"
  kel_keys Escape
  kel_expect_farewell "Esc at the end of a demo"
}

kel_run_cases "$@"
