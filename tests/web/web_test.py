#!/usr/bin/python3
"""Browser tests of the web edition in Debian's headless Chromium.

The cases come in parts, each a story in a browser of its own (make test runs
the parts side by side):

- play: one session as a user plays it, each step a case: the address's
  ?easy, the page's frame and keys, the sound question answered by key, the
  title tune taken from the audio graph and exact to the sample, the
  instructions, a tap as Yes, a refused move, moves by key and by click, the
  right button and a touch long press as No, Esc with N and Y, the farewell
  text.
- resume: a whole match at ?easy kept in the page's storage, its battles'
  moves typed ahead: a tied first battle; the tab closed and opened again at
  a battle's prompt and at the final screen; the click that ends a prompt
  held into the next battle, where it places nothing until a new click; the
  farewell throwing the kept game away. Then a match with sound, the tab
  left at its final screen after the tune and opened again there, the tune
  neither shown nor heard again. And the site's speaker playing what it was
  sent before its first render, whose clock may be stale.
- kept: the kept game's other cases: the tab closed at the instructions
  with no input after the sound question, opened again there with the
  title tune neither shown nor heard again; the tab closed and opened again
  after the sound question, with sound on (its tones exact after a click
  starts it) and in a battle; "New game"; kept games damaged, of another
  version and cut short.
- grid: the board for screen readers, read from the accessibility tree: a
  key typed at once after the page opens reaches the game; the canvas not
  in the tree; a whole match at ?easy played an arrow at a time, the grid's
  25 names and its focus checked against the canvas after every arrow and
  every move; the grid gone with the farewell.
- told: a whole match at ?easy by keys, its texts in the page's live
  regions those of the table the headless scenario test plays (told_test.py).
- site: the site as a web app (site_test.py): installable, played offline,
  waiting without timers.
- site-update: a new build taking over, and the site's files.
- review: the page's Review of the resume part's match: offered only once
  the match is decided, its tables word for word the desktop's
  kelmory --review of the run the page kept (KELMORY_DESKTOP, else the
  release build's program beside the site's folder), a board with a text
  of its own for each move; opening and closing it hand the game no input;
  the same review in the tab closed and opened again.
- share: a page opened with a damaged match link says so and starts afresh;
  there a match played to its end is shared, and its link, opened in a
  fresh profile on a copy of the site of another build id, plays it again
  to the same final screen, pixel for pixel.
- pad: a whole match at ?easy by a gamepad alone (a scripted
  navigator.getGamepads in place of a pad), from the sound question to the
  farewell, each battle's moves worked ahead at once, the quit question
  asked with Start and turned down; the page polls no pad before one
  connects.

Prints one line a case and "N passed, N failed"; the exit status is 1 when a
case failed.

Usage: web_test.py <site-folder> [PART]   (every part without PART)
       web_test.py --list-parts           (the parts, the longest-running first)
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_test  # noqa: E402
import told_test  # noqa: E402
from kelmory_browser import (Browser, Keys, Server, Story, arrows, tones, count, square_x,  # noqa: E402
                             square_y, square_edge_x, BLACK, BLUE, GREEN, RED, MAGENTA, BROWN,
                             DARK_GREY, LIGHT_RED, WHITE, PALETTE, CYAN)
from play_match import legal_moves  # noqa: E402

BOTTOM_LINE = (100, 445, 440, 34)  # where messages appear
BOARD = (180, 80, 300, 300)
RESULT_LINE = (100, 403, 440, 20)  # a battle's result

# A battle against the easy computer goes the same way every time: it always
# takes the first of its best squares. The two battles of the resume part's
# match (the human moves first), each as the human's squares, in order, and
# the computer's: a tie, then the computer wins by 8 points and takes the
# match, 7 to 0.
TIE_LINE = ([(3, 2), (4, 4), (1, 4), (1, 2), (4, 2), (5, 5)],
            [(2, 1), (5, 3), (2, 3), (3, 5), (5, 1), (2, 5)])
# Its first square placed by a click (release_then_click_places).
BATTLE_2 = ([(4, 4), (5, 4), (2, 5), (3, 5), (4, 5), (5, 5)],
            [(3, 3), (5, 2), (1, 4), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (1, 2), (2, 2), (3, 2), (4, 2),
             (1, 3), (2, 3)])

# The bottom line holds a prompt (a message would not wait for input).
AT_PROMPT = f"{count(*BOTTOM_LINE, GREEN)} >= 100"
# The final screen's prompt, "Press a key to continue.", is narrower than
# the next battle's, whose left end lies further out.
AT_FINAL_PROMPT = f"{AT_PROMPT} && {count(100, 445, 90, 34, GREEN)} === 0"


TITLE_TUNE = [(330, 525, 75), (330, 525, 75), (370, 525, 75), (312, 787, 75), (330, 262, 37),
              (370, 525, 75), (416, 525, 75), (416, 525, 75), (440, 525, 75), (416, 787, 75),
              (370, 262, 37), (330, 525, 75), (370, 525, 75), (330, 525, 75), (312, 525, 75),
              (330, 1575, 150)]
CLICK = (524, 7)
BEEP = (350, 10)


class Session(Story):
    def __init__(self, browser, server):
        super().__init__()
        self.b = browser
        self.server = server

    def answer_pixels(self, colour):
        """Pixels of a question's text colour in its answer box."""
        return self.b.count_colour(280, 250, 80, 60, colour)

    def wait_answer(self, colour, before):
        """Until the answer is written in its box, in the question's text colour."""
        self.b.wait(f"{count(280, 250, 80, 60, colour)} > {before + 50}", 2, "the answer Yes")

    def quit_question(self):
        n = self.b.idle_count()
        self.b.keys(Keys.ESCAPE)
        self.b.wait_colour(5, 5, BROWN, 3, "the quit question after Esc")
        self.b.wait_idle_after(n, 3)

    def back_to_game(self, how):
        self.b.wait_colour(5, 5, BLACK, 3, f"the game screen after {how}")
        self.b.wait_colour(square_x(3), square_y(2), BLUE, 3, f"the pieces after {how}")
        self.b.wait_colour(square_x(4), square_y(5), BLUE, 3, f"the pieces after {how}")
        self.check(self.b.count_colour(*BOARD, RED) == self.red, f"the computer's pieces changed after {how}")

    def computer_replies(self, red_before):
        self.b.wait(f"{count(*BOARD, RED)} >= {red_before + 500}", 5, "the computer's reply")
        # Its flash is over, and the human's turn has begun, once the program
        # waits for input again and again. Idle once is not enough: the
        # computer's move itself looks for typed-ahead keys, and a test's
        # look (which runs only while the program sleeps) may land there; a
        # click then would come before the turn and not count.
        self.settle("the human's turn after the reply", idles=3)
        return self.b.count_colour(*BOARD, RED)

    def settle(self, what, timeout=20, idles=6):
        """Until the program waits for input: it has idled again and again
        with nothing else between, no new frame shown (a timed wait does not
        idle; a single look for input idles once)."""
        self.b.wait(f"kelmoryProbe.idle && kelmoryProbe.idleRun >= {idles}", timeout, what)

    def squares(self):
        """The board as shown: 'h' (blue), 'c' (red) or '.' at each (col, row), in one look."""
        spots = [[col, row, square_x(col), square_y(row)] for row in range(1, 6) for col in range(1, 6)]
        found = self.b.js("return arguments[0].map(([col, row, x, y]) => [col, row, kelmoryProbe.rgbAt(x, y)])", spots)
        owner = {PALETTE[BLUE]: "h", PALETTE[RED]: "c"}
        return {(col, row): owner.get(rgb, ".") for col, row, rgb in found}

    def check_battle(self, line, what):
        """The board holds the pieces of `line` (the human's squares and the computer's), no others."""
        want = {(col, row): "." for col in range(1, 6) for row in range(1, 6)}
        want.update({square: "h" for square in line[0]})
        want.update({square: "c" for square in line[1]})
        got = self.squares()
        self.check(got == want, f"not the planned {what}: " +
                   ", ".join(f"{sq} {got[sq]} for {want[sq]}" for sq in sorted(want) if got[sq] != want[sq]))

    # --- the cases, in the order a user meets them --------------------------------
    def case_easy_address(self):
        """?easy in any letter case shows the easy level's banner, and the page is titled."""
        self.b.driver.get(self.server.url("?eAsY"))
        self.b.js("window.kelmoryTest = {keys: [], menus: []};"
                  "window.addEventListener('keydown', e => kelmoryTest.keys.push([e.key, e.defaultPrevented]));"
                  "window.addEventListener('contextmenu', e => kelmoryTest.menus.push(e.defaultPrevented));")
        self.check(self.b.driver.title == "Kelmory", f"page title {self.b.driver.title!r}")
        # Shown for 750 ms: looked for in the frames the page presented, so
        # that a slow look at the canvas on a busy machine cannot miss it.
        self.b.wait(f"kelmoryProbe.firstFrames.some(f => (f[{PALETTE[LIGHT_RED]}] || 0) > 300)",
                    3, "the Easy Level banner")

    def case_sound_question_by_key(self):
        """The sound question comes, and Y typed on the keyboard answers it."""
        self.b.wait_colour(5, 5, GREEN, 3, "the sound question")
        self.b.wait_idle_after(0, 3)
        # A first visit also fetches the whole site once more, for the
        # browser's offline copy: the tune is taken once that is done, as a
        # user reading the question would meet it.
        self.b.wait_worker_active()
        self.b.js("kelmoryProbe.record()")
        before = self.answer_pixels(14)
        self.b.keys("y")
        self.wait_answer(14, before)
        self.b.wait_colour(319, 100, RED, 5, "the title after the answer")
        self.check(self.b.js("return kelmoryProbe.audio !== null && kelmoryProbe.audio.context.state === 'running'"),
                   "the audio context did not start with the key")

    def case_frame_fills_window(self):
        """The frame fills the window with its shape kept, crisp, centred on black."""
        bars = set()
        for width, height in ((1280, 960), (1000, 500), (500, 900)):
            self.b.driver.set_window_size(width, height)
            # The largest that fits, unless that leaves no bar for the page's
            # "New game" control: then strips above and below are kept for it.
            r = self.b.wait_until("""() => {
                const r = document.getElementById('screen').getBoundingClientRect();
                const b = document.getElementById('new-game').getBoundingClientRect();
                const w = innerWidth, h = innerHeight, bw = b.width + 8, bh = b.height + 8;
                let s = Math.min(w / 640, h / 480);
                if (w - 640 * s < 2 * bw && h - 480 * s < 2 * bh) s = Math.min(w / 640, (h - 2 * bh) / 480);
                const fits = Math.abs(r.width - 640 * s) <= 1;
                return fits ? [r.left, r.top, r.width, r.height, w, h] : null;
              }""", 2, "the frame refitted")
            left, top, w, h, vw, vh = r
            self.check(abs(w / h - 4 / 3) < 0.01, f"frame {w}x{h} is not 4:3")
            self.check(abs(left - (vw - w) / 2) <= 1 and abs(top - (vh - h) / 2) <= 1, f"frame not centred: {r}")
            bars.add("sides" if left > 1 else "top and bottom" if top > 1 else "none")
        # A wide window has bars at the sides, a tall one above and below.
        self.check({"sides", "top and bottom"} <= bars, f"bars seen: {bars}")
        style = self.b.js("const s = getComputedStyle(document.getElementById('screen'));"
                          "return [s.imageRendering, getComputedStyle(document.body).backgroundColor];")
        self.check(style[0] == "pixelated", f"image-rendering {style[0]}")
        self.check(style[1] == "rgb(0, 0, 0)", f"page background {style[1]}")

    def case_title_tune_exact(self):
        """The title tune, taken from the audio graph, is exact to the sample."""
        self.b.wait_colour(620, 240, BLUE, 20, "the instructions after the tune")
        # The program runs ahead of what is heard while sound plays (up to a
        # quarter of a second): the last note may still be sounding.
        rec = self.b.wait(lambda: (lambda r: r if r and len(tones(r)) >= 16 else None)(
            self.b.js("return kelmoryProbe.recording")), 5, "the whole tune recorded")
        self.rate = rec["sampleRate"]
        found = tones(rec)[:16]
        self.check(len(found) == 16, f"{len(found)} notes recorded")
        per_ms = self.rate / 1000
        for i, ((start, samples, hz), (want_hz, ms, pause)) in enumerate(zip(found, TITLE_TUNE)):
            self.check(abs(hz - want_hz) <= 2, f"note {i + 1}: {hz:.1f} Hz, expected {want_hz}")
            self.check(samples == ms * per_ms, f"note {i + 1}: {samples} samples, expected {ms * per_ms:.0f}")
            if i > 0:
                step = start - found[i - 1][0]
                want = (TITLE_TUNE[i - 1][1] + TITLE_TUNE[i - 1][2]) * per_ms
                # A page held up for longer than the sound queued ahead (a
                # quarter of a second) delays what follows: no earlier.
                self.check(step >= want, f"note {i + 1} starts {step} samples after the one before, expected {want:.0f}")

    def case_audio_suspended_in_silence(self):
        """The audio context is suspended after about a second of silence."""
        self.b.wait("kelmoryProbe.audio.context.state === 'suspended'", 3, "the audio context suspended")

    def case_instructions(self):
        """The instructions page, and a key leads on to the first-move question."""
        self.check(self.b.count_colour(0, 0, 640, 480, BLUE) > 50000, "no instructions page")
        n = self.b.idle_count()
        self.b.wait_idle_after(n - 1, 3)
        self.b.keys(" ")
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")

    def case_tap_is_yes(self):
        """A touch tap is a left click: it answers Yes to the first-move question."""
        n = self.b.idle_count()
        self.b.wait_idle_after(n - 1, 3)
        before = self.answer_pixels(11)
        self.b.tap(320, 300)
        self.wait_answer(11, before)
        self.check(self.b.js("return kelmoryProbe.longPresses") == 0, "the tap was taken for a long press")
        self.b.wait_colour(5, 5, BLACK, 5, "the game screen")
        self.b.wait_colour(square_edge_x(3), square_y(3), WHITE, 5, "the highlighted centre square")
        self.b.wait_colour(square_x(3), square_y(3), DARK_GREY, 5, "the empty centre square")

    def case_keys_do_not_scroll(self):
        """Arrow and page keys are the game's: the page never scrolls."""
        self.b.js("kelmoryTest.keys = []")
        self.b.keys(Keys.ARROW_DOWN, Keys.ARROW_UP, Keys.PAGE_DOWN, Keys.PAGE_UP)
        seen = self.b.wait("kelmoryTest.keys.length >= 4 ? kelmoryTest.keys : null", 2, "the key events")
        self.check(all(prevented for _, prevented in seen), f"not stopped: {seen}")
        self.check(self.b.js("return window.scrollY === 0 && window.scrollX === 0"), "the page scrolled")

    def case_refused_move(self):
        """Enter on the centre on the battle's first move is refused with a message."""
        self.check(self.b.count_colour(*BOTTOM_LINE, GREEN) == 0, "green on the bottom line before any message")
        self.b.wait_colour(square_edge_x(3), square_y(3), WHITE, 3, "the cursor on the centre")
        self.b.keys(Keys.ENTER)
        self.b.wait(f"{count(*BOTTOM_LINE, GREEN)} >= 100", 3, "the refusal message")
        self.b.wait(f"{count(*BOTTOM_LINE, GREEN)} === 0", 5, "the refusal message's end")
        self.check(self.b.colour_at(square_x(3), square_y(3)) == DARK_GREY, "the refused centre was taken")

    def case_move_by_key(self):
        """Up and Enter place a piece on (3, 2); the computer replies."""
        self.b.keys(Keys.ARROW_UP, Keys.ENTER)
        self.b.wait_colour(square_x(3), square_y(2), BLUE, 3, "the piece on (3, 2)")
        self.red = self.computer_replies(0)

    def case_move_by_click(self):
        """A left click on (4, 5) places a piece there; the computer replies."""
        self.place_by_click(4, 5)

    def case_click_after_silence(self):
        """A click seconds after the last sound (the page's audio stopped meanwhile) sounds a lead after the audio starts again, not seconds later."""
        self.b.wait("kelmoryProbe.audio.context.state === 'suspended'", 3, "the audio stopped in the silence")
        time.sleep(4)  # the program's clock runs on; the audio's stands still
        before = len(tones(self.b.js("return kelmoryProbe.recording"), True))
        col, row = legal_moves(self.squares(), False)[0]
        self.place_by_click(col, row)
        found = self.b.wait(lambda: (lambda t: t if len(t) >= before + 2 else None)(
            tones(self.b.js("return kelmoryProbe.recording"))), 5, "the click and the beep recorded")
        # The recording runs only while the audio does: from the last tone's
        # end to the click, a second of silence before the audio stopped,
        # then the lead after it started again.
        gap = found[before][0] - (found[before - 1][0] + found[before - 1][1])
        self.check(self.clicks_and_beeps(found[before:before + 2]) == ["click", "beep"],
                   f"not a click and a beep: {found[before:]}")
        self.check(gap < 1.5 * self.rate, f"{gap / self.rate:.2f} s of silence before the click")

    def case_right_button_is_no(self):
        """The right button answers No to the quit question, and opens no menu."""
        self.quit_question()
        self.b.js("kelmoryTest.menus = []")
        self.b.click(320, 300, "right")
        self.back_to_game("the right button")
        menus = self.b.js("return kelmoryTest.menus")
        self.check(menus and all(menus), f"the browser's menu was not stopped: {menus}")

    def case_touch_long_press_is_no(self):
        """A touch held for half a second answers No to the quit question."""
        self.quit_question()
        self.b.touch_down(320, 300)
        try:
            self.b.wait("kelmoryProbe.longPresses === 1", 3, "the long press")
            self.b.wait_colour(5, 5, BLACK, 3, "the game screen while the finger is down")
        finally:
            self.b.touch_up()
        self.back_to_game("a long press")

    def case_esc_n(self):
        """Esc and N: the game goes on as it was."""
        self.quit_question()
        self.b.keys("n")
        self.back_to_game("N")

    def case_full_screen(self):
        """Alt+Enter toggles full screen, and again leaves it."""
        self.b.key_chord(Keys.ALT, Keys.ENTER)
        self.b.wait("document.fullscreenElement !== null", 3, "full screen")
        self.b.key_chord(Keys.ALT, Keys.ENTER)
        self.b.wait("document.fullscreenElement === null", 3, "the end of full screen")
        self.check(self.b.js("return kelmoryProbe.fullScreenRequests") == 2, "not two toggles")

    def case_clicks_and_beeps_exact(self):
        """Every Enter and click sounds 7 ms, every answer and computer move beeps 10 ms, to the sample."""
        # The recorder hands its samples over in batches: until all are in.
        after = self.b.wait(lambda: (lambda t: t if len(t) >= 11 else None)(
            tones(self.b.js("return kelmoryProbe.recording"))[16:]), 5, "the recorded clicks and beeps")
        names = self.clicks_and_beeps(after)
        per_ms = self.rate / 1000
        # The refused Enter, the Enter on (3, 2), the click on (4, 5) and the
        # one after the silence; the first-move answer, three computer moves
        # and three answers No.
        self.check(names.count("click") == 4,
                   f"{names.count('click')} clicks of {CLICK[1] * per_ms:.0f} samples: {after}")
        self.check(names.count("beep") == 7,
                   f"{names.count('beep')} beeps of {BEEP[1] * per_ms:.0f} samples: {after}")
        self.check(len(after) == 11, f"other sounds: {after}")

    def clicks_and_beeps(self, found):
        """Each of the tones `found` named "click" or "beep" when it is one
        (CLICK, BEEP), its length exact to the sample; others as found."""
        per_ms = self.rate / 1000

        def sounds(t, hz_ms): return abs(t[2] - hz_ms[0]) <= 3 and t[1] == hz_ms[1] * per_ms
        return ["click" if sounds(t, CLICK) else "beep" if sounds(t, BEEP) else t for t in found]

    def highlight_by_pointer(self, col, row, what):
        """Moves the pointer over a square, a pixel this way and that, until
        the highlight follows it there: the human's turn polls the mouse."""
        step = [0]

        def follows():
            step[0] += 1
            self.b.pointer_move(square_x(col) + step[0] % 3 * 4, square_y(row))
            return self.b.colour_at(square_edge_x(col), square_y(row)) == WHITE
        self.b.wait(follows, 5, what)

    def place_by_click(self, col, row, red_before=None):
        """A click on a square places a blue piece there, and the computer
        replies; `self.red` is then the board's red pixels (`red_before`:
        those before the reply, when not `self.red`)."""
        self.click_square(col, row)
        self.b.wait_colour(square_x(col), square_y(row), BLUE, 3, f"the piece on ({col}, {row})")
        self.red = self.computer_replies(self.red if red_before is None else red_before)

    def click_square(self, col, row):
        """Clicks a square as a player does: the pointer is brought over it
        until the highlight follows, then the button goes down and up. A
        highlight that follows the pointer shows that the human's turn has
        begun and looks at the mouse with no button down; a click sent
        blind could come before that first look, and the turn drops a
        button already down at its first look as held from before."""
        if self.b.colour_at(square_edge_x(col), square_y(row)) == WHITE:
            # Highlighted already (perhaps from before the turn): the
            # highlight must be seen to move to prove the turn is looking.
            other = col % 5 + 1
            self.highlight_by_pointer(other, row, f"the highlight following the pointer to ({other}, {row})")
        self.highlight_by_pointer(col, row, f"the highlight following the pointer to ({col}, {row})")
        self.b.click(square_x(col), square_y(row))

    def case_esc_y_farewell(self):
        """Esc and Y end the program: the farewell page as text in its colours, the canvas gone."""
        self.quit_question()
        self.b.keys("y")
        self.b.wait("kelmoryProbe.ended", 5, "the program's end")
        page = self.b.js("""
            const box = document.getElementById('console');
            return {canvas: document.getElementById('screen') !== null,
                    visible: getComputedStyle(box).display !== 'none',
                    text: box.textContent, code: kelmoryProbe.exitCode,
                    spans: Array.from(box.children).map(s => [s.textContent, getComputedStyle(s).color])};""")
        self.check(not page["canvas"], "the canvas is still there")
        self.check(page["visible"], "the farewell page is not shown")
        self.check(page["code"] == 0, f"exit code {page['code']}")
        text = page["text"]
        self.check("\x1b" not in text and "\a" not in text, "escape codes in the text")
        lines = text.split("\n")
        self.check(lines[1] == "Thank you for playing Kelmory!", f"second line {lines[1]!r}")
        self.check("I welcome your input about this program.  Send mail to:" in lines, "the page is incomplete")
        colours = {t: c for t, c in page["spans"] if t.strip()}
        self.check(colours.get("Thank you for playing Kelmory!") == "rgb(255, 255, 255)",
                   f"the thanks in {colours.get('Thank you for playing Kelmory!')}")
        others = {c for t, c in colours.items() if not t.startswith("Thank you")}
        self.check(others == {"rgb(170, 170, 170)"}, f"the other rows in {others}")

    CASES = ("easy_address", "sound_question_by_key", "frame_fills_window",
             "title_tune_exact", "audio_suspended_in_silence", "instructions", "tap_is_yes",
             "keys_do_not_scroll", "refused_move", "move_by_key", "move_by_click", "click_after_silence",
             "right_button_is_no", "touch_long_press_is_no", "esc_n", "full_screen",
             "clicks_and_beeps_exact", "esc_y_farewell")

    def run(self):
        super().run(self.CASES)


