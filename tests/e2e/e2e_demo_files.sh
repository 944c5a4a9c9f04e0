#!/usr/bin/env bash
# Demo files on the real program under a private Xvfb: a run recorded with
# --record (sound on, moves by key and by click, Esc and Y) and played again
# with --play asks for the very same tones at the very same program-clock
# stamps (its trace) and ends by itself with the farewell, whatever keys and
# clicks come meanwhile; a recording cut off by a kill plays up to its last
# input, says so, stays on the same board with the same tones, and Esc ends
# it.
#
# Each recording is a case of its own that the playing case needs (a CTest
# fixture): record_whole before played_again_exactly, record_cut_off before
# cut_off_by_a_kill. A recording case leaves the demo, the trace of the run
# recorded and what the playing case compares in demo_files/ of the build's
# e2e folder, and only once it has passed.
#
# Usage: e2e_demo_files.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"
RECORDINGS="$2/tests/e2e/demo_files"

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
beep_ended() {
  local word hz a="" b=""
  while read -r word _ hz; do
    [ "$word" = tone ] && { a=$b; b=$hz; }
  done <"$KEL_TRACE"
  [ "$a" = 350 ] && [ "$b" = 0 ]
}

# keep NAME FILE...: the recording's files, for the case that plays it: put
# in place only now that the recording has passed, the earlier ones gone.
keep() {
  local dir="$RECORDINGS/$1"
  shift
  rm -rf "$dir" "$dir.new"
  mkdir -p "$dir.new" || kel_fail "cannot write to $RECORDINGS"
  cp "$@" "$dir.new/" || kel_fail "cannot keep the recording"
  mv "$dir.new" "$dir"
  kel_log "the recording is kept in $dir"
}

# recording NAME: the folder a recording case left, or the test fails.
recording() {
  local dir="$RECORDINGS/$1"
  [ -f "$dir/demo.kel" ] || kel_fail "no recording in $dir: the case record_${1#demo_} makes it"
  echo "$dir"
}

# A demo plays in real time: a picture it shows only for as long as the run
# recorded did (a moment between two inputs) may pass before a busy machine
# looks. Its run is judged by what does not depend on looking in time: the
# tones it asks for at their program-clock stamps (the trace), and the
# picture it stays on when it ends.

case_record_whole() {
  setup
  local demo="$KEL_TMP/demo.kel"
  record_moves "$demo"
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 3 || kel_fail "Esc did not bring the quit question"
  kel_keys y
  kel_expect_farewell "the run recorded"
  [ "$(grep -c '^tone ' "$KEL_TRACE")" -ge 40 ] || kel_fail "the run recorded asked for too few tones"
  cp "$KEL_TRACE" "$KEL_TMP/recorded.trace"
  keep demo_whole "$demo" "$KEL_TMP/recorded.trace"
}

case_played_again_exactly() {
  local dir
  dir=$(recording demo_whole) || exit 1
  setup
  # Played again: keys and clicks meanwhile change nothing, and it ends by
  # itself with the farewell.
  kel_launch "$GAME" --play "$dir/demo.kel"
  kel_find_window 15 >/dev/null || kel_fail "no window for the demo"
  kel_focus || kel_fail "focus"
  kel_keys n Down Return
  kel_click "$(square_x 2)" "$(square_y 4)" 1 || kel_fail "click"
  kel_wait_exit 120 || kel_fail "the demo did not end by itself"
  kel_check_farewell "the demo played"
  grep -q otherwise "$KEL_APP_ERR" && kel_fail "the demo went otherwise: $(cat "$KEL_APP_ERR")"
  diff <(grep '^tone ' "$dir/recorded.trace") <(grep '^tone ' "$KEL_TRACE") >&2 ||
    kel_fail "the demo's tones or their stamps differ from the run recorded"
  kel_log "the demo asked for the same $(grep -c '^tone ' "$KEL_TRACE") tone changes at the same stamps"
}

case_record_cut_off() {
  setup
  local demo="$KEL_TMP/demo.kel"
  record_moves "$demo"
  # A recording holds the polls up to its last input: those after it are
  # saved with the next input, and after a kill none comes. Played again,
  # the run goes on live from there, and a poll that waits for input takes
  # real time again. So that the tones compared all come before the last
  # input, one more input follows the computer's beep (its end is traced),
  # and the kill waits until the file has it.
  local size
  kel_wait_on "$KEL_TRACE" 5 "no beep in the trace after the click" beep_ended ||
    kel_fail "the computer's beep after the click did not end"
  size=$(stat -c %s "$demo")
  # A key the turn takes and does nothing with: the picture stays.
  kel_keys a
  kel_wait_change "$demo" "$size" 5 || kel_fail "the demo file did not take the last key"
  kill -KILL "$KEL_APP_PID"
  wait "$KEL_APP_PID" 2>/dev/null
  KEL_APP_PID=""
  cp "$KEL_TRACE" "$KEL_TMP/recorded.trace"
  echo "$RED $BLUE" >"$KEL_TMP/board"
  keep demo_cut_off "$demo" "$KEL_TMP/recorded.trace" "$KEL_TMP/board"
}

case_cut_off_by_a_kill() {
  local dir red blue tones
  dir=$(recording demo_cut_off) || exit 1
  read -r red blue <"$dir/board"
  tones=$(grep -c '^tone ' "$dir/recorded.trace")
  setup
  kel_launch "$GAME" --play "$dir/demo.kel"
  kel_wait_line -F "the demo ends here" "$KEL_APP_ERR" 60 "the demo did not say where it ends" ||
    kel_fail "the demo did not play to its end"
  kel_find_window 15 >/dev/null || kel_fail "no window for the demo"
  # Where the recording was cut off: the human's turn after the computer's
  # reply to the click, the same board to the pixel.
  # shellcheck disable=SC2086
  kel_wait_colour $BOARD 4 "$red" 10 || kel_fail "the demo did not end on the recorded board"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 4)" = "$red" ] || kel_fail "the demo's red pieces differ"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 1)" = "$blue" ] || kel_fail "the demo's blue pieces differ"
  # The tones up to the kill, at the same stamps (a tone the kill cut short
  # may go on in the demo).
  diff <(grep '^tone ' "$dir/recorded.trace") <(grep '^tone ' "$KEL_TRACE" | head -n "$tones") >&2 ||
    kel_fail "the demo's tones or their stamps differ from the run recorded"
  kel_focus || kel_fail "focus"
  kel_keys Escape
  kel_expect_farewell "Esc at the end of a demo"
}

kel_run_cases "$@"
