#!/usr/bin/env bash
# The game as a new user meets it, under a private Xvfb: the sound question
# answered by key, the title with its tune, the instructions, the first-move
# question, a refused move, moves by keyboard and by mouse click, the
# computer's replies, Esc answered with N and then with Y, the farewell page
# on standard output, exit code 0, the sounds in SDL's disk audio file and
# their time stamps on the program's clock in its trace.
#
# Usage: e2e_game_play.sh <kelmory-binary> <build-dir>
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$KEL_TMP/audio.raw"
export KELMORY_WINDOWED=1

# The middle of square (COL, ROW) in logical pixels, and the left edge of its
# face, where its outline runs.
square_x() { echo $((186 + 62 * ($1 - 1) + 16)); }
square_y() { echo $((93 + 62 * ($1 - 1) + 16)); }
square_edge_x() { echo $((186 + 62 * ($1 - 1))); }

BOTTOM_LINE="100 445 440 34"   # where messages and prompts appear
BOARD="180 80 300 300"

# --- the sound question, the title, the instructions -----------------------------
kel_start_game "$GAME" EASY
kel_keys y
kel_wait_pixel 319 100 "$(kel_colour 4)" 5 || kel_fail "the title's red cross did not come"
kel_wait_pixel 620 240 "$(kel_colour 1)" 20 || kel_fail "the instructions page (blue) did not come after the tune"
kel_wait_input || kel_fail "the instructions page does not wait for a key"
kel_keys space

# --- the first-move question and the game screen ---------------------------------
kel_wait_pixel 5 5 "$(kel_colour 5)" 5 || kel_fail "the first-move question (magenta) did not come"
kel_wait_input || kel_fail "the first-move question does not wait for its answer"
kel_keys y
kel_wait_pixel 5 5 "$(kel_colour 0)" 5 || kel_fail "the game screen did not come"
kel_wait_pixel "$(square_edge_x 3)" "$(square_y 3)" "$(kel_colour 15)" 5 ||
  kel_fail "the centre square is not highlighted"
kel_wait_pixel "$(square_x 3)" "$(square_y 3)" "$(kel_colour 8)" 5 || kel_fail "the centre square is not empty"

# --- a refused move: the centre on the battle's first move -------------------------
# shellcheck disable=SC2086
count=$(kel_count_colour $BOTTOM_LINE 2)
[ "$count" = 0 ] || kel_fail "green on the bottom line before any message"
kel_keys Return
# shellcheck disable=SC2086
kel_wait_colour $BOTTOM_LINE 2 100 3 || kel_fail "no refusal message"
# shellcheck disable=SC2086
kel_wait_colour $BOTTOM_LINE 2 0 4 || kel_fail "the refusal message did not go away"
kel_wait_pixel "$(square_x 3)" "$(square_y 3)" "$(kel_colour 8)" 2 || kel_fail "the refused centre was taken"

# --- a move by keyboard, and the computer's reply -----------------------------------
kel_keys Up Return
kel_wait_pixel "$(square_x 3)" "$(square_y 2)" "$(kel_colour 1)" 3 || kel_fail "Up and Enter did not place on (3, 2)"
# shellcheck disable=SC2086
kel_wait_colour $BOARD 4 500 3 || kel_fail "the computer did not reply"
# Its piece turns red when its flash is over.
# shellcheck disable=SC2086
red_before=$(kel_count_colour $BOARD 4)

# --- a move by mouse click ---------------------------------------------------------------
kel_click "$(square_x 4)" "$(square_y 5)" 1 || kel_fail "click"
kel_wait_pixel "$(square_x 4)" "$(square_y 5)" "$(kel_colour 1)" 3 || kel_fail "the click did not place on (4, 5)"
# The computer's reply: a pause, the flash and the beep, then a second red piece.
# shellcheck disable=SC2086
kel_wait_colour $BOARD 4 $((red_before + 500)) 5 || kel_fail "the computer did not reply to the click"
# shellcheck disable=SC2086
red=$(kel_count_colour $BOARD 4)