class ResumeSession(Session):
    """A game in progress kept in the page's storage: a tab closed where the
    program waits for input (at a battle's prompt, at the final screen) and
    opened again shows the very same canvas and plays on; the farewell
    throws the kept game away. The match is played at ?easy, each battle's
    moves typed ahead at once (see TIE_LINE); on the way, the click that
    ends the battle's prompt held into the next battle."""

    KEPT = "kelmory.run"
    LEFT_ASIDE = "Kelmory: the game kept in this page was not resumed"

    def __init__(self, browser, server):
        super().__init__(browser, server)
        self.address = server.url("?easy")
        self.resting = None  # where last_input_here last put the pointer
        self.intact = None   # a kept game to spoil (KeptGameSession)

    def kept(self):
        return self.b.js("return localStorage.getItem(arguments[0])", self.KEPT)

    def wait_started(self, what):
        """Until the page has started its program and it waits for input."""
        self.b.wait("window.kelmoryProbe && kelmoryProbe.idle && kelmoryProbe.idleCount > 0", 10, what)

    def left_aside_lines(self):
        return [line for line in self.b.console_lines() if self.LEFT_ASIDE in line]

    def quarter_colours(self):
        """The canvas's top-left 320x240 as the probe counts a frame's
        (firstFrames): pixels of each colour, by 0xRRGGBB as text."""
        return self.b.js("""
            const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
            const counts = {};
            for (let i = 0; i < d.length; i += 4) {
              const rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
              counts[rgb] = (counts[rgb] || 0) + 1;
            }
            return counts;""")

    def key_on_silent(self, colour, question):
        """With sound on, in a page opened again: a key starts the sound and
        brings `question` (its corner `colour`), and no tone is heard. The
        speaker is tapped from its start, which the key makes: a tune made
        again after the page was opened would sound on then."""
        self.check(self.b.js("return kelmoryProbe.audio === null"), "sound started without a key or click")
        self.b.start_recording()
        self.b.keys(" ")
        self.b.wait_colour(5, 5, colour, 5, question)
        self.settle(f"{question} waiting")
        rec = self.b.wait(lambda: self.b.recording(), 5, "the speaker tapped")
        found = tones(rec, include_sounding=True)
        self.check(found == [], f"tones heard after the page was opened again: {found}")

    def reopened_here(self, where, go_on):
        """Closes the tab where the program now waits for input, opens the
        page again, checks that the kept game resumed shows the very same
        canvas, pixel for pixel, as the first frame it shows (nothing that
        came after the last input is shown again on the way), and goes on
        there by `go_on`."""
        self.settle(f"the program waiting {where}")
        before = self.b.canvas_png()
        quarter = self.quarter_colours()
        self.check(self.kept() is not None, "nothing kept in the page's storage")
        self.b.console_lines()
        self.b.reopen(self.address)
        resumed = self.b.wait("KelmoryJournal.resumedRun", 10, "the kept game resumed")
        self.settle(f"the resumed game waiting {where}")
        shown = self.b.js("return [kelmoryProbe.firstFrameMs, kelmoryProbe.firstFrames[0]]")
        print(f"     resumed {resumed['bytes']} bytes, {resumed['polls']} polls in {resumed['ms']:.1f} ms; "
              f"first frame {shown[0]:.0f} ms after the page was opened", flush=True)
        self.check(self.b.canvas_png() == before, f"the canvas differs from the one the tab was closed on {where}")
        self.check(shown[1] == quarter, f"the first frame shown is not the one the tab was closed on {where}")
        self.check(not self.left_aside_lines(), "a console line about leaving the kept game aside")
        go_on()

    def last_input_here(self):
        """Moves the pointer, an input that changes nothing where the
        program waits for a key or a click, and waits until the page has
        kept the game with it. The kept game then ends here: the page opened
        again goes on live from here, rather than from an earlier input
        with all that came after it made anew in real time (as a battle
        typed ahead at once would be)."""
        kept = self.kept()
        self.resting = 340 if self.resting == 300 else 300
        self.b.pointer_move(self.resting, 240)
        self.b.wait_until("(key, was) => localStorage.getItem(key) !== was", 3, "the pointer's move kept",
                          self.KEPT, kept)

    def first_move_yes(self):
        """Answers Yes to the first-move question: the human's turn."""
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
        n = self.b.idle_count()
        self.b.wait_idle_after(n - 1, 5)
        self.b.keys("y")
        self.b.wait_colour(square_edge_x(3), square_y(3), WHITE, 5, "the highlighted centre square")

    def battle_typed_ahead(self, start, line, what, placed=0, final=False):
        """Types the human's moves of `line` at once (all but the first
        `placed`), the highlight at `start`, and waits for the battle's end:
        its prompt, or with `final` the final screen's; the board then holds
        the planned pieces."""
        self.b.keys(*arrows(start, line[0][placed:]))
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} > 50", 30, f"the end of {what}")
        if final:
            # The final screen draws the board afresh, with the last battle's pieces.
            self.b.wait(AT_FINAL_PROMPT, 10, "the final screen's prompt")
        else:
            self.b.wait(AT_PROMPT, 10, f"the prompt after {what}")
        self.check_battle(line, what)

    def tied_first_battle(self, sound=False):
        """From the sound question (Y with `sound`, else N) past the
        instructions to a tied battle 1, its moves typed ahead, at its prompt."""
        self.b.keys("y" if sound else "n")
        if sound:
            self.b.wait_colour(620, 240, BLUE, 20, "the instructions after the tune")
        else:
            self.b.wait_colour(620, 240, BLUE, 10, "the instructions")
        self.b.wait_idle_after(self.b.idle_count() - 1, 3)
        self.b.keys(" ")
        self.first_move_yes()
        self.battle_typed_ahead((3, 3), TIE_LINE, "battle 1")

    def case_tied_battle_typed_ahead(self):
        """A new run at ?easy: a tied first battle, its moves typed ahead at once, ends at the next-battle prompt."""
        self.b.driver.get(self.address)
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question")
        self.b.wait_idle_after(0, 3)
        self.tied_first_battle()

    def case_closed_at_next_battle_prompt(self):
        """A tab closed at a battle's prompt (" Press a key to begin the next battle.") and opened again shows the same canvas; a click goes on to battle 2."""
        def click_on():
            # The button stays down: see the next case.
            self.b.pointer_down(square_x(1), square_y(1))
            self.b.wait(f"{count(*RESULT_LINE, WHITE)} === 0", 5, "battle 2")
        self.last_input_here()
        self.reopened_here("at the battle's prompt", click_on)

    def case_held_prompt_click_places_nothing(self):
        """That click, still held: the human's turn of battle 2 places nothing; the highlight follows the pointer."""
        self.highlight_by_pointer(2, 1, "the highlight following the held pointer to (2, 1)")
        self.check(self.b.count_colour(*BOARD, BLUE) == 0, "the button held from the prompt placed a piece")
        self.check(self.b.count_colour(*BOARD, RED) == 0, "the computer moved: the turn ended")

    def case_release_then_click_places(self):
        """Letting go of that button places nothing; the next click places the piece."""
        self.b.pointer_up()
        self.highlight_by_pointer(4, 4, "the highlight following the pointer to (4, 4)")
        self.check(self.b.count_colour(*BOARD, BLUE) == 0, "letting go of the button placed a piece")
        self.b.click(square_x(4), square_y(4))
        self.b.wait_colour(square_x(4), square_y(4), BLUE, 3, "the piece on (4, 4)")
        self.check(self.b.colour_at(square_x(1), square_y(1)) != BLUE, "a piece on the held button's square")

    def case_closed_at_game_over(self):
        """Battle 2 typed ahead on to the match's final screen; a tab closed at its prompt and opened again shows the same canvas; a key brings the play-again question."""
        self.battle_typed_ahead(BATTLE_2[0][0], BATTLE_2, "battle 2", placed=1, final=True)
        self.check(self.b.count_colour(*RESULT_LINE, WHITE) > 50, "no winner on the final screen")

        def key_on():
            self.b.keys(" ")
            self.b.wait_colour(5, 5, CYAN, 5, "the play-again question")
        self.last_input_here()
        self.reopened_here("at the final screen's prompt", key_on)

    def case_farewell_clears_kept_game(self):
        """No to playing again: the farewell, and nothing kept; the page opened again starts afresh."""
        self.settle("the play-again question waiting")
        self.b.keys("n")
        self.b.wait("kelmoryProbe.ended", 10, "the farewell")
        self.check(self.b.js("return document.getElementById('console').textContent").count("Thank you for playing") == 1,
                   "no farewell shown")
        self.check(self.kept() is None, "a game kept in the page's storage after the farewell")
        self.b.console_lines()
        self.b.reopen(self.address)
        self.b.wait("window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10, "the page started")
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question of a new game")
        self.check(self.b.js("return KelmoryJournal.resumedRun") is None, "a game resumed after the farewell")
        self.check(not self.b.console_lines(), "console lines after the farewell's page was opened again")

    def case_left_at_game_over_after_tune(self):
        """A match with sound typed ahead on to the final screen; a tab closed there after its tune, with no input since the last move, opened again comes back there: the tune is not played again, and a key brings the play-again question with no tone heard."""
        self.tied_first_battle(sound=True)
        self.settle("the next battle's prompt waiting")
        self.b.keys(" ")
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} === 0", 5, "battle 2")
        # The highlight is where battle 1 left it.
        self.battle_typed_ahead(TIE_LINE[0][-1], BATTLE_2, "battle 2", final=True)

        self.reopened_here("at the final screen's prompt", lambda: self.key_on_silent(CYAN, "the play-again question"))

    def case_speaker_first_clock_stale(self):
        """The site's speaker, its first render's clock stale (as a new worklet's may be), plays what it was sent before: a 7 ms click, exact."""
        # The shipped speaker.js, with its renderer (speaker.wasm), is run in
        # a worker of the page (where a module compiles at once, as in a
        # worklet) with a stand-in worklet scope: the click arrives before
        # the first render, which reads the clock at 0 while the context is
        # at frame 4864; the second render reads it right, and so on, 128
        # frames a render. The click is due (where the player sees it) at
        # frame 5952, as the page says on the context's clock: taken by the
        # stale clock, that would be 5952 frames off, past the 40 renders.
        rec = self.b.js("""
            return Promise.all([fetch('speaker.js').then((r) => r.text()),
                                fetch('speaker.wasm').then((r) => r.arrayBuffer())]).then(([source, renderer]) => {
              const scope = `
                let Speaker = null, currentFrame = 0;
                const sampleRate = 48000;
                class AudioWorkletProcessor { constructor() { this.port = {postMessage() {}, onmessage: null}; } }
                function registerProcessor(name, type) { Speaker = type; }
                ${source}
                onmessage = (event) => {
                  const speaker = new Speaker({processorOptions: {renderer: event.data}});
                  for (const data of [{hz: 524, atUs: 1e6, dueFrame: 5952}, {reachUs: 1e6 + 7000},
                                      {hz: 0, atUs: 1e6 + 7000}]) speaker.port.onmessage({data});
                  const runs = [];
                  for (let render = 0; render < 40; ++render) {
                    currentFrame = render === 0 ? 0 : 4864 + 128 * render;
                    const block = new Float32Array(128);
                    speaker.process([], [[block]]);
                    for (const sample of block) {
                      const value = Math.round(sample * 32768), last = runs[runs.length - 1];
                      if (last !== undefined && last[0] === value) ++last[1]; else runs.push([value, 1]);
                    }
                  }
                  postMessage({sampleRate: 48000, runs});
                };`;
              const worker = new Worker(URL.createObjectURL(new Blob([scope], {type: 'text/javascript'})));
              return new Promise((resolve, reject) => {
                worker.onmessage = (event) => resolve(event.data);
                worker.onerror = (event) => reject(new Error(event.message));
                worker.postMessage(renderer);
              }).finally(() => worker.terminate());
            });""")
        found = tones(rec)
        self.check(len(found) == 1 and found[0][1] == 336 and abs(found[0][2] - 524) <= 3,
                   f"not one click of 336 samples at 524 Hz: {found}")

    CASES = ("tied_battle_typed_ahead", "closed_at_next_battle_prompt", "held_prompt_click_places_nothing",
             "release_then_click_places", "closed_at_game_over", "farewell_clears_kept_game",
             "speaker_first_clock_stale")


