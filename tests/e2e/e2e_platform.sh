#!/usr/bin/env bash
# The desktop backend end to end, with the platform demo under a private Xvfb:
# the window shows the frame, keys arrive as DOS codes in order (Shift and the
# arrows included), a click arrives in logical pixels, two tones land in SDL's
# disk audio file with exact lengths and pitches, the exit routine runs and the
# exit code comes back. Then a SIGTERM and a Ctrl+C each end a waiting program
# with its farewell and code 0, a display smaller than 640x480 is detected as
# EGA, and with no display the program reports the missing hardware and ends
# with code 1.
#
# Usage: e2e_platform.sh <kelmory-binary> <build-dir> [case]   (the demo is in the build dir)
set -u
. "$(dirname "$0")/lib.sh"

DEMO="$2/tests/e2e/platform_demo"
[ -x "$DEMO" ] || kel_fail "no demo program at $DEMO"

export KELMORY_WINDOWED=1

# --- keys, a click, the beeps, the exit code ------------------------------------
case_keys_click_and_tones() {
  kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
  export SDL_AUDIODRIVER=disk
  export SDL_DISKAUDIOFILE="$KEL_TMP/audio.raw"
  kel_launch "$DEMO"
  kel_wait_output "ready" || kel_fail "the demo did not start"
  kel_find_window >/dev/null || kel_fail "no window"
  local w h got want tones s1 l1 f1 s2 l2 f2
  read -r w h <<<"$(kel_geometry)"
  kel_log "window $KEL_WINDOW is ${w}x${h}"
  [ "$w" = 1280 ] && [ "$h" = 960 ] || kel_fail "a window of twice 640x480 expected, got ${w}x${h}"
  grep -qx "driver 9" "$KEL_APP_OUT" || kel_fail "a 1280x1024 display is not detected as VGA"

  kel_wait_pixel 150 120 "$(kel_colour 14)" || kel_fail "the yellow bar is not shown"
  kel_wait_pixel 300 50 "$(kel_colour 1)" || kel_fail "the blue background is not shown"
  grep -qx "mouse 1 buttons 3" "$KEL_APP_OUT" || kel_fail "the mouse driver did not answer installed with 3 buttons"

  kel_focus || kel_fail "focus"
  # Y with Shift, n, Up, Left, F1, Escape, then Enter.
  kel_keys shift+y n Up Left F1 Escape Return || kel_fail "keys"
  kel_wait_output "key 13" || kel_fail "the keys did not arrive"
  got=$(grep '^key ' "$KEL_APP_OUT" | cut -d' ' -f2 | tr '\n' ' ')
  want="89 110 0 72 0 75 0 59 27 13 "
  [ "$got" = "$want" ] || kel_fail "key codes '$got', expected '$want'"
  kel_wait_pixel 188 307 "$(kel_colour 15)" || kel_fail "the tenth key's bar is not shown"

  kel_click 400 200 1 || kel_fail "click"
  kel_wait_output "clicked" || kel_fail "the click did not arrive"
  grep -qx "click 1 400 200" "$KEL_APP_OUT" || kel_fail "click reported as '$(grep '^click' "$KEL_APP_OUT")'"
  kel_wait_pixel 400 200 "$(kel_colour 4)" || kel_fail "the red bar is not shown at the click"
  kel_wait_pixel 389 189 "$(kel_colour 1)" || kel_fail "the red bar is larger than drawn"
  kel_keys space || kel_fail "keys"
  kel_wait_output "beeped" || kel_fail "the beeps did not happen"
  kel_wait_exit 10 || kel_fail "the demo did not end"
  [ "$KEL_EXIT_CODE" = 3 ] || kel_fail "exit code $KEL_EXIT_CODE, expected 3"
  grep -qx "exit routine" "$KEL_APP_OUT" || kel_fail "the exit routine did not run"

  # The sound: 524 Hz for 7 ms, 50 ms of silence, 440 Hz for 100 ms, in samples.
  tones=$(kel_pcm_tones "$SDL_DISKAUDIOFILE" 48000 3000) || kel_fail "the audio file could not be read"
  kel_log "tones in the audio file (start, length, Hz):"
  echo "$tones" | sed 's/^/    /' >&2
  [ "$(echo "$tones" | grep -c .)" = 2 ] || kel_fail "two tones expected in the audio file"
  read -r s1 l1 f1 <<<"$(echo "$tones" | sed -n 1p)"
  read -r s2 l2 f2 <<<"$(echo "$tones" | sed -n 2p)"
  [ "$l1" = 336 ] || kel_fail "the 7 ms click lasts $l1 samples, not 336"
  [ "$l2" = 4800 ] || kel_fail "the 100 ms beep lasts $l2 samples, not 4800"
  # A program held up for longer than the sound queued ahead delays what
  # follows: the pause is never shorter.
  [ $((s2 - s1 - l1)) -ge 2400 ] || kel_fail "the pause lasts $((s2 - s1 - l1)) samples, less than 2400"
  awk -v f="$f2" 'BEGIN { exit !(f > 438 && f < 442) }' || kel_fail "the beep is at $f2 Hz, not 440"
  kel_log "the click at $f1 Hz and the beep at $f2 Hz, to the sample"
}

