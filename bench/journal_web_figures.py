#!/usr/bin/python3
"""Figures of the game kept in the page (the run's journal in localStorage),
in Debian's headless Chromium: one whole easy match with sound is played as
a user would (by keys and clicks in turn) to the play-again question; then

  1. the size of the journal kept: its bytes, and the characters stored;
  2. the page closed and opened again, several times: how long from
     opening the page (the navigation's start: the page's performance.now())
     to its first real frame (the first with anything but black) and to
     going on live, and, of that, from the start of its program to live
     (the program's own start, the same for a new game, and playing the
     journal at once); the canvas must be the one the page was closed on;
  3. on the way, the page left with no input since the last (the sound
     answer, the move the computer answered, the match's last move) at the
     instructions after the title tune, in a human turn after the
     computer's reply and at the final screen after its tune, and opened
     again as often: how long from opening the page to its first frame,
     which must be the screen left (what came after the input is not made
     again in real time);

each against a static page (a 640x480 canvas put up by one inline script:
bench/page_figures.py) closed and opened again as often in the same browser.

Usage: bench/journal_web_figures.py [site-folder=build/web] [reopenings=7]
(build the site first: make build-web)
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from kelmory_browser import Browser, Keys, Server, count, BLUE, GREEN, CYAN, MAGENTA, WHITE  # noqa: E402
from play_match import settled, board, legal_moves, cursor  # noqa: E402
from kelmory_browser import square_x, square_y  # noqa: E402
from page_figures import StaticPage, load_and_cores  # noqa: E402


# The final screen: its prompt, narrower than a battle's, on the bottom line.
AT_FINAL_PROMPT = (f"{count(100, 445, 440, 34, GREEN)} >= 100 && {count(100, 445, 90, 34, GREEN)} === 0 && "
                   f"{count(100, 403, 440, 20, WHITE)} > 50")


def left_and_back(b, address, reopenings):
    """The page left where the program now waits, with no input since the
    last, and opened again `reopenings` times: each time, ms from opening
    the page to its first frame, which must be the screen left."""
    settled(b)
    before = b.canvas_png()
    first = []
    for _ in range(reopenings):
        b.reopen(address)
        b.wait("KelmoryJournal.resumedRun", 20, "the kept match resumed")
        settled(b)
        shown, frames = b.js("return [kelmoryProbe.firstRealFrameMs, kelmoryProbe.frames]")
        if b.canvas_png() != before or frames != 1:
            raise RuntimeError(f"not the screen left, alone ({frames} frames shown)")
        first.append(shown)
    return first


def static_reopened(b, static, reopenings):
    """The static page opened, then closed and opened again `reopenings`
    times: each time, ms from opening it to its picture put up."""
    b.reopen(static.url())
    b.wait("window.staticFrameMs", 10, "the static page")
    shown = []
    for _ in range(reopenings):
        b.reopen(static.url())
        shown.append(b.wait("window.staticFrameMs", 10, "the static page"))
    return shown


def spread(times, digits=0):
    return (f"median {statistics.median(times):.{digits}f} ms, min {min(times):.{digits}f}, "
            f"max {max(times):.{digits}f}")


def play_to_play_again(b, leave=None):
    """One whole match, to the play-again question; `leave(where)` is called
    the first time the program waits at the instructions, in a human turn
    after the computer's reply and at the final screen."""
    use_keys = True
    left = set()

    def leave_once(where):
        if leave is not None and where not in left:
            left.add(where)
            leave(where)
    for _ in range(400):
        settled(b)
        bg = b.colour_at(5, 5)
        if bg == CYAN:
            return
        if bg == GREEN:
            b.keys("y")
        elif b.count_colour(0, 0, 640, 480, BLUE) > 100000:
            leave_once("instructions")
            b.keys(" ")
        elif bg == MAGENTA:
            b.keys("y")
        elif b.js(f"return {AT_FINAL_PROMPT}"):
            leave_once("final screen")
            b.keys(" ")
        else:
            cells = board(b)
            if "c" in cells.values() and "h" in cells.values():
                leave_once("human turn")
            empty = sum(1 for v in cells.values() if v == ".")
            moves = legal_moves(cells, empty == 25 or (empty == 24 and list(cells.values()).count("c") == 1))
            if not moves:
                b.click(320, 240) if use_keys else b.keys(" ")
                continue
            col, row = moves[0]
            at = cursor(b)
            if use_keys and at is not None:
                dc, dr = col - at[0], row - at[1]
                keys = [Keys.ARROW_RIGHT if dc > 0 else Keys.ARROW_LEFT] * abs(dc)
                keys += [Keys.ARROW_DOWN if dr > 0 else Keys.ARROW_UP] * abs(dr)
                b.keys(*keys, Keys.ENTER)
            else:
                b.click(square_x(col), square_y(row))
            use_keys = not use_keys
    raise RuntimeError("the match did not come to the play-again question")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    reopenings = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    print(f"at the start: {load_and_cores()}")
    server = Server(folder)
    static = StaticPage()
    b = Browser(1280, 960)
    try:
        address = server.url("?easy")
        b.driver.get(address)
        back = {}
        play_to_play_again(b, lambda where: back.setdefault(where, left_and_back(b, address, reopenings)))
        stored = b.js("return localStorage.getItem('kelmory.run')")
        before = b.canvas_png()
        first, live, program = [], [], []
        resumed = None
        for _ in range(reopenings):
            b.reopen(address)
            resumed = b.wait("KelmoryJournal.resumedRun", 20, "the kept match resumed")
            b.wait("kelmoryProbe.idle", 10, "the resumed game waiting for input")
            if b.canvas_png() != before:
                raise RuntimeError("the canvas differs from the one the page was closed on")
            first.append(b.js("return kelmoryProbe.firstRealFrameMs"))
            live.append(resumed["atMs"])
            program.append(resumed["ms"])
        static_shown = static_reopened(b, static, reopenings)
        print(f"journal of a whole match with sound: {resumed['bytes']} bytes, {resumed['polls']} polls; "
              f"{len(stored)} characters stored (base64)")
        print(f"a whole match kept, opened again {reopenings} times: opening -> first real frame "
              f"{spread(first)}; opening -> live {spread(live)}; of that, start of the program -> live "
              f"{spread(program, 1)}")
        for where, shown in back.items():
            print(f"left at the {where}, opened again {reopenings} times: opening -> the screen left as its "
                  f"first frame {spread(shown)}")
        print(f"the static page, opened again {reopenings} times in the same browser: opening -> its picture "
              f"{spread(static_shown)}")
    finally:
        b.close()
        static.close()
        server.close()
    print(f"at the end: {load_and_cores()}")


if __name__ == "__main__":
    main()