class TunedMatchSession(ResumeSession):
    """The resumed match with sound, in a browser of its own: its two tunes
    (11 and 7 s) are real time that the other parts fill in around."""

    CASES = ("left_at_game_over_after_tune",)

    def run(self):
        self.b.driver.get(self.address)
        self.b.wait("window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10, "the page started")
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question")
        super().run()


class KeptGameSession(ResumeSession):
    """The kept game's other cases, at the plain address: a tab closed after
    the sound question, with sound on and later in the battle, and opened
    again; "New game"; kept games spoiled."""

    def __init__(self, browser, server):
        super().__init__(browser, server)
        self.address = server.url()

    def case_left_at_instructions_after_tune(self):
        """The sound question answered Y, a tab closed at the instructions without another input and opened again comes back there; the title tune is not played again: a key brings the first-move question with no tone heard."""
        self.wait_started("the sound question waiting")
        self.b.keys("y")
        self.b.wait_colour(620, 240, BLUE, 20, "the instructions after the tune")

        self.reopened_here("at the instructions", lambda: self.key_on_silent(MAGENTA, "the first-move question"))
        # A new game for the cases after this one.
        self.b.driver.find_element("id", "new-game").click()
        self.b.wait("KelmoryJournal.resumedRun === null && window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10,
                    "the page started afresh")

    def case_closed_after_sound_answer(self):
        """The sound question answered Y, a tab closed where the program then waits (the instructions) and opened again shows the same canvas; a key goes on."""
        self.wait_started("the sound question waiting")
        self.b.keys("y")
        self.b.wait_colour(620, 240, BLUE, 20, "the instructions after the tune")
        # Not the tune again in real time after the tab is opened again
        # (what comes after the last input made anew: the next two cases).
        self.settle("the program waiting at the instructions")
        self.last_input_here()

        def key_on():
            # The page may start sound only with a key or click.
            self.check(self.b.js("return kelmoryProbe.audio === null"), "sound started without a key or click")
            self.b.keys(" ")
            self.first_move_yes()
        self.reopened_here("at the instructions", key_on)

    def case_closed_in_turn_with_sound(self):
        """With sound on, a tab closed in the human's turn and opened again: a click places a piece and starts the sound; its click and the computer's beep are exact to the sample."""
        def click_on():
            self.check(self.b.js("return kelmoryProbe.audio === null"), "sound started without a key or click")
            self.b.js("kelmoryProbe.record()")
            self.place_by_click(3, 2, red_before=0)
            rec = self.b.wait(lambda: (lambda r: r if r and len(tones(r)) >= 2 else None)(
                self.b.js("return kelmoryProbe.recording")), 5, "the click and the beep recorded")
            self.rate = rec["sampleRate"]
            found = tones(rec)
            self.check(self.clicks_and_beeps(found) == ["click", "beep"],
                       f"not a click of {CLICK[1]} ms and a beep of {BEEP[1]} ms at {self.rate} Hz: {found}")
        self.reopened_here("in the human's turn", click_on)

    def case_closed_mid_battle_reopened(self):
        """Later in the battle, a tab closed in the human's turn, its last input a click the computer answered, and opened again shows the same canvas, pixel for pixel; a move by key plays on."""
        self.b.keys(Keys.ARROW_RIGHT)  # the highlight moves from (3, 2) to (4, 2)
        self.b.wait_colour(square_edge_x(4), square_y(2), WHITE, 3, "the highlight on (4, 2)")
        # The last input, a click on (1, 2): the computer's answer comes
        # after it, and the page opened again makes it anew, live (with the
        # random choices of the level without ?easy).
        self.place_by_click(1, 2)

        def key_on():  # a piece placed by keys, and the computer's reply
            col, row = legal_moves(self.squares(), False)[0]
            red = self.b.count_colour(*BOARD, RED)
            self.b.keys(*arrows((1, 2), [(col, row)]))
            self.b.wait_colour(square_x(col), square_y(row), BLUE, 3, f"the piece on ({col}, {row})")
            self.computer_replies(red)
        self.reopened_here("in the human's turn", key_on)

    def case_new_game(self):
        """"New game" beside the canvas throws the kept game away: the page starts afresh at the sound question."""
        button = self.b.driver.find_element("id", "new-game")
        rect = self.b.js("const b = document.getElementById('new-game').getBoundingClientRect();"
                         "const c = document.getElementById('screen').getBoundingClientRect();"
                         "return [b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom,"
                         "        b.width > 0 && b.height > 0];")
        self.check(rect[1], "the New game control is not shown")
        self.check(rect[0], "the New game control lies over the canvas")
        button.click()
        self.b.wait("KelmoryJournal.resumedRun === null && window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10,
                    "the page started afresh")
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question of a new game")
        self.check(not self.left_aside_lines(), "a console line after New game")

    def spoil(self, how):
        """Puts the game kept at the sound question (`intact`, see
        case_damaged) back into the page's storage, changed as `how`
        (JavaScript on its bytes `b`, a Uint8Array, giving the new bytes),
        and opens the page again."""
        self.b.js("""
            const raw = atob(arguments[1]);
            let b = new Uint8Array(raw.length);
            for (let i = 0; i < raw.length; ++i) b[i] = raw.charCodeAt(i);
            b = (function (b) { """ + how + """ })(b);
            localStorage.setItem(arguments[0], btoa(String.fromCharCode.apply(null, b)));""",
                  self.KEPT, self.intact)
        self.b.console_lines()
        self.b.reopen(self.address)

    def fresh_after_spoiled(self, why):
        self.b.wait("window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10, "the page started")
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question of a new game")
        self.check(self.b.js("return KelmoryJournal.resumedRun") is None, "the spoiled game was resumed")
        lines = self.b.wait(lambda: self.left_aside_lines(), 3, "the console line")
        self.check(len(lines) == 1, f"{len(lines)} console lines: {lines}")
        self.check(why in lines[0], f"the console line {lines[0]!r} does not say {why!r}")
        self.check(len(self.b.console_lines()) == 0, "more console lines")

    def case_damaged(self):
        """A kept game with a byte changed is left aside with one console line; a new game starts."""
        # The new game's sound question answered: a game is kept, whole,
        # the one each of these cases spoils in its own way.
        self.wait_started("the sound question waiting")
        self.b.keys("n")
        self.intact = self.b.wait(f"localStorage.getItem('{self.KEPT}')", 3, "the game kept")
        self.spoil("b[b.length >> 1] ^= 0x40; return b;")
        self.fresh_after_spoiled("damaged")

    def case_other_version(self):
        """A kept game of another version is left aside with one console line; a new game starts."""
        self.spoil("b[12] ^= 0x01; return b;")  # in the build id
        self.fresh_after_spoiled("another version")

    def case_cut_short(self):
        """A kept game cut short is left aside with one console line; a new game starts."""
        self.spoil("return b.subarray(0, b.length - 9);")
        self.fresh_after_spoiled("cut short")

    CASES = ("left_at_instructions_after_tune", "closed_after_sound_answer", "closed_in_turn_with_sound", "closed_mid_battle_reopened",
             "new_game", "damaged", "other_version", "cut_short")

    def run(self):
        self.b.driver.get(self.address)
        super().run()


class GridSession(ResumeSession):
    """The board for screen readers: the page's hidden grid, read from the
    browser's accessibility tree (DevTools' Accessibility domain) as a
    screen reader reads it, through a whole match at ?easy played by keys
    (the resume part's two battles, TIE_LINE and BATTLE_2), the highlight
    moved one arrow at a time. After every move and every arrow the grid's
    25 cells are named for the board the canvas shows (the rules' model in
    play_match.legal_moves says which empty squares are open to the human),
    and in the human's turn the focused node is the highlighted square's cell."""

    COLUMNS = "ABCDE"

    def ax_nodes(self):
        return self.b.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]

    @staticmethod
    def focused(node):
        return any(p["name"] == "focused" and p["value"].get("value") for p in node.get("properties", []))

    def grid_cells(self):
        """The grid's cells as the tree has them, row by row: (name, focused)."""
        nodes = self.ax_nodes()
        by_id = {n["nodeId"]: n for n in nodes}
        grids = [n for n in nodes if not n.get("ignored") and n["role"]["value"] == "grid"]
        self.check(len(grids) == 1, f"{len(grids)} grids in the tree")
        grid = grids[0]
        self.check(grid.get("name", {}).get("value") == "Board", f"the grid named {grid.get('name')}")
        # Inside the game's own region, named for the game.
        up = by_id.get(grid.get("parentId"))
        while up is not None and up["role"]["value"] != "application":
            up = by_id.get(up.get("parentId"))
        self.check(up is not None and up.get("name", {}).get("value") == "Kelmory", "the grid is not in the game")
        rows = [by_id[i] for i in grid["childIds"]]
        self.check([r["role"]["value"] for r in rows] == ["row"] * 5, f"the grid's rows: {rows}")
        cells = [by_id[i] for r in rows for i in r["childIds"]]
        self.check([c["role"]["value"] for c in cells] == ["gridcell"] * 25, "not 5 cells a row")
        return [(c.get("name", {}).get("value"), self.focused(c)) for c in cells]

    def want_names(self, cells, first_move):
        open_squares = set(legal_moves(cells, first_move))
        names = []
        for row in range(1, 6):
            for col in range(1, 6):
                owner = cells[col, row]
                holds = {"h": "blue", "c": "red"}.get(owner) or (
                    "empty, you may place here" if (col, row) in open_squares else "empty, blocked")
                names.append(f"{self.COLUMNS[col - 1]}{row}, {holds}")
        return names

    def highlight(self):
        spots = [[col, row, square_edge_x(col), square_y(row)] for row in range(1, 6) for col in range(1, 6)]
        found = self.b.js("return arguments[0].filter(([c, r, x, y]) => kelmoryProbe.rgbAt(x, y) === arguments[1])"
                          ".map(([c, r]) => [c, r])", spots, PALETTE[WHITE])
        self.check(len(found) == 1, f"highlights on the canvas: {found}")
        return tuple(found[0])

    def check_grid(self, what, in_turn=True):
        """The grid against the board the canvas shows now (the program
        waiting for input): every cell's name, and in the human's turn the
        focus on the highlighted square's cell, the grid's one tab stop."""
        cells = self.squares()
        # The human opens every battle: its first move is on the empty board.
        first_move = in_turn and all(v == "." for v in cells.values())
        got = self.grid_cells()
        want = self.want_names(cells, first_move)
        wrong = [f"{g[0]!r} for {w!r}" for g, w in zip(got, want) if g[0] != w]
        self.check(not wrong, f"{what}: " + ", ".join(wrong))
        self.checks += 1
        if not in_turn:
            return
        col, row = self.highlight()
        at = (row - 1) * 5 + col - 1
        focus = [i for i, (_, f) in enumerate(got) if f]
        self.check(focus == [at], f"{what}: focus on cells {focus}, the highlight on {want[at]!r}")
        stops = self.b.js("return Array.from(document.querySelectorAll('[role=gridcell]'), (c) => c.tabIndex)")
        self.check([i for i, t in enumerate(stops) if t == 0] == [at], f"{what}: tab stops {stops}")

    def case_keys_at_once(self):
        """Focus is in the game when the page opens: a key typed at once, without a click, answers the sound question."""
        self.checks = 0
        self.b.driver.get(self.address)
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question")
        self.b.wait_idle_after(0, 3)
        self.check(self.b.js("return document.activeElement.id") == "game", "focus is not in the game")
        game = [n for n in self.ax_nodes() if not n.get("ignored") and n["role"]["value"] == "application"]
        self.check(len(game) == 1 and game[0].get("name", {}).get("value") == "Kelmory" and self.focused(game[0]),
                   f"the game's region in the tree: {game}")
        self.b.keys("n")
        self.b.wait_colour(319, 100, RED, 5, "the title after the answer")

    def case_canvas_not_in_tree(self):
        """The canvas is not in the accessibility tree, and no grid is before the board is up; the grid is visually hidden, not undisplayed."""
        dom = self.b.driver.execute_cdp_cmd("DOM.getDocument", {})
        canvas = self.b.driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": dom["root"]["nodeId"],
                                                                      "selector": "#screen"})
        backend = self.b.driver.execute_cdp_cmd("DOM.describeNode", {"nodeId": canvas["nodeId"]})["node"]["backendNodeId"]
        nodes = self.ax_nodes()
        shown = [n for n in nodes if not n.get("ignored") and n.get("backendDOMNodeId") == backend]
        self.check(not shown, f"the canvas in the tree: {shown}")
        self.check(not [n for n in nodes if not n.get("ignored") and n["role"]["value"] in ("grid", "gridcell")],
                   "a grid in the tree before the board is up")
        style = self.b.js("const s = getComputedStyle(document.getElementById('board'));"
                          "return [s.position, s.width, s.height, s.overflow, s.clipPath];")
        self.check(style == ["absolute", "1px", "1px", "hidden", "inset(50%)"], f"the grid's style {style}")

    def case_first_turn(self):
        """At the battle's first move the grid shows the empty board, the centre blocked, the focus on it."""
        self.b.wait_colour(620, 240, BLUE, 10, "the instructions")
        self.b.wait_idle_after(self.b.idle_count() - 1, 3)
        self.b.keys(" ")
        self.first_move_yes()
        self.settle("the human's first turn")
        self.check_grid("the first turn")
        names = [name for name, _ in self.grid_cells()]
        self.check(names[12] == "C3, empty, blocked", f"the centre named {names[12]!r}")

    def play_battle(self, start, squares, what):
        """Plays the human's `squares` from the highlight at `start`, an
        arrow at a time, checking the grid after each arrow and each move."""
        col, row = start
        for c, r in squares:
            while (col, row) != (c, r):
                if col != c:
                    key, col = (Keys.ARROW_RIGHT, col + 1) if c > col else (Keys.ARROW_LEFT, col - 1)
                else:
                    key, row = (Keys.ARROW_DOWN, row + 1) if r > row else (Keys.ARROW_UP, row - 1)
                self.b.keys(key)
                self.b.wait_colour(square_edge_x(col), square_y(row), WHITE, 3, f"the highlight on ({col}, {row})")
                self.settle(f"the highlight on ({col}, {row})")
                self.check_grid(f"{what}, the highlight on ({col}, {row})")
            self.b.keys(Keys.ENTER)
            self.b.wait_colour(square_x(c), square_y(r), BLUE, 3, f"the piece on ({c}, {r})")
            # The computer replies, and the program waits again: in the next
            # turn, or at the battle's end.
            self.settle(f"{what}: the program waiting after ({c}, {r})", idles=6)
            at_end = self.b.js(f"return {count(*RESULT_LINE, WHITE)} > 50")
            self.check_grid(f"{what}, after ({c}, {r})", in_turn=not at_end)

    def case_tied_battle(self):
        """Battle 1, a tie: the grid after every arrow and every move, and at the battle's end."""
        self.play_battle((3, 3), TIE_LINE[0], "battle 1")
        self.b.wait(AT_PROMPT, 10, "the prompt after battle 1")
        self.check_battle(TIE_LINE, "battle 1")
        self.check_grid("the end of battle 1", in_turn=False)
        self.b.keys(" ")
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} === 0", 5, "battle 2")
        self.settle("battle 2's first turn")
        self.check_grid("battle 2's first turn")

    def case_deciding_battle(self):
        """Battle 2: the computer takes the match; the grid after every arrow and move, and on the final screen."""
        self.play_battle(TIE_LINE[0][-1], BATTLE_2[0], "battle 2")
        self.b.wait(AT_FINAL_PROMPT, 10, "the final screen's prompt")
        self.settle("the final screen")
        self.check_battle(BATTLE_2, "battle 2")
        self.check_grid("the final screen", in_turn=False)
        print(f"     the grid checked {self.checks} times", flush=True)

    def case_grid_gone_at_farewell(self):
        """Declining another match ends the program: no grid in the tree with the farewell."""
        self.b.keys(" ")
        self.b.wait_colour(5, 5, CYAN, 5, "the play-again question")
        self.settle("the play-again question")
        self.b.keys("n")
        self.b.wait("kelmoryProbe.ended", 5, "the program's end")
        grids = [n for n in self.ax_nodes() if not n.get("ignored") and n["role"]["value"] in ("grid", "gridcell")]
        self.check(not grids, f"the grid stays with the farewell: {len(grids)} nodes")

    CASES = ("keys_at_once", "canvas_not_in_tree", "first_turn", "tied_battle", "deciding_battle",
             "grid_gone_at_farewell")


