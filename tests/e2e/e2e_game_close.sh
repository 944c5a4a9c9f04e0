#!/usr/bin/env bash
# Ending the game from outside at different screens: SIGTERM during the title,
# Ctrl+C in the window during a battle, the window's close button (through
# the window manager) on the instructions page. Each time the farewell page
# comes on standard output, once, and the exit code is 0. Without a display
# the game rings the bell, reports the missing hardware and ends with code 1.
#
# Usage: e2e_game_close.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

# SIGTERM while the title holds (a wait, not a poll).
case_sigterm_title() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_keys n
  kel_wait_pixel 319 100 "$(kel_colour 4)" 5 || kel_fail "the title did not come"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "SIGTERM on the title screen"
}

case_ctrl_c_battle() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_to_human_turn
  kel_keys ctrl+c
  kel_expect_farewell "Ctrl+C during a battle"
}

# The window's close button on the instructions page.
case_close_instructions() {
  kel_setup_windowed
  kel_start_game "$GAME"
  kel_keys n
  kel_wait_pixel 620 240 "$(kel_colour 1)" 10 || kel_fail "the instructions page did not come"
  kel_close_window || kel_fail "the window did not close on the instructions page"
  kel_check_farewell "window closed on the instructions page"
}

case_no_display() {
  (
    unset DISPLAY WAYLAND_DISPLAY
    unset SDL_VIDEODRIVER  # as a user starts it: SDL picks its driver itself
    "$GAME" >"$KEL_TMP/nodisplay.out" 2>/dev/null
    echo $? >"$KEL_TMP/nodisplay.code"
  )
  [ "$(cat "$KEL_TMP/nodisplay.code")" = 1 ] ||
    kel_fail "exit code $(cat "$KEL_TMP/nodisplay.code") without a display, expected 1"
  printf '\aError: Graphics hardware not detected\n' >"$KEL_TMP/nodisplay.want"
  cmp -s "$KEL_TMP/nodisplay.out" "$KEL_TMP/nodisplay.want" ||
    kel_fail "without a display the output was: $(od -c "$KEL_TMP/nodisplay.out" | head -5)"
  kel_log "no display: the bell, the error line, exit code 1"
}

kel_run_cases "$@"
