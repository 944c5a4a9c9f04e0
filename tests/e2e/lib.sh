# Shared plumbing for end-to-end tests of the real program under Xvfb:
# a private X server, the program's window, keyboard and mouse through XTEST,
# screenshots with pixel checks, the program's output and exit code, and the
# PCM file of SDL's disk audio driver.
#
# Source it from a test script:   . "$(dirname "$0")/lib.sh"
# Every kel_* function returns non-zero (and says why on stderr) on failure;
# kel_fail ends the test. Temporary files live in $KEL_TMP, removed at exit
# together with the X server and any program started by kel_launch.
#
# A script made of independent cases names them case_<name> and ends with
# kel_run_cases "$@": CTest runs each case as a test of its own (the
# script's name, a dot, the case's name), in parallel with the others. Every
# case starts its own X server, so cases share nothing but the binary.

set -u

# The program's output goes to a file, not a terminal, which would keep its
# farewell page up in the window until a key; a test that wants that says so.
export KELMORY_TEXT_WINDOW=0

KEL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelmory-e2e.XXXXXX")
KEL_XVFB_PID=""
KEL_WM_PID=""
KEL_APP_PID=""
KEL_WINDOW=""
KEL_MAIN_SHELL=$BASHPID
# The window's pixels are read by screen_probe, built beside the program's
# tests (the scripts' first argument is the program in its build folder);
# without it, from screenshots.
KEL_PROBE="$(dirname -- "${1:-.}")/tests/e2e/screen_probe"
[ -x "$KEL_PROBE" ] || KEL_PROBE=""

# kel_nap SECONDS: sleeps without starting a process, as a read that times
# out on a pipe nobody writes to: the waits poll many times a second.
exec {KEL_NAP_FD}<> <(:)
kel_nap() { read -r -t "$1" -u "$KEL_NAP_FD" _ || true; }

kel_log() { echo "[e2e $(date +%H:%M:%S.%N | cut -c1-12)] $*" >&2; }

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
  exit 1
}

