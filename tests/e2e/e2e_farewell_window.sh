#!/usr/bin/env bash
# The farewell page in the window. Started with its output going to a file
# (no terminal, as from a desktop menu), the game keeps its window after a
# confirmed quit and shows the page there as an 80x25 text screen in 8x16
# glyphs: checked pixel by pixel in a few cells against the glyphs made at
# build time, the white thanks row, the light-grey rows and the address
# indent, in a window and full screen. A key, a click or closing the window
# then ends the program with code 0. With a terminal for its output (a pty
# through script(1)), or with KELMORY_TEXT_WINDOW=0, the window closes after
# the quit as before; KELMORY_TEXT_WINDOW=1 keeps it even with a terminal.
#
# Usage: e2e_farewell_window.sh <kelmory-binary> <build-dir> [case]
set -u
. "$(dirname "$0")/lib.sh"

GAME=$1
[ -x "$GAME" ] || kel_fail "no game binary at $GAME"
GLYPHS="$2/tools/generated/text_glyphs.cpp"
[ -f "$GLYPHS" ] || kel_fail "no generated glyphs at $GLYPHS"

# The text screen in the 640x480 frame: 8x16 cells from y 40 down.
TOP=40
cell_x() { echo $((8 * $1)); }
cell_y() { echo $((TOP + 16 * $1)); }

# quit_to_page: from the sound question to a confirmed quit (Esc, Y).
quit_to_page() {
  kel_to_human_turn
  kel_keys Escape
  kel_wait_pixel 5 5 "$(kel_colour 6)" 5 || kel_fail "the quit question did not come"
  kel_keys y
}

# wait_page: until the window shows the thanks row's first 'T', pixel for
# pixel, looked at again after each frame presented. One pixel is not
# enough: after a change of size the window can show a frame at the old
# scale until the resize reaches the program, and a pixel of that frame may
# happen to be white where the 'T' belongs.
wait_page() {
  kel_wait_on "$KEL_TRACE" "${1:-5}" "the window does not show the farewell page" cell_is 0 1 T W ||
    kel_fail "the window does not show the farewell page"
}

