#!/bin/sh
# The real program's --review on a demo file written by this build: exit
# code 0, a result line for every battle the game ended and a total for
# each of the two matches, rows in their columns; its faults exit with 2
# and one line. Nothing opens: no display is needed.
#
# Usage: review_demo_file.sh <record_demo> <kelmory> <work-dir>
set -u
RECORD=$1
GAME=$2
DIR=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$DIR" || fail "cannot make $DIR"
DEMO="$DIR/whole.kdemo"
battles=$("$RECORD" "$DEMO") || fail "the demo could not be recorded"

out=$("$GAME" --review "$DEMO") || fail "--review exited with $?"
results=$(printf '%s\n' "$out" | grep -c '^  Result: you [0-9]*, computer [0-9]* ([-+][0-9]*); points given away: [0-9]*$')
[ "$results" = "$battles" ] || fail "$results result lines for $battles battles"
printf '%s\n' "$out" | grep -q '^Match 1: points scored: you [0-9]*, computer [0-9]*; points given away: [0-9]* in [0-9]* battles$' ||
  fail "no total for match 1"
printf '%s\n' "$out" | grep -q '^Match 2: points scored: ' || fail "no total for match 2"
# Every move row is as wide as its header.
header=$(printf '%s\n' "$out" | grep -m1 '^  move  square')
[ -n "$header" ] || fail "no move rows"
printf '%s\n' "$out" | grep '^ *[0-9]* *[1-5],[1-5] ' | while IFS= read -r row; do
  [ ${#row} -eq ${#header} ] || { echo "FAIL: row not aligned: '$row'" >&2; exit 1; }
done || exit 1

err=$("$GAME" --review 2>&1 >/dev/null)
code=$?
[ "$code" -eq 2 ] || fail "--review without a file exited with $code"
[ "$err" = "kelmory: --review needs the name of a demo file (kelmory --help tells more)" ] || fail "said: $err"
printf 'not a demo' >"$DIR/garbage.kdemo"
"$GAME" --review "$DIR/garbage.kdemo" >/dev/null 2>&1
code=$?
[ "$code" -eq 2 ] || fail "--review of a file that is no demo exited with $code"
"$GAME" --help | grep -q -- '--review FILE' || fail "--help does not tell of --review"
echo "review of a demo file: $battles battles"
