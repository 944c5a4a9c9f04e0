#!/usr/bin/env bash
# Makes the demo-file decoder's seed corpus (tests/fuzz/corpus/journal) anew
# from real recorded demos: a whole run of two matches recorded by the test
# build's record_demo, and every journal it saved on the way (a run cut off
# after each input), each behind the harness's steering byte (checks put
# right; reviewed, or played at once as a page resumes), then a short
# fuzzing from them, all minimised with libFuzzer's -merge=1.
#
# Usage: scripts/fuzz_seeds.sh [RECORD_DEMO] [FUZZ_JOURNAL]
#   (defaults: build/test/tests/record_demo, build/fuzz/tests/fuzz/fuzz_journal)
set -euo pipefail
cd "$(dirname "$0")/.."
record=${1:-build/test/tests/record_demo}
fuzz=${2:-build/fuzz/tests/fuzz/fuzz_journal}
corpus=tests/fuzz/corpus/journal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/demos" "$work/grown" "$corpus"

"$record" "$work/whole.kdemo" >/dev/null
# The journals a run leaves when cut off: the bytes before its trailer grow
# by whole polls; a cut after any of them with a trailer put right by the
# harness is such a journal (and many a cut is not).
size=$(stat -c %s "$work/whole.kdemo")
for steer in 03 07; do
  for cut in 40 200 800 1600 $((size - 17)); do
    { printf "\\x$steer"; head -c "$cut" "$work/whole.kdemo"; tail -c 17 "$work/whole.kdemo"; } \
      >"$work/demos/cut-$cut-$steer"
  done
  { printf "\\x$steer"; cat "$work/whole.kdemo"; } >"$work/demos/whole-$steer"
done
# A little fuzzing from the demos, for seeds that reach further.
"$fuzz" -seed=1 -runs=3000 "$work/grown" "$work/demos" >"$work/grow.log" 2>&1
rm -f "$corpus"/*
"$fuzz" -merge=1 "$corpus" "$work/demos" "$work/grown" >"$work/merge.log" 2>&1
echo "$(ls "$corpus" | wc -l) seeds, $(du -sk "$corpus" | cut -f1) KiB in $corpus"
