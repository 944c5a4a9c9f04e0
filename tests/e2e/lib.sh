# Shared plumbing for end-to-end tests of the real program under Xvfb:
# a private X server, the program's window, keyboard and mouse through XTEST,
# pixel checks on the window, the program's output and exit code, and the
# PCM file of SDL's disk audio driver.
#
# Source it from a test script:   . "$(dirname "$0")/lib.sh"
# Every kel_* function returns non-zero (and says why on stderr) on failure;
# kel_fail ends the test. Temporary files live in $KEL_TMP, removed at exit
# together with the X server and any program started by kel_launch.
#
# Everything done on the X server goes through one helper process per
# server, x_driver (built beside the program's tests; its commands are
# described in x_driver.cpp), which kel_start_xvfb starts: a look at the
# window, a key or a wait is then a line to it and a line back, not a
# process of its own.
#
# A script made of independent cases names them case_<name> and ends with
# kel_run_cases "$@": CTest runs each case as a test of its own (the
# script's name, a dot, the case's name), in parallel with the others. Every
# case starts its own X server, so cases share nothing but the binary (and
# what a case that sets up a fixture leaves for the cases that need it).

set -u

# The program's output goes to a file, not a terminal, which would keep its
# farewell page up in the window until a key; a test that wants that says so.
export KELMORY_TEXT_WINDOW=0

KEL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelmory-e2e.XXXXXX")
KEL_XVFB_PID=""
KEL_WM_PID=""
KEL_APP_PID=""
KEL_DRIVER_PID=""
KEL_WINDOW=""
KEL_MAIN_SHELL=$BASHPID
# The driver is built beside the program's tests: the scripts' first
# argument is the program in its build folder (some benchmarks give the
# folder itself, or a build without tests: then the test build's).
if [ -z "${KEL_DRIVER:-}" ]; then
  for KEL_DRIVER in "$(dirname -- "${1:-.}")/tests/e2e/x_driver" "${1:-.}/tests/e2e/x_driver" \
    "$(dirname -- "${BASH_SOURCE[0]}")/../../build/test/tests/e2e/x_driver"; do
    [ -x "$KEL_DRIVER" ] && break
  done
fi

# kel_nap SECONDS: sleeps without starting a process, as a read that times
# out on a pipe nobody writes to: the waits poll many times a second.
exec {KEL_NAP_FD}<> <(:)
kel_nap() { read -r -t "$1" -u "$KEL_NAP_FD" _ || true; }