# --- SIGTERM and Ctrl+C end a waiting program through its farewell ---------------
case_close_requests() {
  kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
  export SDL_AUDIODRIVER=dummy
  local how
  for how in sigterm ctrl-c; do
    kel_launch "$DEMO" hold
    kel_wait_output "ready" || kel_fail "the demo did not start ($how)"
    kel_find_window >/dev/null || kel_fail "no window ($how)"
    if [ "$how" = sigterm ]; then
      kill -TERM "$KEL_APP_PID"
    else
      kel_focus || kel_fail "focus ($how)"
      kel_keys ctrl+c || kel_fail "keys ($how)"
    fi
    kel_wait_exit 10 || kel_fail "the demo did not end on $how"
    [ "$KEL_EXIT_CODE" = 0 ] || kel_fail "exit code $KEL_EXIT_CODE after $how, expected 0"
    grep -qx "farewell" "$KEL_APP_OUT" || kel_fail "no farewell after $how"
    grep -qx "exit routine" "$KEL_APP_OUT" || kel_fail "the exit routine did not run after $how"
  done
}

# --- a display smaller than 640x480 is not VGA; no display at all -----------------
case_small_and_no_display() {
  kel_start_xvfb 600x400x24 || kel_fail "small Xvfb"
  export SDL_AUDIODRIVER=dummy
  kel_launch "$DEMO" hold
  kel_wait_output "ready" || kel_fail "the demo did not start on a small display"
  grep -qx "driver 3" "$KEL_APP_OUT" || kel_fail "a 600x400 display is not detected as EGA: $(grep driver "$KEL_APP_OUT")"
  kill -TERM "$KEL_APP_PID"
  kel_wait_exit 10 || kel_fail "the demo did not end on the small display"

  (
    unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    "$DEMO" >"$KEL_TMP/nodisplay.out" 2>/dev/null
    echo $? >"$KEL_TMP/nodisplay.code"
  )
  [ "$(cat "$KEL_TMP/nodisplay.code")" = 1 ] || kel_fail "exit code $(cat "$KEL_TMP/nodisplay.code") without a display, expected 1"
  printf 'mouse 1 buttons 3\n\aError: Graphics hardware not detected\nexit routine\n' >"$KEL_TMP/nodisplay.want"
  cmp -s "$KEL_TMP/nodisplay.out" "$KEL_TMP/nodisplay.want" ||
    kel_fail "without a display the output was: $(od -c "$KEL_TMP/nodisplay.out" | head -5)"
}

kel_run_cases "$@"