# --- Esc, N: the game goes on ---------------------------------------------------------
kel_keys Escape
kel_wait_pixel 5 5 "$(kel_colour 6)" 3 || kel_fail "Esc did not bring the quit question (brown)"
kel_wait_input || kel_fail "the quit question does not wait for its answer"
kel_keys n
kel_wait_pixel 5 5 "$(kel_colour 0)" 3 || kel_fail "N did not bring back the game screen"
kel_wait_pixel "$(square_x 3)" "$(square_y 2)" "$(kel_colour 1)" 3 || kel_fail "the pieces are gone after N"
kel_wait_pixel "$(square_x 4)" "$(square_y 5)" "$(kel_colour 1)" 3 || kel_fail "the pieces are gone after N"
[ "$(kel_count_colour $BOARD 4)" = "$red" ] || kel_fail "the computer's pieces changed after N"

# --- Esc, Y: the farewell page and exit code 0 -------------------------------------------
kel_keys Escape
kel_wait_pixel 5 5 "$(kel_colour 6)" 3 || kel_fail "Esc did not bring the quit question again"
kel_wait_input || kel_fail "the quit question does not wait for its answer"
kel_keys y
kel_expect_farewell "Esc and Y"
grep -qxF "I welcome your input about this program.  Send mail to:" "$KEL_APP_OUT" ||
  kel_fail "the farewell page is incomplete"
[ "$(grep -c . "$KEL_APP_OUT")" -ge 8 ] || kel_fail "the farewell page is too short"

# --- the sounds --------------------------------------------------------------------------
tones=$(kel_pcm_tones "$SDL_DISKAUDIOFILE" 48000 3000)
kel_log "$(echo "$tones" | grep -c .) tones in the audio file (start, samples, Hz):"
echo "$tones" | sed 's/^/    /' >&2
# The title tune first: 16 notes at their pitches, each exactly as long as
# written and followed by its pause (48 samples a millisecond).
title="330 525 75 330 525 75 370 525 75 312 787 75 330 262 37 370 525 75 416 525 75 416 525 75 440 525 75 416 787 75 370 262 37 330 525 75 370 525 75 330 525 75 312 525 75 330 1575 150"
# What the program asked for, in its trace: the tune's tone changes stamped on
# its own clock, each note on for exactly its length and off for exactly its
# pause, to the microsecond.
grep '^tone ' "$KEL_TRACE" | head -n 32 | awk -v want="$title" '
  BEGIN { split(want, w, " ") }
  { n = int((NR + 1) / 2); hz = w[3 * n - 2]; ms = w[3 * n - 1]; pause = w[3 * n]
    want_hz = (NR % 2) ? hz : 0
    if ($3 != want_hz) { printf "tone change %d asks %d Hz, expected %d\n", NR, $3, want_hz; bad = 1 }
    if (NR > 1 && $2 - at != step) {
      printf "tone change %d is stamped %d us after the one before, expected %d\n", NR, $2 - at, step; bad = 1 }
    at = $2; step = (NR % 2) ? ms * 1000 : pause * 1000 }
  END { if (NR < 32) { print "only " NR " tone changes in the trace"; bad = 1 }; exit bad }' >&2 ||
  kel_fail "the title tune's stamps are not as written"
# After it, the clicks (524 Hz, 7 ms) and beeps (350 Hz, 10 ms) as asked for:
# each a tone and its end, stamped exactly its length apart.
grep '^tone ' "$KEL_TRACE" | tail -n +33 | awk '
  NR % 2 { hz = $3; at = $2; next }
  { n++; want = (hz == 524) ? 7000 : (hz == 350) ? 10000 : -1
    if ($3 != 0 || $2 - at != want) { printf "a %d Hz tone asked for %d us, then %d Hz\n", hz, $2 - at, $3; bad = 1 } }
  END { if (n != 8) { print n " clicks and beeps in the trace, expected 8"; bad = 1 }; exit bad }' >&2 ||
  kel_fail "the clicks and beeps are not stamped as written"