class ReviewSession(ResumeSession):
    """The page's Review of a match: the control hidden until the match is
    decided, then beside the picture at its final screen and at the question
    whether to play again; its tables hold, word for word, what the
    desktop's kelmory --review prints of the same run (the journal the page
    kept, played again there), each move's board drawn with a text of its
    own; opening and closing it (Esc) are no input to the game; a new match
    takes it away. The match is the resume part's, its battles typed ahead."""

    CONTROL = "document.getElementById('review-open')"
    OFFERED = f"getComputedStyle({CONTROL}).visibility === 'visible'"
    OPEN = "!document.getElementById('review').hidden"

    def __init__(self, browser, server, desktop):
        super().__init__(browser, server)
        self.desktop = desktop

    def offered(self):
        return self.b.js(f"return {self.OFFERED}")

    def count_game_input(self):
        """From now on, counts the keys and pointer changes the page hands the
        program (its handlers call these as the event is dispatched); notes
        where the focus is."""
        self.b.js("""
            window.kelmoryTest = {input: 0, focus: document.activeElement};
            for (const name of ['_kelmory_key_down', '_kelmory_pointer']) {
              const call = Module[name];
              Module[name] = (...args) => { ++kelmoryTest.input; return call(...args); };
            }""")

    def game_input(self):
        return self.b.js("return kelmoryTest.input")

    def desktop_review(self, kept):
        """What kelmory --review prints of the run whose journal the page keeps (base64)."""
        with tempfile.TemporaryDirectory(prefix="kelmory-review-") as folder:
            demo = os.path.join(folder, "run.kdemo")
            with open(demo, "wb") as f:
                f.write(base64.b64decode(kept))
            done = subprocess.run([self.desktop, "--review", demo], capture_output=True, text=True, timeout=60)
        self.check(done.returncode == 0, f"kelmory --review: exit code {done.returncode}: {done.stderr.strip()}")
        return done.stdout

    def case_review_not_offered_in_match(self):
        """No Review while the match is undecided: not at its start, nor at a battle's prompt."""
        self.b.driver.get(self.address)
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question")
        self.b.wait_idle_after(0, 3)
        self.check(not self.offered(), "Review offered before a battle was played")
        self.tied_first_battle()
        self.settle("the next battle's prompt waiting")
        self.check(not self.offered(), "Review offered at the prompt of a match not decided")

    def case_review_offered_at_final_screen(self):
        """The deciding battle typed ahead: Review is offered at the final screen and at the question whether to play again."""
        self.b.keys(" ")
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} === 0", 5, "battle 2")
        self.battle_typed_ahead(TIE_LINE[0][-1], BATTLE_2, "battle 2", final=True)
        self.check(self.offered(), "Review not offered at the final screen")
        self.b.keys(" ")
        self.b.wait_colour(5, 5, CYAN, 5, "the play-again question")
        self.settle("the play-again question waiting")
        self.check(self.offered(), "Review not offered at the question whether to play again")

    def case_review_is_the_desktops(self):
        """Review opens tables whose words are kelmory --review's of the same run, a board with its own text in each move's row; the click is no input to the game, nor takes the focus."""
        kept = self.kept()
        self.count_game_input()
        self.b.driver.find_element("id", "review-open").click()
        self.b.wait(self.OPEN, 3, "the review shown")
        shown = self.shown_review()
        printed = self.desktop_review(kept)
        self.check(shown["words"].split() == printed.split(),
                   f"the page's review is not the desktop's:\n{shown['words']}\n--- kelmory --review:\n{printed}")
        printed_rows = [line.split() for line in printed.splitlines() if line[:6].strip().isdigit()]
        self.check(len(shown["rows"]) == len(printed_rows) > 0, f"{len(shown['rows'])} rows for {len(printed_rows)}")
        for (cell, scope, square, label, rects), row in zip(shown["rows"], printed_rows):
            self.check(cell == "TH" and scope == "row", f"move {row[0]}: no row header")
            self.check(square == row[1] and label is not None and f"you played {square};" in label and rects == 25,
                       f"move {row[0]}: the board {label!r} ({rects} squares) is not of the move at {square}")
        headings = [line for line in printed.splitlines() if ", battle " in line and line.startswith("Match ")]
        self.check([caption for caption, _ in shown["tables"]] == headings, f"captions {shown['tables']}")
        self.check(all(heads == ["move", "square", "best", "played", "given away", "board"]
                       for _, heads in shown["tables"]), f"header cells {shown['tables']}")
        self.check(shown["focus"], "the control took the focus from the game")
        self.check(self.game_input() == 0, "the game was handed the click on Review")
        self.check(self.b.colour_at(5, 5) == CYAN, "the play-again question is gone")

    def shown_review(self):
        """The review as the page shows it: its words in order (the boards'
        cells left out), each move's row, each table's caption and header cells."""
        return self.b.js("""
            const content = document.querySelector('#review .content');
            const words = Array.from(content.querySelectorAll('p, caption, th, td'))
                .filter((cell) => !cell.hasAttribute('data-board')).map((cell) => cell.textContent);
            const rows = Array.from(content.querySelectorAll('tbody tr')).map((row) => {
              const board = row.querySelector('svg[role=img]');
              return [row.cells[0].tagName, row.cells[0].getAttribute('scope'), row.cells[1].textContent,
                      board && board.getAttribute('aria-label'), board ? board.querySelectorAll('rect').length : 0];
            });
            const tables = Array.from(content.querySelectorAll('table')).map((table) => [
              table.caption && table.caption.textContent,
              Array.from(table.querySelectorAll('thead th[scope=col]'), (th) => th.textContent)]);
            return {words: words.join(' '), rows, tables, focus: window.kelmoryTest !== undefined && document.activeElement === kelmoryTest.focus};""")

    def case_review_closed_by_esc(self):
        """Esc closes the review and is not handed to the game; the review opens again, and its Close closes it."""
        self.b.keys(Keys.ESCAPE)
        self.b.wait(f"!({self.OPEN})", 3, "the review closed")
        self.check(self.game_input() == 0, "the game was handed the Esc that closed the review")
        self.b.driver.find_element("id", "review-open").click()
        self.b.wait(self.OPEN, 3, "the review shown again")
        self.b.driver.find_element("css selector", "#review .close").click()
        self.b.wait(f"!({self.OPEN})", 3, "the review closed by Close")
        self.check(self.game_input() == 0, "the game was handed the clicks on Review and Close")
        self.check(self.b.colour_at(5, 5) == CYAN, "the play-again question is gone")

    def case_review_after_reopening(self):
        """The tab closed and opened again at the question: the match played at once is followed as it was, and Review shows the same words."""
        before = self.shown_review()["words"]
        self.b.reopen(self.address)
        self.b.wait("KelmoryJournal.resumedRun", 10, "the kept game resumed")
        self.settle("the resumed game waiting at the play-again question")
        self.check(self.offered(), "Review not offered in the page opened again")
        self.b.driver.find_element("id", "review-open").click()
        self.b.wait(self.OPEN, 3, "the review shown")
        after = self.shown_review()["words"]
        self.check(after == before, f"another review after the page was opened again:\n{after}\n--- before:\n{before}")
        self.count_game_input()

    def case_review_gone_in_next_match(self):
        """Keys still go to the game with the review open: Yes to playing again begins the next match, and Review is taken away."""
        self.check(not self.b.js("return document.getElementById('review').hidden"), "the review is not open")
        self.b.keys("y")
        self.check(self.game_input() == 1, f"{self.game_input()} inputs handed to the game for one key")
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
        self.b.wait(f"!({self.OFFERED}) && !({self.OPEN})", 3, "Review taken away")

    CASES = ("review_not_offered_in_match", "review_offered_at_final_screen", "review_is_the_desktops",
             "review_closed_by_esc", "review_after_reopening", "review_gone_in_next_match")