# glyph_rows CHAR INK: the glyph made at build time, 16 rows of INK and '.'.
declare -A GLYPH_ROWS=()
glyph_rows() {
  [ -n "${GLYPH_ROWS[$1$2]:-}" ] || GLYPH_ROWS[$1$2]=$(awk -v c="$1" -v ink="$2" '
    function hex(h, d) {
      d = "0123456789abcdef"; h = tolower(substr(h, 3))
      return (index(d, substr(h, 1, 1)) - 1) * 16 + index(d, substr(h, 2, 1)) - 1
    }
    $0 ~ ("// " c "$") {
      line = $0; sub(/\/\/.*/, "", line); gsub(/[{} ]/, "", line); split(line, b, ",")
      for (i = 1; i <= 16; i++) {
        v = hex(b[i]); s = ""
        for (bit = 128; bit >= 1; bit = int(bit / 2)) s = s ((int(v / bit) % 2) ? ink : ".")
        print s
      }
      exit
    }' "$GLYPHS")
  echo "${GLYPH_ROWS[$1$2]}"
}

# check_cell COLUMN ROW CHAR INK: the cell shows exactly CHAR's glyph, one
# character a logical pixel: W white, g light grey, . black, ? other.
check_cell() {
  local want got
  want=$(glyph_rows "$3" "$4")
  [ -n "$want" ] || kel_fail "no glyph for '$3' in $GLYPHS"
  got=$(kel_cells "$(cell_x "$1")" "$(cell_y "$2")" 8 16) || kel_fail "the window could not be read"
  [ "$got" = "$want" ] || kel_fail "cell $1,$2 is not '$3' in $4:
$(paste <(echo "$want") <(echo "$got"))"
  kel_log "cell $1,$2: '$3', pixel for pixel"
}

# cell_is COLUMN ROW CHAR INK: whether the cell shows CHAR's glyph now.
cell_is() { [ "$(kel_cells "$(cell_x "$1")" "$(cell_y "$2")" 8 16)" = "$(glyph_rows "$3" "$4")" ]; }

# count X Y W H COLOUR: pixels of the colour in the rectangle, now.
count() { kel_count_colour "$@" || kel_fail "the window could not be read"; }

# check_page: the page as the window shows it now (it stays still while the
# page waits for a key).
check_page() {
  local n
  check_cell 0 1 T W      # "Thank you ...", white
  check_cell 6 1 y W
  check_cell 0 4 T g      # "The board game ...", light grey
  check_cell 29 17 K g    # the first address row, after its indent
  # The thanks row is white only; the notices are light grey only.
  n=$(count 0 "$(cell_y 1)" 240 16 15)
  [ "$n" -ge 200 ] || kel_fail "the thanks row has $n white pixels"
  n=$(count 0 "$(cell_y 1)" 640 16 7)
  [ "$n" = 0 ] || kel_fail "the thanks row has $n light-grey pixels"
  n=$(count 0 "$(cell_y 4)" 640 48 7)
  [ "$n" -ge 1000 ] || kel_fail "rows 5 to 7 have $n light-grey pixels"
  n=$(count 0 "$(cell_y 4)" 640 48 15)
  [ "$n" = 0 ] || kel_fail "rows 5 to 7 have $n white pixels"
  # The address rows: 29 blank columns, then text.
  # (A rectangle reaches half a pixel past its edges: 231 stops short of column 30.)
  n=$(($(count 0 "$(cell_y 17)" 231 47 7) + $(count 0 "$(cell_y 17)" 231 47 15)))
  [ "$n" = 0 ] || kel_fail "the address indent is not blank ($n pixels of text)"
  n=$(count 232 "$(cell_y 17)" 112 48 7)
  [ "$n" -ge 300 ] || kel_fail "the address rows have $n light-grey pixels"
  # Nothing above the first row or below the last.
  n=$(($(count 0 0 640 "$TOP" 7) + $(count 0 0 640 "$TOP" 15)))
  [ "$n" = 0 ] || kel_fail "the band above the text is not blank ($n pixels of text)"
  kill -0 "$KEL_APP_PID" 2>/dev/null || kel_fail "the program ended with the page up"
}

# A key ends the page; full screen and back on the way (Alt+Enter).
case_page_until_key() {
  kel_setup_windowed
  unset KELMORY_TEXT_WINDOW
  kel_start_game "$GAME"
  quit_to_page
  wait_page
  kel_wait_output "Thank you for playing Kelmory!" || kel_fail "the page is not on standard output"
  check_page
  kel_keys alt+Return
  kel_wait_geometry 1280 1024 || kel_fail "Alt+Enter did not make the page full screen"
  wait_page
  check_page
  kel_keys alt+Return
  kel_wait_geometry 1280 960 || kel_fail "Alt+Enter did not bring the window back"
  wait_page
  kel_keys space
  kel_expect_farewell "a key on the page"
}

case_page_until_click() {
  kel_setup_windowed
  unset KELMORY_TEXT_WINDOW
  kel_start_game "$GAME"
  quit_to_page
  wait_page
  # Not kel_click: the window is gone as soon as the button goes down, so
  # the pointer ends over whatever was behind it.
  { kel_pointer 320 240 && kel_button 1 click; } || kel_fail "the click"
  kel_expect_farewell "a click on the page"
}

case_page_until_close() {
  kel_setup_windowed
  unset KELMORY_TEXT_WINDOW
  kel_start_game "$GAME"
  quit_to_page
  wait_page
  kel_close_window || kel_fail "the window did not close"
  kel_check_farewell "the page's window closed"
}

case_setting_off_closes_the_window() {
  kel_setup_windowed
  export KELMORY_TEXT_WINDOW=0
  kel_start_game "$GAME"
  quit_to_page
  kel_expect_farewell "KELMORY_TEXT_WINDOW=0"
}

# start_on_terminal: the game with its output on a pseudo-terminal of
# script(1), which copies it to the output file. script runs the command
# through $SHELL (or sh); exec makes the game that shell's own process in
# every shell, so the wrapper's child is the game whatever shell is set.
start_on_terminal() {
  export KEL_GAME_PATH=$GAME
  kel_launch script -qec 'exec "$KEL_GAME_PATH"' /dev/null
  kel_follow_child
  kel_await_game
}

# script's own exit code is the game's.
wait_terminal_exit() {
  KEL_APP_PID=$KEL_WRAPPER_PID
  kel_wait_exit "$1" || kel_fail "the game did not end ($2)"
  [ "$KEL_EXIT_CODE" = 0 ] || kel_fail "exit code $KEL_EXIT_CODE ($2)"
  grep -qF "Thank you for playing Kelmory!" "$KEL_APP_OUT" || kel_fail "no farewell page on the terminal ($2)"
  kel_log "$2: farewell page, exit code 0"
}

case_terminal_closes_the_window() {
  kel_setup_windowed
  unset KELMORY_TEXT_WINDOW
  start_on_terminal
  quit_to_page
  wait_terminal_exit 10 "on a terminal"
}

case_setting_on_keeps_the_window_with_a_terminal() {
  kel_setup_windowed
  export KELMORY_TEXT_WINDOW=1
  start_on_terminal
  quit_to_page
  wait_page
  kel_keys Return
  wait_terminal_exit 10 "KELMORY_TEXT_WINDOW=1 on a terminal"
}

kel_run_cases "$@"
