#!/usr/bin/env bash
# The game measured against the floor SDL allows: a bare SDL program
# (bench/floor_window.c, built here with the system's C compiler) that opens a
# window, presents one green frame and waits. Both run side by side on a
# private Xvfb without a window manager, with SDL's dummy audio driver.
#
#   start-up   launch to the first frame presented and to the first screen
#              (the game's green sound question), from the present traces
#              (KELMORY_TRACE), windowed (1280x960 on a 1280x1024 screen) and
#              full screen; every variant launched in turn, round after round,
#              so that the machine's load falls on all of them alike. Frames
#              the game presents before its first screen are counted.
#   memory     peak resident set (VmHWM) at the first screen, and the game's
#              peak through a whole match (/usr/bin/time -v), sound on,
#              played by keys until a side has won and the game has ended;
#   idle       run time and wake-ups of all threads while waiting at a prompt,
#              from /proc/<pid>/task/*/schedstat (nanoseconds, exact);
#   latency    an arrow key taken by the game to the changed frame presented,
#              in a 1280x960 window and full screen on a 3840x2160 Xvfb, for
#              each drawing path.
#
# The game's drawing paths: the default, and KELMORY_DRAWING=renderer (SDL's
# renderer: OpenGL where there is one; with SDL_RENDER_DRIVER=software and
# SDL_FRAMEBUFFER_ACCELERATION=0 its software renderer).
#
# Usage: bench/floor_figures.sh <kelmory-binary> [launches=9] [key-presses=30]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

GAME=${1:?usage: floor_figures.sh <kelmory-binary> [launches] [key-presses]}
LAUNCHES=${2:-9}
PRESSES=${3:-30}
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"
FLOOR="$KEL_TMP/floor_window"
# shellcheck disable=SC2046
${CC:-cc} -O2 -o "$FLOOR" "$here/floor_window.c" $(pkg-config --cflags --libs sdl2) ||
  kel_fail "the floor program did not build"

export SDL_AUDIODRIVER=dummy
unset KELMORY_WINDOWED KELMORY_DRAWING SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

now_us() { date +%s%6N; }

# median of numbers on standard input (none: "-").
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# min-max of numbers on standard input.
spread() { sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { if (NR) printf "%s-%s", a, b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "-") printf "%.2f", a / b; else print "-" }'; }

# wait_trace FILE PATTERN [SECONDS]: until a line of the trace matches.
wait_trace() {
  local until
  until=$(kel_deadline "${3:-10}")
  until grep -q "$2" "$1" 2>/dev/null; do
    kel_before "$until" || { kel_log "no '$2' in $1"; return 1; }
    sleep 0.005
  done
}

# peak resident set of a process so far, KiB.
vm_hwm() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# schedstat PID: "<run ns> <timeslices>" summed over the process's threads.
schedstat() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1; n += $3 } END { print t, n }'; }

# idle PID SECONDS: "<% of one core, 3 decimals> <wake-ups a second, 1 decimal>".
idle() {
  local a b t0 t1
  a=$(schedstat "$1")
  t0=$(now_us)
  sleep "$2"
  b=$(schedstat "$1")
  t1=$(now_us)
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" 'BEGIN {
    split(a, x, " "); split(b, y, " "); us = t1 - t0
    printf "%.3f %.1f\n", 100 * (y[1] - x[1]) / 1000 / us, (y[2] - x[2]) * 1e6 / us }'
}

# launch VARIANT: starts one variant with its trace in $KELMORY_TRACE.
launch() {
  case "$1" in
    floor-window) kel_launch "$FLOOR" window surface ;;
    floor-full) kel_launch "$FLOOR" full surface ;;
    floor-gl-window) kel_launch "$FLOOR" window renderer ;;
    game-window) kel_launch env KELMORY_WINDOWED=1 "$GAME" ;;
    game-full) kel_launch "$GAME" ;;
    renderer-window) kel_launch env KELMORY_WINDOWED=1 KELMORY_DRAWING=renderer "$GAME" ;;
    renderer-full) kel_launch env KELMORY_DRAWING=renderer "$GAME" ;;
    *) kel_fail "no variant $1" ;;
  esac
}