def desktop_program(site):
    """The desktop program of the same tree: KELMORY_DESKTOP, or the release
    build's beside the site's folder (build/web, build/test)."""
    return os.environ.get("KELMORY_DESKTOP") or os.path.join(os.path.dirname(os.path.abspath(site)), "test", "kelmory")


def sleb128(value):
    """A signed number as WebAssembly's code writes a constant."""
    out = bytearray()
    while True:
        byte = value & 0x7f
        value >>= 7
        if (value == 0 and not byte & 0x40) or (value == -1 and byte & 0x40):
            out.append(byte)
            return bytes(out)
        out.append(byte | 0x80)


def site_of_another_build(site, build_id):
    """A copy of the site whose program carries another build id (the one
    its journals have in their header): the id's lowest bit changed where
    the program holds it as a constant. Returns the copy's folder."""
    folder = tempfile.mkdtemp(prefix="kelmory-other-build-")
    shutil.copytree(site, folder, dirs_exist_ok=True)
    path = os.path.join(folder, "kelmory.wasm")
    with open(path, "rb") as f:
        program = f.read()
    signed = build_id - (1 << 64) if build_id >= 1 << 63 else build_id
    constant = sleb128(signed)
    found = program.count(constant)
    if found == 0:
        raise AssertionError(f"the build id {build_id:016x} is not in the program")
    program = program.replace(constant, bytes([constant[0] ^ 1]) + constant[1:])
    with open(path, "wb") as f:
        f.write(program)
    return folder


