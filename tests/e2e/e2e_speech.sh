#!/usr/bin/env bash
# Speech on the real program (--speak) under a private Xvfb, with a stand-in
# for the speech daemon (fake_speechd) on a Unix socket: a run recorded with
# --speak and no daemon to be found says so in one line on standard error
# and plays on to its farewell; the demo it leaves, played again with
# --play alone, speaks: the daemon is told that run's texts, in order (those
# of the table tests/data/easy_match_texts.txt up to the refused first move,
# then the quit question and the farewell).
#
# Usage: e2e_speech.sh <kelmory-binary> <build-dir>
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"
FAKE="$2/tests/e2e/fake_speechd"
[ -x "$FAKE" ] || kel_fail "no stand-in speech daemon at $FAKE"
TABLE="$(dirname "$0")/../data/easy_match_texts.txt"

kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
export SDL_AUDIODRIVER=dummy
export KELMORY_WINDOWED=1
DEMO="$KEL_TMP/speech.demo"

# --- recorded with speech, no daemon there ------------------------------------
export SPEECHD_ADDRESS="unix_socket:$KEL_TMP/nobody-listens"
kel_start_game "$GAME" --speak --record "$DEMO" EASY
kel_wait_line -F "kelmory: no speech" "$KEL_APP_ERR" 10 "no line about the missing speech daemon" ||
  kel_fail "no speech daemon, no line"
kel_to_human_turn
# Enter on the centre, refused (the first move may not take it); Esc, typed
# on, asks to quit once the refusal's message is gone.
kel_keys Return Escape || kel_fail "keys"
kel_wait_pixel 5 5 "$(kel_colour 6)" 10 || kel_fail "the quit question (brown) did not come"
kel_wait_input || kel_fail "the quit question does not wait for its answer"
kel_keys y || kel_fail "keys"
kel_expect_farewell "recorded with --speak, no daemon"
[ "$(wc -l <"$KEL_APP_ERR")" = 1 ] || kel_fail "standard error is not one line: $(cat "$KEL_APP_ERR")"
kel_log "no daemon: one line, the game played to its farewell"

# --- played again, a daemon listening -------------------------------------------
SOCKET="$KEL_TMP/speechd.socket"
SPOKEN="$KEL_TMP/spoken"
"$FAKE" "$SOCKET" "$SPOKEN" 2>"$KEL_TMP/fake.err" &
FAKE_PID=$!
until=$(kel_deadline 10)
until [ -S "$SOCKET" ]; do
  kel_before "$until" || kel_fail "the stand-in daemon did not start: $(cat "$KEL_TMP/fake.err")"
  kel_nap 0.02
done
export SPEECHD_ADDRESS="unix_socket:$SOCKET"
kel_launch "$GAME" --play "$DEMO" || kel_fail "launch"
kel_wait_exit 60 || kel_fail "the demo did not end by itself"
kel_check_farewell "played again"
[ ! -s "$KEL_APP_ERR" ] || kel_fail "the demo played said: $(cat "$KEL_APP_ERR")"

# What the run showed, as the table has it.
expected="$KEL_TMP/expected"
{
  sed -n 's/^\(polite\|refusal\): //p' "$TABLE" | sed -n '1,/^You are not allowed to move there\.$/p'
  echo "Do you really want to quit (Y/N)?"
  sed -n 's/^\(polite\|refusal\): //p' "$TABLE" | tail -n 1
} >"$expected"
want=$(wc -l <"$expected")
[ "$want" = 10 ] || kel_fail "the table gives $want texts, not 10"
kel_wait_on "$SPOKEN" 10 "the daemon was told $(wc -l <"$SPOKEN") texts of $want" \
  eval '[ "$(wc -l <"$SPOKEN")" -ge "$want" ]' || kel_fail "texts missing"
diff -u "$expected" "$SPOKEN" >&2 || kel_fail "the daemon was not told the run's texts in order"
kill "$FAKE_PID"
wait "$FAKE_PID" 2>/dev/null
kel_log "played again: the daemon was told the run's $want texts, in order"
kel_log "PASS"
