#!/usr/bin/env bash
# The real game in a poor environment:
# - no audio device (an audio driver that does not exist): sound answered yes,
#   the title's tune passes in silence with its timing (timed by the
#   program's own frame trace), a battle begins, Esc
#   and Y end the program with the farewell page and code 0;
# - a display smaller than 640x480 (Xvfb 600x400): the VGA line, code 1, no
#   window;
# - a display of exactly 640x480: the game runs in a window that fills it.
#
# Usage: e2e_faults_env.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"
export KELMORY_WINDOWED=1

# A private X server of the given size.
start_x() { kel_start_xvfb "$1" || kel_fail "Xvfb $1"; }

case_no_audio_device() {
  start_x 1280x1024x24
  export SDL_AUDIODRIVER=no-such-audio-driver
  kel_start_game "$GAME"
  kel_keys y
  kel_wait_pixel 319 100 "$(kel_colour 4)" 5 || kel_fail "the title did not come"
  kel_wait_pixel 620 240 "$(kel_colour 1)" 25 || kel_fail "the instructions did not follow the silent tune"
  # How long the title stayed, from the program's own trace (not from when
  # a screenshot caught it): its first frame on blue, to the next new
  # picture on blue, the instructions. A frame shown again keeps its number.
  local held
  held=$(awk '$1 == "present" && $3 == 1 {
      if (title == "") { title = $2; frame = $4 } else if ($4 != frame) { printf "%.2f", ($2 - title) / 1e6; exit } }' \
    "$KEL_TRACE")
  [ -n "$held" ] || kel_fail "the trace has no title and instructions frames"
  kel_log "the title was held $held s"
  # The tune's 32 waits (notes and pauses) take 10.647 s, heard or not. The
  # clock makes up time lost in earlier waits by at most half of each wait,
  # so the waits after the first note (10.122 s) last at least half that on
  # any machine. A tune skipped holds the title for no time, sound taken as
  # off for 3 s.
  awk -v h="$held" 'BEGIN { exit !(h >= 5.061) }' ||
    kel_fail "the title was held only $held s: the tune's timing was skipped"
  kel_instructions_to_turn
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "Esc did not bring the quit question"
  kel_keys y
  kel_expect_farewell "no audio device"
}

case_small_display() {
  start_x 600x400x24
  export SDL_AUDIODRIVER=dummy
  local code
  "$GAME" >"$KEL_TMP/small.out" 2>"$KEL_TMP/small.err"
  code=$?
  [ "$code" = 1 ] || kel_fail "exit code $code on a 600x400 display, expected 1"
  [ "$(cat "$KEL_TMP/small.out")" = "Kelmory works only on systems equipped with VGA." ] ||
    kel_fail "on a 600x400 display the output was: $(head -c 300 "$KEL_TMP/small.out")"
  kel_log "600x400 display: the VGA line, exit code 1"
}

case_exact_display() {
  start_x 640x480x24
  export SDL_AUDIODRIVER=dummy
  local w h
  kel_launch "$GAME"
  kel_find_window 15 >/dev/null || kel_fail "no window on a 640x480 display"
  read -r w h <<<"$(kel_geometry)"
  [ "$w" = 640 ] && [ "$h" = 480 ] || kel_fail "a ${w}x$h window on a 640x480 display"
  kel_wait_pixel 5 5 "$(kel_colour 2)" 10 || kel_fail "the sound question did not come on 640x480"
  kel_wait_pixel 634 474 "$(kel_colour 2)" 2 || kel_fail "the question does not fill the 640x480 screen"
  kill -TERM "$KEL_APP_PID"
  kel_expect_farewell "640x480 display"
}

kel_run_cases "$@"