class ShareSession(Session):
    """A match shared as a link, and its link opened in a fresh profile on
    a site of another build."""

    # The computer opens every battle; at the easy level it then wins the
    # first by 7 points, the match, against these squares of the human's.
    LINE = [(3, 1), (1, 4), (2, 5), (1, 5), (4, 5)]
    NOTE = "document.getElementById('match-note')"
    SHARE = "document.getElementById('share')"

    def __init__(self, browser, server, site):
        super().__init__(browser, server)
        self.site = site
        self.final = None   # the canvas of the match's final screen
        self.link = None
        self.build_id = None
        # The fresh profile's browser starts while the match is played.
        self.fresh = []
        self.starting = threading.Thread(target=lambda: self.fresh.append(Browser()))
        self.starting.start()

    def run(self):
        try:
            super().run()
        finally:
            self.starting.join()
            for browser in self.fresh:
                browser.close()

    def journal_build_id(self, browser):
        """The build id in the header of the game kept in the page (after the
        8-byte mark and the format byte, little-endian)."""
        kept = browser.wait("localStorage.getItem('kelmory.run')", 5, "a game kept")
        return int.from_bytes(base64.b64decode(kept)[9:17], "little")

    def beside_picture(self, browser, element):
        return browser.js("const b = arguments[0].getBoundingClientRect();"
                          "const c = document.getElementById('screen').getBoundingClientRect();"
                          "return b.width > 0 && (b.right <= c.left || b.left >= c.right || b.bottom <= c.top ||"
                          "                       b.top >= c.bottom);", element)

    def case_damaged_link(self):
        """A page opened with a damaged match link says so in one line on the page, drops it from its address and starts a fresh game."""
        self.b.driver.get(self.server.url("?easy") + "#1YuKsF--OjY0iqLfSKYVkK4QYmZbmKwJU8W")
        note = self.b.wait(f"!{self.NOTE}.hidden && {self.NOTE}.textContent", 10, "the line about the link")
        self.check(note == "This match link cannot be played: it is damaged. A new game starts.", f"the line {note!r}")
        self.check(self.beside_picture(self.b, self.b.driver.find_element("id", "match-note")),
                   "the line lies over the picture")
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question of a fresh game")
        self.check(self.b.js("return window.location.hash") == "", "the damaged link stayed in the address")
        self.check(self.b.js(f"return {self.SHARE}.hidden"), "Share shown before a match ended")
        self.build_id = self.journal_build_id(self.b)

    def case_match_shared(self):
        """There a match played to its end offers Share beside the picture; it copies a link of the page's address with the match in its fragment, shown as text, under 300 characters."""
        self.b.wait_idle_after(0, 3)
        self.b.keys("n")
        self.b.wait_colour(620, 240, BLUE, 10, "the instructions")
        self.b.wait_idle_after(self.b.idle_count() - 1, 3)
        self.b.keys(" ")
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
        self.b.wait_idle_after(self.b.idle_count() - 1, 5)
        self.b.keys("n")
        self.b.wait(f"{count(*BOARD, RED)} >= 500", 5, "the computer's first piece")
        self.b.keys(*arrows((3, 3), self.LINE))
        self.b.wait(AT_FINAL_PROMPT, 30, "the final screen")
        self.settle("the final screen waiting")
        self.final = self.b.canvas_png()
        self.check(self.b.count_colour(*RESULT_LINE, WHITE) > 50, "no winner on the final screen")
        self.check(not self.b.js(f"return {self.SHARE}.hidden"), "Share is not shown at the final screen")
        button = self.b.driver.find_element("id", "share")
        self.check(self.beside_picture(self.b, button), "Share lies over the picture")
        button.click()
        self.link = self.b.wait("!document.getElementById('share-link').hidden && "
                                "document.getElementById('share-link').value", 3, "the link shown")
        base = self.server.url()
        self.check(self.link.startswith(base + "#1") and len(self.link) <= 300, f"the link {self.link!r}")
        # Played on to the play-again question, the match is still offered.
        self.b.keys(" ")
        self.b.wait_colour(5, 5, CYAN, 5, "the play-again question")
        self.check(not self.b.js(f"return {self.SHARE}.hidden"), "Share is not shown at the play-again question")

    def case_link_on_another_build(self):
        """The link opened in a fresh profile on a site of another build id plays the match again, by itself, to the same final screen, pixel for pixel, keeping nothing; New game is offered and starts afresh."""
        folder = site_of_another_build(self.site, self.build_id)
        server = Server(folder)
        self.starting.join()
        self.check(len(self.fresh) == 1, "the fresh profile's browser did not start")
        browser = self.fresh[0]
        try:
            browser.driver.get(server.url() + self.link[len(self.server.url()):])
            browser.wait("KelmoryShare.playingBack", 10, "the match being played")
            browser.wait("KelmoryShare.playedBack", 40, "the match played")
            browser.wait(AT_FINAL_PROMPT, 20, "the final screen")
            browser.wait("kelmoryProbe.idle && kelmoryProbe.idleRun >= 6", 10, "the final screen waiting")
            self.check(browser.canvas_png() == self.final, "the final screen differs from the match's")
            self.check(browser.js(f"return {self.NOTE}.hidden"), "a line about the link")
            self.check(browser.js("return localStorage.getItem('kelmory.run')") is None, "the match played was kept")
            # New game: a fresh game at the page's address; the game it keeps
            # shows the copy's other build id.
            self.check(browser.js("return document.getElementById('new-game').classList.contains('offered')"),
                       "New game is not offered")
            browser.driver.find_element("id", "new-game").click()
            browser.wait("KelmoryShare.playingBack === false && window.kelmoryProbe && kelmoryProbe.idleCount > 0", 10,
                         "the page started afresh")
            browser.wait_colour(5, 5, GREEN, 5, "the sound question of a new game")
            self.check(browser.js("return window.location.hash") == "", "the link stayed in the address")
            other = self.journal_build_id(browser)
            self.check(other != self.build_id, f"the copy's journals carry the same build id {other:016x}")
        finally:
            server.close()
            shutil.rmtree(folder, ignore_errors=True)

    CASES = ("damaged_link", "match_shared", "link_on_another_build")


