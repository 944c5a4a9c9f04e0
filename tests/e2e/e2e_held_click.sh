#!/usr/bin/env bash
# A button still down from a click that answered something, when the human's
# turn takes input again: the click that ends the next-battle prompt, with
# the human opening the next battle, and the right button that answers no to
# the quit question (Esc in the turn, or at the next-battle prompt). The turn
# takes it for no choice, not even once let go; moving the pointer still
# moves the highlight; the next click places the piece.
#
# Battle 1 is a line of play of the easy computer (which always takes the
# first of its best squares, so the line is the same every time) that ends in
# a tie, so that the match goes on to battle 2. The human's moves are typed
# ahead in one go: the turn reads them as it comes.
#
# Usage: e2e_held_click.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

square_x() { echo $((186 + 62 * ($1 - 1) + 16)); }
square_y() { echo $((93 + 62 * ($1 - 1) + 16)); }
square_edge_x() { echo $((186 + 62 * ($1 - 1))); }
BOARD="180 80 300 300"
BOTTOM_LINE="100 445 440 34"
RESULT_LINE="100 403 440 20"

# The human's squares of the tied battle (the computer answers (2,1) (5,3)
# (2,3) (3,5) (5,1) (2,5); 6 pieces each).
TIE_LINE="3,2 4,4 1,4 1,2 4,2 5,5"

# keys_for_line: arrow keys from the centre to each square in turn, and Enter.
keys_for_line() {
  local col=3 row=3 square c r
  for square in $TIE_LINE; do
    c=${square%,*}
    r=${square#*,}
    while [ "$col" -lt "$c" ]; do echo Right; col=$((col + 1)); done
    while [ "$col" -gt "$c" ]; do echo Left; col=$((col - 1)); done
    while [ "$row" -lt "$r" ]; do echo Down; row=$((row + 1)); done
    while [ "$row" -gt "$r" ]; do echo Up; row=$((row - 1)); done
    echo Return
  done
}

# pointer SQUARE-COL SQUARE-ROW [DX]: the pointer over a square, without a
# click (a button held stays held).
pointer() { kel_pointer $(($(square_x "$1") + ${3:-0})) "$(square_y "$2")"; }

# highlight_by_pointer COL ROW: moves the pointer over the square, a pixel
# this way and that, until the highlight has followed it there: the turn is
# then polling the mouse. After each move, the highlight is looked for until
# the program has presented a frame or a moment has passed; a turn that was
# not yet polling takes the next move.
highlight_by_pointer() {
  local until i=0
  until=$(kel_deadline 10)
  while kel_before "$until"; do
    pointer "$1" "$2" $((i % 3 * 4)) || return 1
    i=$((i + 1))
    kel_wait_pixel "$(square_edge_x "$1")" "$(square_y "$2")" "$(kel_colour 15)" 0.1 2>/dev/null && return 0
  done
  kel_log "the highlight did not follow the pointer to ($1, $2)"
  return 1
}

# tied_battle_to_prompt: from the sound question through battle 1, a tie, to
# the next-battle prompt.
tied_battle_to_prompt() {
  kel_setup_windowed
  kel_start_game "$GAME" EASY
  kel_to_human_turn
  # shellcheck disable=SC2046
  kel_keys $(keys_for_line)
  # shellcheck disable=SC2086
  kel_wait_colour $RESULT_LINE 15 100 30 || kel_fail "battle 1 did not end"
  # shellcheck disable=SC2086
  kel_wait_colour $BOTTOM_LINE 2 100 10 || kel_fail "no next-battle prompt"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 1)" -ge 2000 ] || kel_fail "battle 1 did not go as planned"
  kel_wait_input || kel_fail "the next-battle prompt does not wait for a key"
}

# answer_no_and_hold COL ROW: with the quit question up, the right button
# down over the square (the question's no), and kept down; waits for the game
# screen to come back.
answer_no_and_hold() {
  kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "Esc did not bring the quit question"
  kel_wait_input || kel_fail "the quit question does not wait for its answer"
  { pointer "$1" "$2" && kel_button 3 down; } || kel_fail "right button down"
  kel_wait_pixel 5 5 "$(kel_colour 0)" 5 || kel_fail "the game screen did not come back after no"
}