# What the audio thread rendered: the tune, every note to the sample. A program
# held up for longer than the sound queued ahead of it (a quarter of a second)
# delays what follows, so a note starts no earlier than written.
echo "$tones" | head -n 16 | awk -v want="$title" '
  BEGIN { split(want, w, " ") }
  { hz = w[3 * NR - 2]; ms = w[3 * NR - 1]; pause = w[3 * NR]
    if ($3 < hz - 2 || $3 > hz + 2 || $2 != ms * 48) {
      printf "title note %d: %.1f Hz for %d samples, expected %d Hz for %d\n", NR, $3, $2, hz, ms * 48; bad = 1 }
    if (NR > 1 && $1 - start < step) {
      printf "title note %d starts %d samples after the one before, expected %d\n", NR, $1 - start, step; bad = 1 }
    start = $1; step = (ms + pause) * 48 }
  END { if (NR < 16) { print "only " NR " tones"; bad = 1 }; exit bad }' >&2 ||
  kel_fail "the title tune is not as written"
# Every Enter and click sounds 524 Hz for 7 ms: the refused Enter, the Enter
# on (3, 2) and the click on (4, 5). Each computer move beeps 350 Hz for
# 10 ms, like the answer to a question: two moves and three answers with
# sound on (first move, N, Y). As the trace has them:
after_tune=$(grep '^tone ' "$KEL_TRACE" | tail -n +33)
clicks=$(echo "$after_tune" | awk '$3 == 524' | grep -c .)
[ "$clicks" = 3 ] || kel_fail "$clicks click sounds asked for, expected 3"
beeps=$(echo "$after_tune" | awk '$3 == 350' | grep -c .)
[ "$beeps" = 5 ] || kel_fail "$beeps beeps asked for, expected 5"
# And as the audio thread rendered them after the tune: each exactly as long
# as asked (48 samples a millisecond) and at its pitch, in order, and nothing
# else. A tone asked for less than the fade (24 samples, 0.5 ms) after the
# one before ended (an input taken while the program's clock had not moved
# on, however soon it came) sounds on from the fade: the file shows the two
# as one stretch as long as both with what lies between, or the second a
# few samples longer.
want=$(echo "$after_tune" | awk 'NR % 2 { on = $2; hz = $3; next } { print on, hz, $2 }')
echo "$tones" | tail -n +17 | awk -v want="$want" '
  BEGIN {
    n = split(want, w, "\n")
    for (k = 1; k <= n; k++) {
      split(w[k], f, " "); on[k] = f[1]; hz[k] = f[2]; off[k] = f[3]
      len[k] = int((off[k] - on[k]) * 48 / 1000 + 0.5)
    }
    i = 1
  }
  # The tone before tone k ended less than 25 samples before it began.
  function near(k) { return k > 1 && on[k] - off[k - 1] < 521 }
  {
    l = $2; got = $3
    if (i > n) { printf "sound %d (%d samples at %s Hz) was not asked for\n", NR, l, got; bad = 1; next }
    extra = near(i) ? 11 : 0
    # Within 4 Hz of a click, 5 of a beep.
    off_hz = (hz[i] == 524) ? 4 : 5
    if (l >= len[i] && l <= len[i] + extra && got > hz[i] - off_hz && got < hz[i] + off_hz) { i++; next }
    for (j = i + 1; j <= n && near(j); j++) {
      span = int((off[j] - on[i]) * 48 / 1000 + 0.5)
      if (l >= span - 1 && l <= span + 1 + extra) { merged += j - i; i = j + 1; next }
    }
    printf "sound %d: %d samples at %s Hz, asked for %d at %d Hz\n", NR, l, got, len[i], hz[i]; bad = 1; i++
  }
  END {
    if (i <= n) { printf "%d tones asked for are not in the audio file\n", n - i + 1; bad = 1 }
    if (merged) printf "%d tones sounded on right after the one before\n", merged
    exit bad
  }' >&2 || kel_fail "the clicks and beeps in the audio file are not as asked for"

kel_log "PASS"