# ================================ start-up ==================================
kel_start_xvfb 1280x1024x24 || kel_fail "Xvfb"
VARIANTS="floor-window game-window floor-full game-full floor-gl-window renderer-window renderer-full"
for v in $VARIANTS; do : >"$KEL_TMP/$v.first"; : >"$KEL_TMP/$v.screen"; : >"$KEL_TMP/$v.before"; : >"$KEL_TMP/$v.rss"; done
for i in $(seq 1 "$LAUNCHES"); do
  for v in $VARIANTS; do
    export KELMORY_TRACE="$KEL_TMP/$v-$i.trace"
    t0=$(now_us)
    launch "$v"
    wait_trace "$KELMORY_TRACE" '^present [0-9]* 2\b' 15 || kel_fail "$v: no first screen"
    # The resident set at the first screen, once the screen has settled.
    sleep 0.3
    vm_hwm "$KEL_APP_PID" >>"$KEL_TMP/$v.rss"
    kill -TERM "$KEL_APP_PID"
    kel_wait_exit 10 || kel_fail "$v did not end"
    awk -v t0="$t0" '$1 == "present" { if (!f) { f = 1; printf "%.1f\n", ($2 - t0) / 1000 } }' \
      "$KELMORY_TRACE" >>"$KEL_TMP/$v.first"
    awk -v t0="$t0" '$1 == "present" && $3 == 2 { printf "%.1f\n", ($2 - t0) / 1000; exit }' \
      "$KELMORY_TRACE" >>"$KEL_TMP/$v.screen"
    awk '$1 == "present" && $3 == 2 { exit } $1 == "present" { n++ } END { print n + 0 }' \
      "$KELMORY_TRACE" >>"$KEL_TMP/$v.before"
  done
done
unset KELMORY_TRACE

# ================================ idle ======================================
# floor: its wait for events; game: the sound question, then (sound off) the
# human's turn, then (sound on) the instructions page after the title tune.
IDLE_S=10
kel_launch "$FLOOR" window surface
kel_find_window 15 >/dev/null || kel_fail "no floor window"
sleep 1
idle_floor=$(idle "$KEL_APP_PID" "$IDLE_S")
kill -TERM "$KEL_APP_PID"
kel_wait_exit 10

kel_start_game env KELMORY_WINDOWED=1 "$GAME"
sleep 1
idle_question=$(idle "$KEL_APP_PID" "$IDLE_S")
kel_to_human_turn
sleep 1
idle_turn=$(idle "$KEL_APP_PID" "$IDLE_S")
kill -TERM "$KEL_APP_PID"
kel_wait_exit 10

kel_start_game env KELMORY_WINDOWED=1 "$GAME"
kel_keys y
kel_wait_pixel 620 240 "$(kel_colour 1)" 25 || kel_fail "the instructions page did not come"
sleep 2
idle_sound=$(idle "$KEL_APP_PID" "$IDLE_S")
kill -TERM "$KEL_APP_PID"
kel_wait_exit 10

# ============================ memory: a whole match ==========================
# Sound on. Keys in a loop: arrows and Enter move and place, a space answers
# "press a key", n answers the play-again question (and nothing else that
# comes up: Y/N questions other than that one are not asked again in a match).
match_rss() {
  local until keys
  kel_launch env KELMORY_WINDOWED=1 "$@" /usr/bin/time -v -o "$KEL_TMP/time" "$GAME"
  # env becomes /usr/bin/time, whose child is the game.
  kel_follow_child
  kel_await_game
  kel_keys y
  kel_wait_pixel 620 240 "$(kel_colour 1)" 25 || kel_fail "the instructions page did not come"
  kel_keys space
  kel_wait_pixel 5 5 "$(kel_colour 5)" 5 || kel_fail "the first-move question did not come"
  kel_keys y
  until=$(kel_deadline 600)
  while kill -0 "$KEL_APP_PID" 2>/dev/null; do
    kel_before "$until" || kel_fail "the match did not end within 10 minutes"
    keys=""
    for _ in 1 2 3 4; do keys="$keys $(shuf -n 1 -e Up Down Left Right) Return"; done
    # shellcheck disable=SC2086
    timeout 20 xdotool key --delay 40 $keys space n >/dev/null 2>&1
  done
  KEL_APP_PID=$KEL_WRAPPER_PID
  kel_wait_exit 20 || kel_fail "time did not end"
  grep -qxF "Thank you for playing Kelmory!" "$KEL_APP_OUT" || kel_fail "the match did not end with the farewell page"
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$KEL_TMP/time"
}
match_kb=$(match_rss)
match_renderer_kb=$(match_rss KELMORY_DRAWING=renderer)