# held_is_no_choice BUTTON COL ROW FROM: on an empty board, the button held
# over (COL, ROW) since FROM is no choice while held (the pointer, moved over
# another square, still moves the highlight) nor once let go; then a click
# on (2, 2) places the piece there.
held_is_no_choice() {
  local button=$1 col=$2 row=$3 from=$4 n
  # The turn polls with the button down: the highlight follows the pointer.
  highlight_by_pointer 2 1 || kel_fail "the human's turn did not take input after $from"
  # shellcheck disable=SC2086
  n=$(kel_count_colour $BOARD 1)
  [ "$n" = 0 ] || kel_fail "the button held from $from was taken for a choice: a piece placed ($n blue pixels)"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOARD 4)" = 0 ] || kel_fail "the computer moved: the turn ended"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOTTOM_LINE 2)" = 0 ] || kel_fail "a message: the held button from $from was a choice"

  # --- let go: still no choice; the next click is ---------------------------------------
  kel_button "$button" up || kel_fail "mouse up"
  highlight_by_pointer 2 2 || kel_fail "the turn stopped polling after the release"
  # shellcheck disable=SC2086
  n=$(kel_count_colour $BOARD 1)
  [ "$n" = 0 ] || kel_fail "letting go of the button placed a piece ($n blue pixels)"
  # shellcheck disable=SC2086
  [ "$(kel_count_colour $BOTTOM_LINE 2)" = 0 ] || kel_fail "a message after letting go of the button"
  kel_button 1 click || kel_fail "click"
  kel_wait_pixel "$(square_x 2)" "$(square_y 2)" "$(kel_colour 1)" 5 || kel_fail "the next click placed no piece on (2, 2)"
  # shellcheck disable=SC2086
  n=$(kel_count_colour $BOARD 1)
  kel_log "the click placed its piece ($n blue pixels)"
  [ "$(kel_logical_pixel "$(square_x "$col")" "$(square_y "$row")")" != "$(kel_colour 1)" ] ||
    kel_fail "the held button's square ($col, $row) is blue"
}

# quit_by_keys LABEL: Esc and Y, then the farewell.
quit_by_keys() {
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "Esc did not bring the quit question"
  kel_wait_input || kel_fail "the quit question does not wait for its answer"
  kel_keys y
  kel_expect_farewell "$1"
}

# The click that ends the next-battle prompt stays down into battle 2.
case_next_battle_prompt() {
  tied_battle_to_prompt
  { pointer 1 1 && kel_button 1 down; } || kel_fail "mouse down"
  # shellcheck disable=SC2086
  kel_wait_colour $RESULT_LINE 15 0 10 || kel_fail "battle 2 did not begin"
  held_is_no_choice 1 1 1 "the prompt"
  quit_by_keys "Esc and Y in battle 2"
}

# Esc in the first turn, no by the right button held over a square: over a
# free one (a piece there, were it a choice) or over the centre (refused on
# the battle's first move: the message, were it a choice).
quit_question_in_turn() {
  kel_setup_windowed
  kel_start_game "$GAME" EASY
  kel_to_human_turn
  kel_wait_input || kel_fail "the turn does not wait for input"
  kel_keys Escape || kel_fail "keys"
  answer_no_and_hold "$1" "$2"
  held_is_no_choice 3 "$1" "$2" "the quit question"
  quit_by_keys "Esc and Y in battle 1"
}
case_quit_in_turn_over_free_square() { quit_question_in_turn 1 1; }
case_quit_in_turn_over_refused_square() { quit_question_in_turn 3 3; }

# Esc at the next-battle prompt, no by the right button, held into battle 2.
case_quit_at_next_battle_prompt() {
  tied_battle_to_prompt
  kel_keys Escape || kel_fail "keys"
  answer_no_and_hold 1 1
  # shellcheck disable=SC2086
  kel_wait_colour $RESULT_LINE 15 0 10 || kel_fail "battle 2 did not begin"
  held_is_no_choice 3 1 1 "the quit question at the prompt"
  quit_by_keys "Esc and Y in battle 2"
}

kel_run_cases "$@"