# The time of day to the millisecond, from bash's own clock.
kel_log() {
  local t f=${EPOCHREALTIME#*[.,]}
  printf -v t '%(%H:%M:%S)T' -1
  echo "[e2e $t.${f:0:3}] $*" >&2
}

kel_fail() {
  kel_log "FAIL: $*"
  if [ -n "${KEL_APP_OUT:-}" ] && [ -f "$KEL_APP_OUT" ]; then
    kel_log "program output so far:"
    sed 's/^/    | /' "$KEL_APP_OUT" >&2
  fi
  if [ -n "${KEL_APP_ERR:-}" ] && [ -f "$KEL_APP_ERR" ]; then
    kel_log "program errors so far:"
    sed 's/^/    | /' "$KEL_APP_ERR" >&2
  fi
  if [ -s "$KEL_TMP/driver.log" ]; then
    kel_log "x_driver's errors:"
    sed 's/^/    | /' "$KEL_TMP/driver.log" >&2
  fi
  exit 1
}

kel_cleanup() {
  # Only the test's own shell cleans up, not a subshell that inherited the trap.
  [ "$BASHPID" = "$KEL_MAIN_SHELL" ] || return 0
  local pid
  for pid in "$KEL_APP_PID" "$KEL_DRIVER_PID" "$KEL_WM_PID" "$KEL_XVFB_PID"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  rm -rf "$KEL_TMP"
}
trap kel_cleanup EXIT

# kel_run_cases BINARY BUILD-DIR [NAME]: runs case_NAME; with no name, every
# case_* of the script in the order written, each in a run of the script of
# its own.
kel_run_cases() {
  local name
  if [ -n "${3:-}" ]; then
    declare -F "case_$3" >/dev/null || kel_fail "no case '$3' in $0"
    kel_log "case $3"
    "case_$3"
  else
    for name in $(grep -o '^case_[a-z0-9_]*()' "$0" | sed 's/^case_//; s/()$//'); do
      bash "$0" "$1" "$2" "$name" || kel_fail "case $name"
    done
  fi
  kel_log "PASS"
}

# --- time ---------------------------------------------------------------------
# Seconds since the epoch with fractions, from bash's own clock (its six
# digits of microseconds), so that a polling loop starts no process to read
# the time.
kel_now() { local t=$EPOCHREALTIME; echo "${t%[.,]*}.${t#*[.,]}"; }
# kel_before DEADLINE: true while the deadline (from kel_deadline) is ahead.
kel_before() { local t=$EPOCHREALTIME; (( ${t%[.,]*}${t#*[.,]} < $1 )); }

# kel_milli NUMBER: a decimal number in thousandths, in KEL_MILLI.
kel_milli() {
  local whole=${1%%.*} part=""
  [[ $1 =~ ^[0-9]*(\.[0-9]*)?$ && $1 =~ [0-9] ]] || kel_fail "not a number: '$1'"
  [[ $1 == *.* ]] && part=${1#*.}
  part="${part}000"
  KEL_MILLI=$((10#${whole:-0} * 1000 + 10#${part:0:3}))
}
# kel_scaled SECONDS: the milliseconds a wait of SECONDS may take, stretched
# by KEL_PATIENCE (3 unless set), in KEL_MS: the limits only bound how long a
# failing wait takes, and on a busy machine everything takes longer.
kel_scaled() {
  local seconds
  kel_milli "$1"
  seconds=$KEL_MILLI
  kel_milli "${KEL_PATIENCE:-3}"
  KEL_MS=$((seconds * KEL_MILLI / 1000))
}
# kel_deadline SECONDS: a deadline SECONDS from now (stretched as above), in
# microseconds since the epoch.
kel_deadline() {
  local t=$EPOCHREALTIME
  kel_scaled "$1"
  echo $((${t%[.,]*}${t#*[.,]} + KEL_MS * 1000))
}

# --- the X server and its helper ----------------------------------------------
# kel_drv COMMAND [ARG...]: one command to the driver (KEL_DRV_LIMIT: the
# milliseconds it may take, if more than a moment); its answer in KEL_REPLY.
# Logs the reason and returns 1 when it fails.
kel_drv() {
  local IFS=$'\t' reply
  [ -n "$KEL_DRIVER_PID" ] || { kel_log "no x_driver running (no X server)"; return 1; }
  kel_scaled 10
  local limit=$((KEL_MS + ${KEL_DRV_LIMIT:-0}))
  printf '%s\n' "$*" >&"$KEL_DRV_IN"
  if ! read -r -t "$((limit / 1000 + 1))" -u "$KEL_DRV_OUT" reply; then
    kel_log "x_driver did not answer '$1' (gone, or hung on the X server)"
    return 1
  fi
  KEL_REPLY=${reply#ok}
  KEL_REPLY=${KEL_REPLY# }
  [ "${reply%% *}" = ok ] && return 0
  kel_log "${reply#fail }"
  return 1
}

# kel_drv_wait SECONDS COMMAND [ARG...]: a command that waits, its limit (SECONDS
# stretched) as its last field.
kel_drv_wait() {
  kel_scaled "$1"
  shift
  KEL_DRV_LIMIT=$KEL_MS kel_drv "$@" "$KEL_MS"
}

kel_driver_start() {
  [ -x "$KEL_DRIVER" ] || { kel_log "no x_driver at $KEL_DRIVER (build the tests)"; return 1; }
  rm -f "$KEL_TMP/driver.in" "$KEL_TMP/driver.out"
  mkfifo "$KEL_TMP/driver.in" "$KEL_TMP/driver.out"
  # Opened for reading and writing, the command pipe never makes this shell
  # die of SIGPIPE when the driver is gone: the answer's read says so.
  exec {KEL_DRV_IN}<>"$KEL_TMP/driver.in"
  "$KEL_DRIVER" <"$KEL_TMP/driver.in" >"$KEL_TMP/driver.out" 2>>"$KEL_TMP/driver.log" {KEL_DRV_IN}>&- &
  KEL_DRIVER_PID=$!
  exec {KEL_DRV_OUT}<"$KEL_TMP/driver.out"
}

kel_driver_stop() {
  [ -n "$KEL_DRIVER_PID" ] || return 0
  printf 'quit\n' >&"$KEL_DRV_IN"
  wait "$KEL_DRIVER_PID" 2>/dev/null
  exec {KEL_DRV_IN}>&- {KEL_DRV_OUT}<&-
  KEL_DRIVER_PID=""
}

# kel_start_xvfb [WIDTHxHEIGHTxDEPTH]: a private X server on a free display,
# and its driver.
kel_start_xvfb() {
  local screen=${1:-1280x1024x24}
  local dfile="$KEL_TMP/display" until display
  : >"$dfile"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dfile" \
    >"$KEL_TMP/xvfb.log" 2>&1 &
  KEL_XVFB_PID=$!
  until=$(kel_deadline 10)
  while [ ! -s "$dfile" ]; do
    kill -0 "$KEL_XVFB_PID" 2>/dev/null || { cat "$KEL_TMP/xvfb.log" >&2; return 1; }
    kel_before "$until" || { kel_log "Xvfb did not start"; return 1; }
    kel_nap 0.02
  done
  read -r display <"$dfile"
  export DISPLAY=":$display"
  kel_log "Xvfb $KEL_XVFB_PID on $DISPLAY ($screen)"
  kel_driver_start
}

# kel_stop_xvfb: stops the X server started by kel_start_xvfb.
kel_stop_xvfb() {
  kel_driver_stop
  if [ -n "$KEL_XVFB_PID" ]; then
    kill "$KEL_XVFB_PID" 2>/dev/null
    wait "$KEL_XVFB_PID" 2>/dev/null
  fi
  KEL_XVFB_PID=""
  unset DISPLAY
}

# kel_start_wm: a window manager, which full-screen windows need. A window
# mapped before the manager has settled can stay unmapped for ever: the
# driver waits until it takes requests (see x_driver.cpp).
kel_start_wm() {
  openbox --sm-disable >"$KEL_TMP/wm.log" 2>&1 {KEL_DRV_IN}>&- {KEL_DRV_OUT}<&- &
  KEL_WM_PID=$!
  if ! kel_drv_wait 10 settle_wm; then
    kill -0 "$KEL_WM_PID" 2>/dev/null || kel_log "openbox ended: $(cat "$KEL_TMP/wm.log")"
    return 1
  fi
}

# kel_game_binary [BINARY]: BINARY, or else the release or the test build's
# program of the source tree (for the benches, which build nothing).
kel_game_binary() {
  local candidate root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  [ -n "${1:-}" ] && { echo "$1"; return; }
  for candidate in "$root/build/release/kelmory" "$root/build/test/kelmory"; do
    [ -x "$candidate" ] && { echo "$candidate"; return; }
  done
}

# --- the program --------------------------------------------------------------
# kel_launch PROGRAM [ARGS...]: starts the program with its output in
# $KEL_APP_OUT / $KEL_APP_ERR and its process id in $KEL_APP_PID. The
# environment (KELMORY_WINDOWED, SDL_AUDIODRIVER, ...) is the caller's.
# The program's trace (KELMORY_TRACE: its presented frames, keys taken and
# tone changes) goes to $KEL_TRACE: the caller's KELMORY_TRACE if set, else
# a fresh file for each launch. The driver looks at the window again
# whenever the trace grows.
KEL_LAUNCHES=0
kel_launch() {
  KEL_APP_OUT="$KEL_TMP/stdout"
  KEL_APP_ERR="$KEL_TMP/stderr"
  KEL_LAUNCHES=$((KEL_LAUNCHES + 1))
  KEL_TRACE=${KELMORY_TRACE:-$KEL_TMP/trace.$KEL_LAUNCHES}
  : >"$KEL_APP_OUT"
  [ -n "${KELMORY_TRACE:-}" ] || : >"$KEL_TRACE"
  if [ -n "$KEL_DRIVER_PID" ]; then
    kel_drv trace "$KEL_TRACE" || return 1
    KELMORY_TRACE="$KEL_TRACE" "$@" >"$KEL_APP_OUT" 2>"$KEL_APP_ERR" {KEL_DRV_IN}>&- {KEL_DRV_OUT}<&- &
  else
    KELMORY_TRACE="$KEL_TRACE" "$@" >"$KEL_APP_OUT" 2>"$KEL_APP_ERR" &
  fi
  KEL_APP_PID=$!
  kel_log "started $1 as $KEL_APP_PID"
}

# kel_wait_line GREP-FLAG PATTERN FILE SECONDS MESSAGE: waits until a line of
# FILE matches PATTERN as grep with the flag would find it (-E: an extended
# regular expression, -F: the text within a line, -xF: the whole line);
# logs MESSAGE when the time runs out.
kel_wait_line() {
  local how
  case "$1" in
    -E) how=regex ;; -F) how=has ;; -xF) how=line ;;
    *) kel_log "kel_wait_line: no flag $1"; return 1 ;;
  esac
  kel_drv_wait "$4" wait_line "$3" "$how" "$2" || { kel_log "$5"; return 1; }
}

# kel_wait_trace PATTERN [SECONDS]: waits until a line of the launched
# program's trace matches the extended regular expression PATTERN.
kel_wait_trace() { kel_wait_line -E "$1" "$KEL_TRACE" "${2:-10}" "no trace line '$1'"; }

# kel_wait_output TEXT [SECONDS]: waits until a line of the program's output
# is exactly TEXT.
kel_wait_output() { kel_wait_line -xF "$1" "$KEL_APP_OUT" "${2:-10}" "no line '$1' in the output"; }

# kel_wait_change FILE SIZE SECONDS: waits until FILE is no longer SIZE bytes.
kel_wait_change() { kel_drv_wait "$3" wait_change "$1" "$2"; }

# kel_wait_on FILE SECONDS MESSAGE COMMAND...: until COMMAND succeeds, trying
# it again each time FILE changes; logs MESSAGE when the time runs out.
kel_wait_on() {
  local file=$1 until message=$3 size
  until=$(kel_deadline "$2")
  shift 3
  for (( ; ; )); do
    size=$(stat -c %s "$file")
    "$@" && return 0
    kel_before "$until" || { kel_log "$message"; return 1; }
    kel_wait_change "$file" "$size" 1 2>/dev/null || true
  done
}

# kel_wait_exit [SECONDS]: waits for the launched program and puts its exit
# code in KEL_EXIT_CODE (call it directly, not in $(...): only this shell can
# collect the program's status).
kel_wait_exit() {
  local until
  until=$(kel_deadline "${1:-10}")
  while kill -0 "$KEL_APP_PID" 2>/dev/null; do
    kel_before "$until" || { kel_log "program still running"; return 1; }
    kel_nap 0.02
  done
  KEL_EXIT_CODE=0
  wait "$KEL_APP_PID" || KEL_EXIT_CODE=$?
  KEL_APP_PID=""
}

# kel_check_farewell LABEL: the ended game's exit code was 0 and its farewell
# page came on standard output once and whole.
kel_check_farewell() {
  [ "$KEL_EXIT_CODE" = 0 ] || kel_fail "exit code $KEL_EXIT_CODE ($1), expected 0"
  [ "$(grep -cxF "Thank you for playing Kelmory!" "$KEL_APP_OUT")" = 1 ] ||
    kel_fail "the farewell page is not there exactly once ($1)"
  grep -qF "Nowhereville 00000" "$KEL_APP_OUT" || kel_fail "the farewell page is cut short ($1)"
  kel_log "$1: farewell page, exit code 0"
}

# kel_close_window: the window manager's close (as the title bar's button)
# for the focused window, then waits for the program to end.
kel_close_window() {
  kel_focus || return 1
  kel_keys alt+F4 || return 1
  kel_wait_exit 10
}

# kel_expect_farewell LABEL: waits for the game to end, then checks as above.
kel_expect_farewell() {
  kel_wait_exit 10 || kel_fail "the game did not end ($1)"
  kel_check_farewell "$1"
}

# kel_start_game PROGRAM [ARGS...]: launches the game and waits for its window
# and the green sound question, then gives the window the focus.
kel_start_game() {
  kel_launch "$@" || kel_fail "launch"
  kel_await_game
}

# kel_await_game: waits for the launched game's window and the green sound
# question, then gives the window the focus.
kel_await_game() {
  kel_find_window 15 >/dev/null || kel_fail "no window"
  kel_wait_pixel 5 5 "$(kel_colour 2)" 10 || kel_fail "the sound question (green) did not come"
  kel_focus || kel_fail "focus"
  kel_wait_input || kel_fail "the sound question does not wait for its answer"
}

# kel_waiting_for_input: the program's trace says it has drawn and now waits
# for input (an idle line after its last present line).
kel_waiting_for_input() { awk '$1 == "present" || $1 == "idle" { last = $1 } END { exit last != "idle" }' "$KEL_TRACE"; }

# kel_wait_input [SECONDS]: until the program waits for input. A question or
# prompt throws away keys typed before it waits: one sent as soon as its
# picture shows could be lost on a busy machine.
kel_wait_input() { kel_wait_on "$KEL_TRACE" "${1:-10}" "the program did not come to wait for input" kel_waiting_for_input; }

# kel_follow_child: the launched process is a wrapper (/usr/bin/time); waits
# for its child and makes that the program in KEL_APP_PID, the wrapper's id
# going to KEL_WRAPPER_PID.
kel_follow_child() {
  local until
  KEL_WRAPPER_PID=$KEL_APP_PID
  until=$(kel_deadline 10)
  for (( ; ; )); do
    # The list of children ends without a newline: read takes it, and fails.
    KEL_APP_PID=""
    read -r KEL_APP_PID _ <"/proc/$KEL_WRAPPER_PID/task/$KEL_WRAPPER_PID/children" 2>/dev/null
    [ -n "$KEL_APP_PID" ] && return 0
    kel_before "$until" || kel_fail "the game did not start under its wrapper"
    kel_nap 0.02
  done
}

# kel_setup_windowed: a private X server with a window manager (full screen
# and the window's close button are the manager's), the game windowed, sound
# to the dummy driver.
kel_setup_windowed() {
  kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
  kel_start_wm || kel_fail "window manager"
  export SDL_AUDIODRIVER=dummy
  export KELMORY_WINDOWED=1
}

# kel_to_human_turn: from the sound question (answered no) through the
# instructions and the first-move question (answered yes) to the human's
# first turn, with the highlight on the centre.
kel_to_human_turn() {
  kel_keys n || kel_fail "keys"
  kel_wait_pixel 620 240 "$(kel_colour 1)" 10 || kel_fail "the instructions page did not come"
  kel_instructions_to_turn
}

# kel_instructions_to_turn: from the instructions page through the first-move
# question (answered yes) to the human's first turn, highlight on the centre.
kel_instructions_to_turn() {
  kel_wait_input || kel_fail "the instructions page does not wait for a key"
  kel_keys space || kel_fail "keys"
  kel_wait_pixel 5 5 "$(kel_colour 5)" 5 || kel_fail "the first-move question did not come"
  kel_wait_input || kel_fail "the first-move question does not wait for its answer"
  kel_keys y || kel_fail "keys"
  kel_wait_pixel 5 5 "$(kel_colour 0)" 5 || kel_fail "the game screen did not come"
  # The highlight on the centre: the board is drawn and the turn has begun.
  kel_wait_pixel 310 233 "$(kel_colour 15)" 5 || kel_fail "the highlight is not on the centre"
}

# kel_cpu_share PID SECONDS: the share of one core that process PID uses
# over SECONDS (user and system time of all its threads), in %. A
# measurement over a stretch of time, for the benchmarks.
kel_cpu_share() {
  local c0 c1 t0 t1
  c0=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  t0=$(kel_now)
  sleep "$2"
  c1=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  t1=$(kel_now)
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.2f", 100 * (c1 - c0) / hz / (t1 - t0) }'
}

# --- the window -----------------------------------------------------------------
# kel_find_window [SECONDS]: the launched program's visible window. SDL may
# replace its first window when its renderer starts; the first frame
# presented (in the trace) comes from the final one, which must then be the
# process's only window and the same at two looks. Sets KEL_WINDOW and
# prints it.
kel_find_window() {
  kel_wait_trace '^present ' "${1:-10}" || return 1
  kel_drv_wait "${1:-10}" find "$KEL_APP_PID" || return 1
  KEL_WINDOW=$KEL_REPLY
  echo "$KEL_WINDOW"
}

# kel_focus [WINDOW]: gives the window the keyboard focus and checks it, so
# that keys go through XTEST with their modifiers.
kel_focus() { kel_drv_wait 5 focus "${1:-$KEL_WINDOW}"; }

# kel_keys KEY...: key presses to the focused window (Return, Escape, Up, y,
# shift+y, alt+F4).
kel_keys() { kel_drv keys "$@"; }

# kel_geometry [WINDOW]: prints "WIDTH HEIGHT" of the window.
kel_geometry() { kel_drv geometry "${1:-$KEL_WINDOW}" && echo "$KEL_REPLY"; }

# kel_wait_geometry WIDTH HEIGHT [SECONDS]: until the window is that large.
kel_wait_geometry() { kel_drv_wait "${3:-5}" wait_geometry "$KEL_WINDOW" "$1" "$2"; }

# kel_pointer X Y: the pointer over logical pixel X Y of the window, no button.
kel_pointer() { kel_drv pointer "$KEL_WINDOW" "$1" "$2"; }

# kel_button BUTTON down|up|click: a mouse button where the pointer is.
kel_button() { kel_drv button "$1" "$2"; }

# kel_click X Y [BUTTON]: moves to logical pixel X Y and clicks, then checks
# that the pointer is over the window (the click went to it).
kel_click() {
  kel_pointer "$1" "$2" && kel_button "${3:-1}" click && kel_drv over "$KEL_WINDOW"
}

# kel_logical_pixel X Y: the colour of logical pixel X Y on the screen now.
kel_logical_pixel() { kel_drv pixel "$KEL_WINDOW" "$1" "$2" && echo "$KEL_REPLY"; }

# kel_wait_pixel X Y "R G B" [SECONDS]: until logical pixel X Y shows the
# colour, looked at again after each frame the program presents.
kel_wait_pixel() {
  local rgb
  read -r -a rgb <<<"$3"
  kel_drv_wait "${4:-5}" wait_pixel "$KEL_WINDOW" "$1" "$2" "${rgb[@]}"
}

# kel_count_colour X Y W H COLOUR: window pixels of a palette colour in a
# logical rectangle of the window, now.
kel_count_colour() {
  local rgb
  read -r -a rgb <<<"$(kel_colour "$5")"
  kel_drv count "$KEL_WINDOW" "$1" "$2" "$3" "$4" "${rgb[@]}" && echo "$KEL_REPLY"
}

# kel_wait_colour X Y W H COLOUR MIN [SECONDS]: until at least MIN such pixels
# show (MIN 0: until none does), looked at again after each new frame.
kel_wait_colour() {
  local rgb
  read -r -a rgb <<<"$(kel_colour "$5")"
  kel_drv_wait "${7:-5}" wait_count "$KEL_WINDOW" "$1" "$2" "$3" "$4" "${rgb[@]}" "$6"
}

# kel_cells X Y W H: the logical rectangle now, a character a pixel (W white,
# g light grey, . black, ? other), a line a row.
kel_cells() { kel_drv cells "$KEL_WINDOW" "$1" "$2" "$3" "$4" && echo "${KEL_REPLY//\//$'\n'}"; }

# The 16 palette colours as the window shows them, "R G B".
kel_colour() {
  case "$1" in
    0) echo "0 0 0" ;; 1) echo "0 0 170" ;; 2) echo "0 170 0" ;; 3) echo "0 170 170" ;;
    4) echo "170 0 0" ;; 5) echo "170 0 170" ;; 6) echo "170 85 0" ;; 7) echo "170 170 170" ;;
    8) echo "85 85 85" ;; 9) echo "85 85 255" ;; 10) echo "85 255 85" ;; 11) echo "85 255 255" ;;
    12) echo "255 85 85" ;; 13) echo "255 85 255" ;; 14) echo "255 255 85" ;; 15) echo "255 255 255" ;;
  esac
}

# --- sound ----------------------------------------------------------------------
# kel_pcm_tones FILE [RATE] [THRESHOLD]: the tones in a mono signed 16-bit
# PCM file (SDL's disk audio driver): one line per stretch where the wave
# stands above THRESHOLD, "START_SAMPLE LENGTH_SAMPLES HZ" (HZ from the rising
# edges within the stretch, 0 when too short to tell).
kel_pcm_tones() {
  local n line
  kel_drv tones "$1" "${2:-48000}" "${3:-3000}" || return 1
  n=$KEL_REPLY
  while ((n-- > 0)); do
    read -r -u "$KEL_DRV_OUT" line
    echo "$line"
  done
}

# kel_wait_tones FILE COUNT [SECONDS]: until COUNT tones (as above) have begun.
kel_wait_tones() { kel_drv_wait "${3:-5}" wait_tones "$1" 48000 3000 "$2"; }