kel_cleanup() {
  # Only the test's own shell cleans up, not a subshell that inherited the trap.
  [ "$BASHPID" = "$KEL_MAIN_SHELL" ] || return 0
  local pid
  for pid in "$KEL_APP_PID" "$KEL_WM_PID" "$KEL_XVFB_PID"; do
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

# Seconds since the epoch with fractions, from bash's own clock (its six
# digits of microseconds), so that a polling loop starts no process to read
# the time.
kel_now() { local t=$EPOCHREALTIME; echo "${t%[.,]*}.${t#*[.,]}"; }
# kel_before DEADLINE: true while the deadline (from kel_deadline) is ahead.
kel_before() { local t=$EPOCHREALTIME; (( ${t%[.,]*}${t#*[.,]} < $1 )); }
# A deadline SECONDS from now, in microseconds since the epoch, stretched by
# KEL_PATIENCE (3 unless set): the deadlines only bound how long a failing
# wait takes, and on a busy machine everything takes longer.
kel_deadline() {
  local t=$EPOCHREALTIME
  awk -v a="${t%[.,]*}${t#*[.,]}" -v s="$1" -v f="${KEL_PATIENCE:-3}" 'BEGIN { printf "%.0f", a + s * f * 1e6 }'
}

# kel_start_xvfb [WIDTHxHEIGHTxDEPTH]: a private X server on a free display.
kel_start_xvfb() {
  local screen=${1:-1280x1024x24}
  local dfile="$KEL_TMP/display"
  : >"$dfile"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dfile" \
    >"$KEL_TMP/xvfb.log" 2>&1 &
  KEL_XVFB_PID=$!
  local until
  until=$(kel_deadline 10)
  while [ ! -s "$dfile" ]; do
    kill -0 "$KEL_XVFB_PID" 2>/dev/null || { cat "$KEL_TMP/xvfb.log" >&2; return 1; }
    kel_before "$until" || { kel_log "Xvfb did not start"; return 1; }
    kel_nap 0.05
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$dfile")"
  kel_log "Xvfb $KEL_XVFB_PID on $DISPLAY ($screen)"
}

# kel_stop_xvfb: stops the X server started by kel_start_xvfb.
kel_stop_xvfb() {
  if [ -n "$KEL_XVFB_PID" ]; then
    kill "$KEL_XVFB_PID" 2>/dev/null
    wait "$KEL_XVFB_PID" 2>/dev/null
  fi
  KEL_XVFB_PID=""
  unset DISPLAY
}

# kel_start_wm: a window manager, which full-screen windows need.
# A window mapped before the window manager has settled stays unmanaged (no
# full-screen, no Alt+F4): wait for the manager's own window, then a moment.
kel_start_wm() {
  openbox --sm-disable >"$KEL_TMP/wm.log" 2>&1 &
  KEL_WM_PID=$!
  local until
  until=$(kel_deadline 10)
  until [ -n "$(timeout 5 xdotool search --classname openbox 2>/dev/null)" ]; do
    kill -0 "$KEL_WM_PID" 2>/dev/null || { kel_log "openbox did not start"; return 1; }
    kel_before "$until" || { kel_log "openbox did not come up"; return 1; }
    kel_nap 0.05
  done
  sleep 0.5
}

# kel_launch PROGRAM [ARGS...]: starts the program with its output in
# $KEL_APP_OUT / $KEL_APP_ERR and its process id in $KEL_APP_PID. The
# environment (KELMORY_WINDOWED, SDL_AUDIODRIVER, ...) is the caller's.
# The program's trace (KELMORY_TRACE: its presented frames, keys taken and
# tone changes) goes to $KEL_TRACE: the caller's KELMORY_TRACE if set, else
# a fresh file for each launch.
KEL_LAUNCHES=0
kel_launch() {
  KEL_APP_OUT="$KEL_TMP/stdout"
  KEL_APP_ERR="$KEL_TMP/stderr"
  KEL_LAUNCHES=$((KEL_LAUNCHES + 1))
  KEL_TRACE=${KELMORY_TRACE:-$KEL_TMP/trace.$KEL_LAUNCHES}
  : >"$KEL_APP_OUT"
  [ -n "${KELMORY_TRACE:-}" ] || : >"$KEL_TRACE"
  KELMORY_TRACE="$KEL_TRACE" "$@" >"$KEL_APP_OUT" 2>"$KEL_APP_ERR" &
  KEL_APP_PID=$!
  kel_log "started $1 as $KEL_APP_PID"
}

# kel_wait_trace PATTERN [SECONDS]: waits until a line of the launched
# program's trace matches the extended regular expression PATTERN.
kel_wait_trace() { kel_wait_line -E "$1" "$KEL_TRACE" "${2:-10}" "no trace line '$1'"; }

# kel_wait_for SECONDS MESSAGE COMMAND...: polls until COMMAND succeeds;
# logs MESSAGE and fails when the time runs out.
kel_wait_for() {
  local until message=$2
  until=$(kel_deadline "$1")
  shift 2
  until "$@"; do
    kel_before "$until" || { kel_log "$message"; return 1; }
    kel_nap 0.02
  done
}

# kel_wait_line GREP-FLAG PATTERN FILE SECONDS MESSAGE: polls until grep with
# the flag finds PATTERN in FILE; logs MESSAGE when the time runs out.
kel_wait_line() { kel_wait_for "$4" "$5" grep -q "$1" -- "$2" "$3"; }

# kel_wait_exit [SECONDS]: waits for the launched program and puts its exit
# code in KEL_EXIT_CODE (call it directly, not in $(...): only this shell can
# collect the program's status).
kel_wait_exit() {
  local until
  until=$(kel_deadline "${1:-10}")
  while kill -0 "$KEL_APP_PID" 2>/dev/null; do
    kel_before "$until" || { kel_log "program still running"; return 1; }
    kel_nap 0.05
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

# kel_close_window: the window manager's close (as the title bar's button),
# then waits for the program to end. A window the manager has only just
# taken on may miss the first press: ask again, up to three times.
kel_close_window() {
  local i
  for i in 1 2 3; do
    kel_keys alt+F4
    kel_wait_exit 3 2>/dev/null && return 0
    kel_log "the window did not close on try $i"
    kel_focus || true
  done
  return 1
}

# kel_expect_farewell LABEL: waits for the game to end, then checks as above.
kel_expect_farewell() {
  kel_wait_exit 10 || kel_fail "the game did not end ($1)"
  kel_check_farewell "$1"
}

# kel_start_game PROGRAM [ARGS...]: launches the game and waits for its window
# and the green sound question, then gives the window the focus.
kel_start_game() {
  kel_launch "$@"
  kel_await_game
}

# kel_await_game: waits for the launched game's window and the green sound
# question, then gives the window the focus.
kel_await_game() {
  kel_find_window 15 >/dev/null || kel_fail "no window"
  kel_wait_pixel 5 5 "$(kel_colour 2)" 10 || kel_fail "the sound question (green) did not come"
  kel_focus || kel_fail "focus"
}

# kel_follow_child: the launched process is a wrapper (/usr/bin/time); waits
# for its child and makes that the program in KEL_APP_PID, the wrapper's id
# going to KEL_WRAPPER_PID.
kel_follow_child() {
  local until
  KEL_WRAPPER_PID=$KEL_APP_PID
  until=$(kel_deadline 10)
  while KEL_APP_PID=$(pgrep -P "$KEL_WRAPPER_PID" | head -n 1); [ -z "$KEL_APP_PID" ]; do
    kel_before "$until" || kel_fail "the game did not start under its wrapper"
    kel_nap 0.05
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
  kel_keys n
  kel_wait_pixel 620 240 "$(kel_colour 1)" 10 || kel_fail "the instructions page did not come"
  kel_instructions_to_turn
}

# kel_instructions_to_turn: from the instructions page through the first-move
# question (answered yes) to the human's first turn, highlight on the centre.
kel_instructions_to_turn() {
  kel_keys space
  kel_wait_pixel 5 5 "$(kel_colour 5)" 5 || kel_fail "the first-move question did not come"
  kel_keys y
  kel_wait_pixel 5 5 "$(kel_colour 0)" 5 || kel_fail "the game screen did not come"
  # The highlight on the centre: the board is drawn and the turn has begun.
  kel_wait_pixel 310 233 "$(kel_colour 15)" 5 || kel_fail "the highlight is not on the centre"
}

# kel_cpu_share PID SECONDS: the share of one core that process PID uses
# over SECONDS (user and system time of all its threads), in %.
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

# kel_wait_output TEXT [SECONDS]: waits until a line of the program's output
# is exactly TEXT.
kel_wait_output() { kel_wait_line -xF "$1" "$KEL_APP_OUT" "${2:-10}" "no line '$1' in the output"; }

# kel_find_window [SECONDS]: the launched program's visible window. SDL may
# replace its first window when its renderer starts; the first frame
# presented (in the trace) comes from the final one, which must then also
# read the same twice. Sets KEL_WINDOW and prints it.
kel_find_window() {
  local until last="" same=0 id
  kel_wait_trace '^present ' "${1:-10}" || return 1
  until=$(kel_deadline "${1:-10}")
  while kel_before "$until"; do
    id=$(timeout 10 xdotool search --onlyvisible --pid "$KEL_APP_PID" 2>/dev/null | tail -n 1)
    if [ -n "$id" ] && [ "$id" = "$last" ]; then
      same=$((same + 1))
      if [ "$same" -ge 1 ]; then
        KEL_WINDOW=$id
        echo "$id"
        return 0
      fi
    else
      same=0
      last=$id
    fi
    kel_nap 0.05
  done
  kel_log "no stable window for process $KEL_APP_PID"
  return 1
}

# kel_focus [WINDOW]: gives the window the keyboard focus and checks it, so
# that keys go through XTEST with their modifiers.
kel_focus() {
  local w=${1:-$KEL_WINDOW} i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1 ||
      timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1
    [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$w" ] && return 0
    kel_nap 0.1
  done
  kel_log "window $w does not take the focus"
  return 1
}

# kel_keys KEY...: key presses (xdotool names: Return, Escape, Up, y, shift+y).
kel_keys() { timeout 20 xdotool key --delay 30 "$@"; }

# kel_geometry [WINDOW]: prints "WIDTH HEIGHT" of the window.
kel_geometry() {
  timeout 10 xdotool getwindowgeometry --shell "${1:-$KEL_WINDOW}" |
    awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }'
}

# kel_to_window X Y [WINDOW]: the window pixel that shows logical pixel X Y
# (640x480 scaled to fit, aspect kept, centred).
kel_to_window() {
  local size
  size=$(kel_geometry "${3:-$KEL_WINDOW}")
  echo "$size" | awk -v x="$1" -v y="$2" '{
    w = $1; h = $2; s = w / 640; if (h / 480 < s) s = h / 480
    ox = (w - 640 * s) / 2; oy = (h - 480 * s) / 2
    printf "%d %d\n", ox + (x + 0.5) * s, oy + (y + 0.5) * s }'
}

# kel_click X Y [BUTTON]: moves to logical pixel X Y and clicks, in one call
# (a move to where the pointer already is would never finish with --sync),
# then checks that the pointer is over the window.
kel_click() {
  local p where
  p=$(kel_to_window "$1" "$2")
  # shellcheck disable=SC2086
  timeout 10 xdotool mousemove --window "$KEL_WINDOW" $p click "${3:-1}" || return 1
  where=$(timeout 5 xdotool getmouselocation --shell | awk -F= '/^WINDOW/ { print $2 }')
  [ "$where" = "$KEL_WINDOW" ] || { kel_log "the pointer ended over window $where"; return 1; }
}

# kel_screenshot FILE [WINDOW]: the window as drawn, as PNG.
kel_screenshot() { timeout 10 import -silent -window "${2:-$KEL_WINDOW}" "$1"; }

# kel_pixel FILE X Y: the colour of window pixel X Y in a screenshot, "R G B".
kel_pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- |
    awk 'NR == 2 && match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/) {
      hex = toupper(substr($0, RSTART + 1, 6)); digits = "0123456789ABCDEF"
      for (i = 0; i < 3; i++)
        c[i] = (index(digits, substr(hex, 2 * i + 1, 1)) - 1) * 16 + index(digits, substr(hex, 2 * i + 2, 1)) - 1
      print c[0], c[1], c[2] }'
}

# kel_logical_pixel X Y: the colour of logical pixel X Y on the screen now.
kel_logical_pixel() {
  if [ -n "$KEL_PROBE" ]; then
    timeout 10 "$KEL_PROBE" "$KEL_WINDOW" pixel "$1" "$2"
    return
  fi
  local p shot="$KEL_TMP/pixel.png"
  p=$(kel_to_window "$1" "$2")
  kel_screenshot "$shot" || return 1
  # shellcheck disable=SC2086
  kel_pixel "$shot" $p
}

# kel_presents: how many frames the launched program has presented (its
# trace), or nothing when it has no trace.
kel_presents() {
  [ -n "${KEL_TRACE:-}" ] && [ -f "$KEL_TRACE" ] || return 0
  grep -c '^present ' "$KEL_TRACE"
}

# kel_next_frame COUNT DEADLINE: waits, up to the deadline, until the program
# has presented more than COUNT frames (from kel_presents before the last
# look at the screen): the window's picture changes only when it presents,
# so one screenshot per new frame sees every change. A look once a second
# all the same, for a picture that changed without a present (a display
# that had not yet shown the one counted).
kel_next_frame() {
  [ -n "$1" ] || { kel_nap 0.05; return 0; }
  local t=$EPOCHREALTIME again
  again=$((${t%[.,]*}${t#*[.,]} + 1000000))
  while kel_before "$2" && kel_before "$again"; do
    [ "$(kel_presents)" -gt "$1" ] && return 0
    kel_nap 0.02
  done
}

# kel_wait_pixel X Y "R G B" [SECONDS]: looks at the screen until logical
# pixel X Y shows the colour, again after each frame the program presents.
kel_wait_pixel() {
  local until seen="" shown
  until=$(kel_deadline "${4:-5}")
  while kel_before "$until"; do
    shown=$(kel_presents)
    seen=$(kel_logical_pixel "$1" "$2")
    [ "$seen" = "$3" ] && return 0
    kel_next_frame "$shown" "$until"
  done
  kel_log "pixel $1,$2 is '$seen', not '$3'"
  return 1
}

# kel_count_colour X Y W H COLOUR: pixels of a palette colour in a logical
# rectangle of the window, now.
kel_count_colour() {
  if [ -n "$KEL_PROBE" ]; then
    # shellcheck disable=SC2046
    timeout 10 "$KEL_PROBE" "$KEL_WINDOW" count "$1" "$2" "$3" "$4" $(kel_colour "$5")
    return
  fi
  local shot="$KEL_TMP/count.png"
  kel_screenshot "$shot" || return 1
  kel_count_colour_in "$shot" "$@"
}

# kel_count_colour_in SHOT X Y W H COLOUR: the same in a screenshot of the
# window taken before (several counts from one picture).
kel_count_colour_in() {
  local a b x0 y0 x1 y1 hex
  a=$(kel_to_window "$2" "$3")
  b=$(kel_to_window $(($2 + $4)) $(($3 + $5)))
  read -r x0 y0 <<<"$a"
  read -r x1 y1 <<<"$b"
  # shellcheck disable=SC2046
  hex=$(printf '#%02X%02X%02X' $(kel_colour "$6"))
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -depth 8 -format %c histogram:info:- |
    awk -v hex="$hex" 'index($0, hex) { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

# kel_wait_colour X Y W H COLOUR MIN [SECONDS]: until at least MIN such pixels
# show (MIN 0: until none does), looking again after each new frame.
kel_wait_colour() {
  local until n="" shown
  until=$(kel_deadline "${7:-5}")
  while kel_before "$until"; do
    shown=$(kel_presents)
    n=$(kel_count_colour "$1" "$2" "$3" "$4" "$5")
    if [ "$6" = 0 ]; then [ "$n" = 0 ] && return 0; elif [ "$n" -ge "$6" ]; then return 0; fi
    kel_next_frame "$shown" "$until"
  done
  kel_log "colour $5 in $1,$2 ${3}x$4: $n pixels"
  return 1
}

# The 16 palette colours as screenshots show them, "R G B".
kel_colour() {
  case "$1" in
    0) echo "0 0 0" ;; 1) echo "0 0 170" ;; 2) echo "0 170 0" ;; 3) echo "0 170 170" ;;
    4) echo "170 0 0" ;; 5) echo "170 0 170" ;; 6) echo "170 85 0" ;; 7) echo "170 170 170" ;;
    8) echo "85 85 85" ;; 9) echo "85 85 255" ;; 10) echo "85 255 85" ;; 11) echo "85 255 255" ;;
    12) echo "255 85 85" ;; 13) echo "255 85 255" ;; 14) echo "255 255 85" ;; 15) echo "255 255 255" ;;
  esac
}

# kel_pcm_tones FILE [RATE] [THRESHOLD]: the tones in a mono signed 16-bit
# PCM file (SDL's disk audio driver): one line per stretch where the wave
# stands above THRESHOLD, "START_SAMPLE LENGTH_SAMPLES HZ" (HZ from the rising
# edges within the stretch, 0 when too short to tell).
kel_pcm_tones() {
  local rate=${2:-48000} threshold=${3:-3000}
  od -An -v -t d2 -w2 "$1" | awk -v rate="$rate" -v t="$threshold" '
    function flush() {
      if (!in_tone) return
      hz = (rises > 1) ? rate * (rises - 1) / (last_rise - first_rise) : 0
      printf "%d %d %.1f\n", start, n - start, hz
      in_tone = 0
    }
    {
      s = $1 + 0
      loud = (s > t || s < -t)
      if (loud && !in_tone) { in_tone = 1; start = n; rises = 0 }
      if (!loud && in_tone) flush()
      if (in_tone && prev < 0 && s > 0) {
        if (rises == 0) first_rise = n
        last_rise = n
        rises++
      }
      prev = s
      n++
    }
    END { flush() }'
}