# A gamepad as the Gamepad API gives one, with the standard mapping, in
# place of navigator.getGamepads before the page's scripts run. Each call
# (each of the page's polls) takes the next state pushed, if any: the
# indices of the buttons pressed and the left stick's axes.
FAKE_PAD = """
(() => {
  const released = () => Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'scripted pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
               buttons: released(), axes: [0, 0, 0, 0]};
  const states = [];
  window.kelmoryPad = {
    polls: 0, connected: false,
    push(more) { states.push(...more); },
    left() { return states.length; },
    plug(connected) {
      this.connected = connected;
      pad.connected = connected;
      window.dispatchEvent(new Event(connected ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
  };
  Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => {
    ++window.kelmoryPad.polls;
    if (states.length > 0) {
      const [pressed, x, y] = states.shift();
      pad.buttons = released();
      for (const i of pressed) pad.buttons[i] = {pressed: true, touched: true, value: 1};
      pad.axes = [x, y, 0, 0];
      ++pad.timestamp;
    }
    return [window.kelmoryPad.connected ? pad : null, null, null, null];
  }});
})();
"""
PAD_SOUTH, PAD_EAST, PAD_START, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT = 0, 1, 9, 12, 13, 14, 15


class PadSession(ResumeSession):
    """The resumed match's two battles, played at ?easy by pad alone."""

    def tap(self, *buttons):
        """Each button pressed for one of the page's polls, then let go for one."""
        states = []
        for button in buttons:
            states += [[[button], 0, 0], [[], 0, 0]]
        self.b.js("kelmoryPad.push(arguments[0])", states)

    def moves(self, start, squares):
        """The d-pad across and the stick up and down from `start` to each square, each placed with South."""
        states, (col, row) = [], start
        for c, r in squares:
            for _ in range(abs(c - col)):
                states += [[[PAD_RIGHT if c > col else PAD_LEFT], 0, 0], [[], 0, 0]]
            for _ in range(abs(r - row)):
                states += [[[], 0.1, 1 if r > row else -1], [[], -0.2, 0.05]]
            states += [[[PAD_SOUTH], 0, 0], [[], 0, 0]]
            col, row = c, r
        self.b.js("kelmoryPad.push(arguments[0])", states)

    def battle(self, start, line, what, final=False):
        self.moves(start, line[0])
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} > 50", 30, f"the end of {what}")
        self.b.wait(AT_FINAL_PROMPT if final else AT_PROMPT, 10, f"the prompt after {what}")
        self.check_battle(line, what)

    def case_no_pad_no_polling(self):
        """With no pad connected the page never polls for one."""
        self.b.driver.get(self.address)
        self.b.wait_colour(5, 5, GREEN, 5, "the sound question")
        self.b.wait_idle_after(0, 3)
        self.check(self.b.js("return kelmoryPad.polls") == 0, "the page polled for a pad with none connected")

    def case_questions_by_pad(self):
        """A pad connects: East answers No to the sound question, South passes the instructions and answers Yes to the first move."""
        self.b.js("kelmoryPad.plug(true)")
        self.tap(PAD_EAST)
        self.b.wait_colour(620, 240, BLUE, 10, "the instructions")
        self.b.wait_idle_after(self.b.idle_count() - 1, 3)
        self.tap(PAD_SOUTH)
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
        self.b.wait_idle_after(self.b.idle_count() - 1, 5)
        self.tap(PAD_SOUTH)
        self.b.wait_colour(square_edge_x(3), square_y(3), WHITE, 5, "the highlighted centre square")

    def case_battle_by_pad(self):
        """The tied first battle, its moves worked ahead at once on the d-pad and the stick, ends at its prompt."""
        self.battle((3, 3), TIE_LINE, "battle 1")

    def case_quit_question_by_pad(self):
        """Start at the prompt asks whether to quit; East turns it down, which ends the prompt: battle 2 begins."""
        self.settle("the next battle's prompt waiting")
        self.tap(PAD_START)
        self.b.wait_colour(5, 5, BROWN, 5, "the quit question")
        self.settle("the quit question waiting")
        self.tap(PAD_EAST)
        self.b.wait(f"{count(*RESULT_LINE, WHITE)} === 0", 5, "battle 2")

    def case_match_to_farewell_by_pad(self):
        """Battle 2 by pad to the final screen; South passes it, East answers No to playing again: the farewell; the pad gone, the page polls no more."""
        self.battle(TIE_LINE[0][-1], BATTLE_2, "battle 2", final=True)
        self.settle("the final screen waiting")
        self.tap(PAD_SOUTH)
        self.b.wait_colour(5, 5, CYAN, 5, "the play-again question")
        self.settle("the play-again question waiting")
        self.tap(PAD_EAST)
        self.b.wait("kelmoryProbe.ended", 10, "the farewell")
        self.check(self.b.js("return document.getElementById('console').textContent").count("Thank you for playing") == 1,
                   "no farewell shown")
        polls = self.b.js("kelmoryPad.plug(false); return kelmoryPad.polls")
        self.b.wait(f"kelmoryPad.polls > {polls}", 3, "a poll that finds no pad")
        seen = self.b.js("return kelmoryPad.polls")
        time.sleep(0.3)
        self.check(self.b.js("return kelmoryPad.polls") == seen, "the page polls on with no pad connected")

    CASES = ("no_pad_no_polling", "questions_by_pad", "battle_by_pad", "quit_question_by_pad",
             "match_to_farewell_by_pad")

    def run(self):
        self.b.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
        super().run()


