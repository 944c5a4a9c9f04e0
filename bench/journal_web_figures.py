#!/usr/bin/python3
"""Figures of the game kept in the page (the run's journal in localStorage),
in Debian's headless Chromium: one whole easy match with sound is played as
a user would (by keys and clicks in turn) to the play-again question; then

  1. the size of the journal kept: its bytes, and the characters stored;
  2. the page closed and opened again, several times: how long the page took
     from the start of its program to going on live, the program's own
     start (the same for a new game) and playing the journal at once
     included; the canvas must be the one the page was closed on.

Usage: bench/journal_web_figures.py [site-folder=build/web] [reopenings=7]
(build the site first: make build-web)
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from kelmory_browser import Browser, Keys, Server, BLUE, GREEN, CYAN, MAGENTA  # noqa: E402
from play_match import settled, board, legal_moves, cursor  # noqa: E402
from kelmory_browser import square_x, square_y  # noqa: E402


def play_to_play_again(b):
    """One whole match, to the play-again question."""
    use_keys = True
    for _ in range(400):
        settled(b)
        bg = b.colour_at(5, 5)
        if bg == CYAN:
            return
        if bg == GREEN:
            b.keys("y")
        elif b.count_colour(0, 0, 640, 480, BLUE) > 100000:
            b.keys(" ")
        elif bg == MAGENTA:
            b.keys("y")
        else:
            cells = board(b)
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
    server = Server(folder)
    b = Browser(1280, 960)
    try:
        address = server.url("?easy")
        b.driver.get(address)
        play_to_play_again(b)
        stored = b.js("return localStorage.getItem('kelmory.run')")
        before = b.canvas_png()
        whole = []
        resumed = None
        for _ in range(reopenings):
            b.reopen(address)
            resumed = b.wait("KelmoryJournal.resumedRun", 20, "the kept match resumed")
            b.wait("kelmory.idle", 10, "the resumed game waiting for input")
            if b.canvas_png() != before:
                raise RuntimeError("the canvas differs from the one the page was closed on")
            whole.append(resumed["ms"])
        print(f"journal of a whole match with sound: {resumed['bytes']} bytes, {resumed['polls']} polls; "
              f"{len(stored)} characters stored (base64)")
        print(f"start of the program to live, {reopenings} reopenings: median {statistics.median(whole):.1f} ms, "
              f"min {min(whole):.1f}, max {max(whole):.1f}")
    finally:
        b.close()
        server.close()


if __name__ == "__main__":
    main()
