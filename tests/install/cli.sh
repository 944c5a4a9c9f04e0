#!/usr/bin/env bash
# --help, -h and --version on the real binary with no display and no audio
# driver asked for: each must answer on standard output and exit 0. Were the
# display opened, the program would say it has none and exit 1.
#   cli.sh <kelmory> <version>
set -uo pipefail
bin=$1 version=$2
fail=0
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER "$bin" "$@"; }
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
# Runs with the one argument; sets out to what it printed and checks that it
# exited 0 with nothing on standard error.
answer() {
  local rc err
  out=$(run "$1" 2>"$errfile"); rc=$?
  err=$(cat "$errfile")
  [ $rc -eq 0 ] || { echo "FAIL: $1 exited $rc"; fail=1; }
  [ -z "$err" ] || { echo "FAIL: $1 wrote to standard error: $err"; fail=1; }
}

for arg in --help -h; do
  answer "$arg"
  for want in 'Usage: kelmory [--record FILE] [EASY]' 'kelmory --play FILE' EASY --version \
              KELMORY_WINDOWED KELMORY_NO_MOUSE KELMORY_TEXT_WINDOW KELMORY_TRACE Esc F11 'left button'; do
    grep -qF -- "$want" <<<"$out" || { echo "FAIL: $arg output lacks '$want'"; fail=1; }
  done
  [ "$(wc -l <<<"$out")" -le 40 ] || { echo "FAIL: $arg usage is longer than 40 lines"; fail=1; }
done

answer --version
[ "$out" = "kelmory $version" ] || { echo "FAIL: --version printed '$out', not 'kelmory $version'"; fail=1; }

# Without an informational argument the same environment has no display: the
# program must still start the usual way and refuse (exit 1), which shows
# that the answers above came before any backend started.
run </dev/null >/dev/null 2>&1; rc=$?
[ $rc -eq 1 ] || { echo "FAIL: without a display the game exited $rc, not 1"; fail=1; }
run EASY --help </dev/null >/dev/null 2>&1; rc=$?
[ $rc -eq 1 ] || { echo "FAIL: --help as a second argument was answered (exit $rc)"; fail=1; }

[ $fail -eq 0 ] && echo "PASS: --help, -h, --version"
exit $fail
