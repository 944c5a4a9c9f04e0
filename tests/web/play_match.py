#!/usr/bin/python3
"""Plays one whole easy match of the web edition in headless Chromium, as a
user would, by keys and clicks in turn, to "Game Over!", then declines another
match and reads the farewell page. Saves screenshots of the stages to a
folder. A check by eye and a demonstration, not a test.

Usage: play_match.py <site-folder | address of a served site> <screenshot-folder>
(an address such as http://127.0.0.1:8000/ is what `make web` serves)
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelmory_browser import (Browser, Keys, Server, square_x, square_y, square_edge_x,  # noqa: E402
                             BLUE, GREEN, CYAN, RED, MAGENTA, WHITE)


def settled(b, timeout=30):
    """Until the program waits for input with an unchanging frame: asleep
    until input (its frames all shown), or idling again and again for 0.3 s
    since the last new frame."""
    mark = [None]

    def quiet():
        if b.js("return kelmoryProbe.ended"):
            return True
        frames, idles, idle, asleep = b.js("return [kelmoryProbe.frames, kelmoryProbe.idleCount, kelmoryProbe.idle, "
                                           "kelmoryProbe.untilInput]")
        if idle and asleep:
            return True
        if mark[0] is None or mark[0][0] != frames:
            mark[0] = (frames, idles, time.monotonic())
            return False
        return idle and idles >= mark[0][1] + 2 and time.monotonic() - mark[0][2] >= 0.3
    b.wait(quiet, timeout, "the program waiting for input")


def board(b):
    """Owner of each square: 'h', 'c' or '.' (empty), by (col, row)."""
    cells = {}
    for col in range(1, 6):
        for row in range(1, 6):
            colour = b.colour_at(square_x(col), square_y(row))
            cells[col, row] = {BLUE: "h", RED: "c"}.get(colour, ".")
    return cells


def legal_moves(cells, first_move):
    moves = []
    for (col, row), owner in cells.items():
        if owner != "." or (first_move and (col, row) == (3, 3)):
            continue
        around = {cells.get(n, ".") for n in ((col, row - 1), (col, row + 1), (col - 1, row), (col + 1, row))}
        if "h" in around and "c" in around:
            continue
        if "c" in around and "h" not in around:
            continue
        moves.append((col, row))
    # Next to one's own pieces first: they make chains.
    moves.sort(key=lambda m: -sum(cells.get(n) == "h" for n in (
        (m[0], m[1] - 1), (m[0], m[1] + 1), (m[0] - 1, m[1]), (m[0] + 1, m[1]))))
    return moves


def cursor(b):
    for col in range(1, 6):
        for row in range(1, 6):
            if b.colour_at(square_edge_x(col), square_y(row)) == WHITE:
                return col, row
    return None


def main():
    site, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    server = None if site.startswith(("http://", "https://")) else Server(site)
    address = site.rstrip("/") + "/?easy" if server is None else server.url("?easy")
    b = Browser(1280, 960)
    step = 0

    def shot(name):
        nonlocal step
        step += 1
        path = os.path.join(shots, f"{step:02d}-{name}.png")
        b.driver.save_screenshot(path)
        print("screenshot", path, flush=True)

    try:
        b.driver.get(address)
        moves_by_key = moves_by_click = 0
        use_keys = True
        seen_game_over = False
        last_end = None
        for _ in range(400):
            settled(b)
            if b.js("return kelmoryProbe.ended"):
                shot("farewell")
                print(b.js("return document.getElementById('console').textContent"))
                break
            bg = b.colour_at(5, 5)
            if bg == GREEN:
                shot("sound-question")
                b.keys("y")
            elif b.count_colour(0, 0, 640, 480, BLUE) > 100000:
                shot("instructions")
                b.keys(" ")
            elif bg == MAGENTA:
                shot("first-move-question")
                b.keys("y")
            elif bg == CYAN:
                # The screen before this question was the final one.
                if last_end is not None:
                    seen_game_over = True
                    os.rename(last_end, last_end.replace("battle-end", "game-over"))
                    print("the last battle's end was the final screen:", last_end)
                shot("play-again-question")
                b.keys("n")
            else:
                cells = board(b)
                empty = sum(1 for v in cells.values() if v == ".")
                moves = legal_moves(cells, empty == 25 or (empty == 24 and list(cells.values()).count("c") == 1))
                if not moves:
                    shot("battle-end")
                    last_end = os.path.join(shots, f"{step:02d}-battle-end.png")
                    b.click(320, 240) if use_keys else b.keys(" ")
                    continue
                col, row = moves[0]
                at = cursor(b)
                if use_keys and at is not None:
                    keys = []
                    dc, dr = col - at[0], row - at[1]
                    keys += [Keys.ARROW_RIGHT if dc > 0 else Keys.ARROW_LEFT] * abs(dc)
                    keys += [Keys.ARROW_DOWN if dr > 0 else Keys.ARROW_UP] * abs(dr)
                    b.keys(*keys, Keys.ENTER)
                    moves_by_key += 1
                else:
                    b.click(square_x(col), square_y(row))
                    moves_by_click += 1
                use_keys = not use_keys
                if moves_by_key + moves_by_click in (1, 6):
                    settled(b)
                    shot(f"after-move-{moves_by_key + moves_by_click}")
        print(f"moves by key: {moves_by_key}, by click: {moves_by_click}, game over seen: {seen_game_over}")
        return 0 if seen_game_over and b.js("return kelmoryProbe.ended") else 1
    finally:
        b.close()
        if server is not None:
            server.close()


if __name__ == "__main__":
    sys.exit(main())