# ================================ latency ===================================
# latency VARIANT-LABEL [ENV...]: the game in its human's turn, PRESSES arrow
# keys a quarter second apart; key taken to the next present, ms.
latency() {
  local label=$1 full=$2
  shift 2
  export KELMORY_TRACE="$KEL_TMP/latency-$label.trace"
  if [ "$full" = full ]; then
    kel_launch env "$@" "$GAME"
    kel_find_window 15 >/dev/null || kel_fail "no window ($label)"
    # Without a window manager nobody makes the window cover the screen.
    read -r sw sh <<<"$(xdotool getdisplaygeometry)"
    timeout 10 xdotool windowmove "$KEL_WINDOW" 0 0 windowsize "$KEL_WINDOW" "$sw" "$sh"
    kel_wait_pixel 5 5 "$(kel_colour 2)" 10 || kel_fail "the sound question did not come ($label)"
    kel_focus || kel_fail "focus ($label)"
  else
    kel_start_game env KELMORY_WINDOWED=1 "$@" "$GAME"
  fi
  kel_to_human_turn
  : >"$KEL_TMP/sent"
  for i in $(seq 1 "$PRESSES"); do
    key=Right
    [ $((i % 2)) = 0 ] && key=Left
    now_us >>"$KEL_TMP/sent"
    timeout 10 xdotool key "$key"
    sleep 0.25
  done
  sleep 0.3
  read -r gw gh <<<"$(kel_geometry)"
  kill -TERM "$KEL_APP_PID"
  kel_wait_exit 10
  unset KELMORY_TRACE
  awk 'NR == FNR { sent[++n] = $1; next }
       { t[++m] = $2; w[m] = $1 }
       END {
         for (i = 1; i <= n; i++) {
           k = 0; p = 0
           for (j = 1; j <= m; j++) if (w[j] == "key" && t[j] >= sent[i]) { k = j; break }
           if (!k) continue
           for (j = k + 1; j <= m; j++) if (w[j] == "present") { p = j; break }
           if (p) printf "%.3f\n", (t[p] - t[k]) / 1000
         }
       }' "$KEL_TMP/sent" "$KEL_TMP/latency-$label.trace" >"$KEL_TMP/latency-$label"
  echo "$(median <"$KEL_TMP/latency-$label") $(spread <"$KEL_TMP/latency-$label") ${gw}x$gh"
}
SOFT="KELMORY_DRAWING=renderer SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0"
# shellcheck disable=SC2086
{
  lat_window=$(latency default window KELMORY_WINDOWED=1)
  lat_window_soft=$(latency soft window $SOFT)
  lat_window_gl=$(latency gl window KELMORY_DRAWING=renderer)
}
kel_stop_xvfb
kel_start_xvfb 3840x2160x24 || kel_fail "Xvfb 3840x2160"
# shellcheck disable=SC2086
{
  lat_full=$(latency default full KELMORY_DRAWING=)
  lat_full_soft=$(latency soft-full full $SOFT)
  lat_full_gl=$(latency gl-full full KELMORY_DRAWING=renderer)
}

# ================================ report ====================================
m() { median <"$KEL_TMP/$1.$2"; }
mib() { awk -v k="$1" 'BEGIN { if (k == "" || k == "-") print "-"; else printf "%.1f", k / 1024 }'; }
fw=$(m floor-window first)
ff=$(m floor-full first)
row() { # label variant floor-first
  printf "| %s | %s | %s | %s | %s | %s |\n" "$1" "$(m "$2" first)" "$(m "$2" screen)" \
    "$(ratio "$(m "$2" screen)" "$3")" "$(spread <"$KEL_TMP/$2.before")" "$(mib "$(m "$2" rss)")"
}
cat <<EOF

Kelmory against a bare SDL program ($(nproc) cores; load: $(uptime | sed 's/.*load average: //'))
Xvfb 1280x1024 without a window manager, SDL_AUDIODRIVER=dummy, $LAUNCHES launches a variant, interleaved; medians.

| Variant | first frame (ms) | first screen (ms) | first screen / floor's first frame | frames before the first screen | RSS at first screen (MiB) |
|---|---|---|---|---|---|
$(row "floor: bare SDL, window surface, window" floor-window "$fw")
$(row "the game, window" game-window "$fw")
$(row "floor: bare SDL, window surface, full screen" floor-full "$ff")
$(row "the game, full screen" game-full "$ff")
$(row "bare SDL, default renderer (OpenGL), window" floor-gl-window "$fw")
$(row "the game, KELMORY_DRAWING=renderer, window" renderer-window "$fw")
$(row "the game, KELMORY_DRAWING=renderer, full screen" renderer-full "$ff")

| Figure | Measured |
|---|---|
| peak RSS through a whole match, sound on | $(mib "$match_kb") MiB |
| the same with KELMORY_DRAWING=renderer | $(mib "$match_renderer_kb") MiB |
| idle: floor waiting for events (% of one core, wake-ups/s) | $idle_floor |
| idle: game at the sound question | $idle_question |
| idle: game in the human's turn, sound off | $idle_turn |
| idle: game at the instructions page, sound on, after the tune | $idle_sound |
| key → changed frame presented, 1280x960 window, default (median, min-max ms, window) | $lat_window |
| the same, software renderer (KELMORY_DRAWING=renderer SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0) | $lat_window_soft |
| the same, KELMORY_DRAWING=renderer (OpenGL) | $lat_window_gl |
| key → changed frame presented, 3840x2160 full screen, default | $lat_full |
| the same, software renderer | $lat_full_soft |
| the same, KELMORY_DRAWING=renderer (OpenGL) | $lat_full_gl |
EOF