def play_in_browser(site, kind):
    """One browser plays a story of `kind` on the site served from here."""
    server = Server(site)
    try:
        browser = Browser()
        try:
            session = kind(browser, server, site) if kind is ShareSession else kind(browser, server)
            session.run()
            return session.results
        finally:
            browser.close()
    finally:
        server.close()


# The parts, each in a browser of its own: make test runs them side by side,
# as tests of their own, the longest-running first (as --list-parts lists
# them), so that the short ones fill in around it. Most of each part's time
# is the game's own real time: the tuned match's two tunes (11 and 7 s),
# kept's title tune before it leaves the instructions, play's and resume's
# matches.
PARTS = {
    "tuned": lambda site: play_in_browser(site, TunedMatchSession),
    "share": lambda site: play_in_browser(site, ShareSession),
    "resume": lambda site: play_in_browser(site, ResumeSession),
    "play": lambda site: play_in_browser(site, Session),
    "review": lambda site: play_in_browser(site, lambda b, server: ReviewSession(b, server, desktop_program(site))),
    "kept": lambda site: play_in_browser(site, KeptGameSession),
    "grid": lambda site: play_in_browser(site, GridSession),
    "told": lambda site: play_in_browser(site, told_test.ToldSession),
    "site": lambda site: site_test.run(site, site_test.INSTALLED),
    "site-update": lambda site: site_test.run(site, site_test.UPDATES),
    "pad": lambda site: play_in_browser(site, PadSession),
}


def main():
    args = sys.argv[1:]
    if args == ["--list-parts"]:
        print("\n".join(PARTS))
        return 0
    if not 1 <= len(args) <= 2 or not os.path.isfile(os.path.join(args[0], "index.html")) or \
            (len(args) == 2 and args[1] not in PARTS):
        print(f"usage: web_test.py <site-folder with index.html> [{'|'.join(PARTS)}]\n"
              "       web_test.py --list-parts", file=sys.stderr)
        return 2
    results = []
    for name in args[1:] or PARTS:
        results += PARTS[name](args[0])
    passed = sum(1 for _, ok, _ in results if ok)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
