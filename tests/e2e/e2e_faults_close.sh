#!/usr/bin/env bash
# The real game ended from outside at screens and moments the other scripts
# do not reach: the window closed at the sound question and at the quit
# question, SIGTERM in the human's turn, during the computer's turn, during a
# message and in the middle of the title tune; and hostile command lines (an
# argument of 10,000 characters, bytes of 128 and above, 300 arguments). Each
# time: the farewell page once on standard output, exit code 0. Cut short in
# the middle of a note, the speaker falls silent at once and the program does
# not linger.
#
# Usage: e2e_faults_close.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

expect_closed() {
  kel_close_window || kel_fail "the window did not close ($1)"
  kel_check_farewell "$1"
}

case_close_at_sound_question() {
  kel_setup_windowed
  kel_start_game "$GAME"
  expect_closed "window closed at the sound question"
}

case_sigterm_human_turn() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_to_human_turn
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "SIGTERM in the human's turn"
}

# SIGTERM in the computer's turn (its half-second pause after a move).
case_sigterm_computer_turn() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_to_human_turn
  kel_keys Up Return
  # The blue piece on (3, 2): the human's move is taken and the computer's
  # turn has begun.
  kel_wait_pixel 326 171 "$(kel_colour 1)" 2 || kel_fail "the move to (3, 2) was not placed"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "SIGTERM in the computer's turn"
}

# SIGTERM during a message (the centre refused on the first move), once the
# message shows.
case_sigterm_message() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_to_human_turn
  kel_keys Return
  # The message stands for 1.5 s; the driver looks as soon as the frame
  # with it is presented. The signal goes only once the message is seen.
  kel_wait_colour 100 445 440 34 2 100 3 || kel_fail "the refusal message was not seen"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "SIGTERM during a message"
}

case_close_at_quit_question() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_to_human_turn
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "Esc did not bring the quit question"
  expect_closed "window closed at the quit question"
}

# SIGTERM in the middle of the title tune. Cut short, the note sounding must
# end at the signal, not sound on while the program ends: no tone in the
# audio file may last longer than its note. The signal is sent once the
# tune's second note is in the audio file, that is, while it is heard.
case_sigterm_title_tune() {
  kel_setup_windowed
  export SDL_AUDIODRIVER=disk
  export SDL_DISKAUDIOFILE="$KEL_TMP/audio.raw"
  kel_start_game "$GAME"
  kel_keys y
  kel_wait_tones "$SDL_DISKAUDIOFILE" 2 5 || kel_fail "the tune's second note was not heard"
  kill -TERM "$KEL_APP_PID"
  local sent=$EPOCHREALTIME tones title
  kel_expect_farewell "SIGTERM during the title tune"
  sent=$(((${EPOCHREALTIME/[.,]/} - ${sent/[.,]/}) / 10000))
  kel_log "ended $((sent / 100)).$((sent / 10 % 10))$((sent % 10)) s after the signal"
  tones=$(kel_pcm_tones "$SDL_DISKAUDIOFILE" 48000 3000)
  kel_log "tones in the audio file (start, samples, Hz): $(echo "$tones" | tr '\n' ';')"
  [ -n "$tones" ] || kel_fail "no tone at all in the audio file"
  # The tune's notes, Hz and ms; each tone at most as long as its note.
  title="330 525 330 525 370 525 312 787 330 262 370 525 416 525 416 525 440 525 416 787 370 262 330 525 370 525 330 525 312 525 330 1575"
  echo "$tones" | awk -v want="$title" '
    BEGIN { n = split(want, w, " ") }
    { hz = w[2 * NR - 1]; ms = w[2 * NR]
      if (2 * NR > n || $3 < hz - 2 || $3 > hz + 2 || $2 > ms * 48) {
        printf "tone %d: %.1f Hz for %d samples, the note is %d Hz for %d\n", NR, $3, $2, hz, ms * 48; bad = 1 } }
    END { exit bad }' >&2 || kel_fail "a note sounded on after the signal"
}

# Hostile command lines: the game starts, asks its question and ends on
# SIGTERM as usual.
case_hostile_arguments() {
  kel_setup_windowed
  local long pad high i
  local -a many=()
  printf -v long '%10000s' ''
  long=${long// /e}
  printf -v pad '%100s' ''
  pad=${pad// /x}
  for ((i = 1; i <= 300; i++)); do many+=("argument-$i-$pad"); done
  printf -v high 'E\xc1\xd3\xd9\xff\x80'

  kel_start_game "$GAME" "$long"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "an argument of 10,000 characters"

  kel_start_game "$GAME" "$high" "$long"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "bytes of 128 and above"

  kel_start_game "$GAME" "${many[@]}"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "300 arguments"

  kel_start_game "$GAME" ""
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "an empty argument"
}

kel_run_cases "$@"
