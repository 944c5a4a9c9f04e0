#!/usr/bin/env bash
# --record and --play on the real binary, with no display to open. A demo
# file that cannot be used (not a journal, of another version, cut short,
# damaged, missing) and a command line that names none must each give one
# line on standard error and exit 2 before anything opens: were the display
# opened, the program would say it has none and exit 1 instead. A demo that
# is fine goes on to start the game (and, without a display, exits 1). So
# do a file holding a shared match's link, or just its fragment, and one
# whose link is damaged.
#   demo_files.sh <kelmory>
set -uo pipefail
bin=$1
fail=0
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER "$bin" "$@" </dev/null; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A whole journal: the run recorded ends at once, without a display.
run --record "$dir/good.kel" EASY >/dev/null 2>&1; rc=$?
[ $rc -eq 1 ] || { echo "FAIL: --record without a display exited $rc, not 1"; fail=1; }
[ -s "$dir/good.kel" ] || { echo "FAIL: --record wrote no file"; exit 1; }
size=$(stat -c %s "$dir/good.kel")

# Copies the good journal with the byte at `at` changed (its lowest bit).
changed() {
  local at=$1 out=$2 byte
  cp "$dir/good.kel" "$out"
  byte=$(od -An -tu1 -j "$at" -N1 "$dir/good.kel" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$out" bs=1 seek="$at" conv=notrunc status=none
}
changed 12 "$dir/foreign.kel"              # in the build id
changed 20 "$dir/damaged.kel"              # in the seed, under the checksum
head -c $((size - 5)) "$dir/good.kel" >"$dir/short.kel"
printf 'not a demo\n' >"$dir/text.kel"
# A match's link as a page shares it (tests/game/match_link_test.cpp has
# the same text), its fragment alone, and damaged.
match=1YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8W
printf 'https://example.org/kelmory/#%s\n' "$match" >"$dir/link.txt"
printf '%s' "$match" >"$dir/fragment.txt"
printf 'https://example.org/kelmory/#%s\n' "${match/KsE/KsF}" >"$dir/damaged-link.txt"
printf '%s\n' "${match%????}" >"$dir/short-link.txt"

# Runs the command line; it must exit 2 with exactly one line on standard
# error that contains `want`, and nothing on standard output.
refused() {
  local want=$1 out err rc
  shift
  out=$(run "$@" 2>"$dir/err"); rc=$?
  err=$(cat "$dir/err")
  [ $rc -eq 2 ] || { echo "FAIL: $* exited $rc, not 2 ($err)"; fail=1; }
  [ -z "$out" ] || { echo "FAIL: $* printed on standard output: $out"; fail=1; }
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "FAIL: $* wrote more than one line: $err"; fail=1; }
  grep -qF -- "$want" <<<"$err" || { echo "FAIL: $* said '$err', not '$want'"; fail=1; }
  [[ $err == kelmory:* ]] || { echo "FAIL: $* said '$err', not from kelmory"; fail=1; }
}

refused "$dir/damaged.kel: damaged" --play "$dir/damaged.kel"
refused "$dir/foreign.kel: recorded by another version of Kelmory" --play "$dir/foreign.kel"
refused "$dir/short.kel: cut short" --play "$dir/short.kel"
refused "$dir/text.kel: not a Kelmory journal" --play "$dir/text.kel"
refused "$dir/missing.kel: cannot read" --play "$dir/missing.kel"
refused "$dir/damaged-link.txt: a match link that cannot be played: it is damaged" --play "$dir/damaged-link.txt"
refused "$dir/short-link.txt: a match link that cannot be played: it is cut short" --play "$dir/short-link.txt"
refused "--play needs the name of a demo file" --play
refused "--play takes no other argument" --play "$dir/good.kel" EASY
refused "--record needs the name of the file to write" --record
refused "$dir: cannot write" --record "$dir"

# The good journal is taken: the game starts (and finds no display).
run --play "$dir/good.kel" >"$dir/out" 2>&1; rc=$?
[ $rc -eq 1 ] || { echo "FAIL: --play of a good demo exited $rc, not 1: $(cat "$dir/out")"; fail=1; }
grep -q 'Graphics hardware not detected' "$dir/out" || { echo "FAIL: --play did not start the game: $(cat "$dir/out")"; fail=1; }
for file in link.txt fragment.txt; do
  run --play "$dir/$file" >"$dir/out" 2>&1; rc=$?
  [ $rc -eq 1 ] || { echo "FAIL: --play of a good $file exited $rc, not 1: $(cat "$dir/out")"; fail=1; }
  grep -q 'Graphics hardware not detected' "$dir/out" || { echo "FAIL: --play $file did not start the game: $(cat "$dir/out")"; fail=1; }
done

[ $fail -eq 0 ] && echo "PASS: --record and --play with demo files and match links good and bad"
exit $fail
