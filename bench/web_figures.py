#!/usr/bin/python3
"""Figures of the browser edition in Debian's headless Chromium, each beside
the same figure of a static page (a 640x480 canvas put up by one inline
script: bench/page_figures.py) taken in the same run:

  1. the size of the site folder, raw and gzipped (each file at gzip -9);
  2. opening the page to its first real frame (the first with anything but
     black: the canvas may be put up black before the program's first
     screen), the page's performance.now() at that putImageData, so from
     the navigation's start; each launch a fresh Chromium with a fresh
     profile: the first visit, then a reload (from the service worker's
     copy); the static page's first visit and reload in the same browser;
  3. key press to changed frame inside the page (the keydown's time stamp to
     the next putImageData), arrow keys in the human's turn, and whether
     that frame goes up in the key event's own task; beside it the same of
     the static page, which puts its whole picture up again in its key
     handler;
  4. the CPU share and wake-ups of the page's own renderer process (found by
     a busy loop in the page, not the browser's own UI renderers) while the
     game waits for input, with the driver let go first (no DevTools
     session, as a person has the page: a session keeps the service worker
     running for good): 10 s at the sound question, and in the human's turn
     the minute from 5 s after it began and the minute after (in all, and
     the median 5 s slice, and which threads woke), each in a browser of its
     own; then the static page in a browser of its own the same way; also,
     with the driver attached, the timers the page set and the program's
     wake-ups in 10 s at the sound question;
  5. the tone lengths in samples, taken from the audio graph: the title tune,
     the click of Enter and the computer's move beep.

Usage: bench/web_figures.py [site-folder=build/web] [launches=7] [key-presses=40]
(build the site first: make build-web)
"""
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from kelmory_browser import (Browser, Keys, Server, tones, square_y, square_edge_x,  # noqa: E402
                             BLUE, GREEN, RED, MAGENTA, WHITE)
from page_figures import StaticPage, describe, load_and_cores, page_renderer, quiet_share  # noqa: E402


def site_size(folder):
    raw = packed = 0
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, compresslevel=9))
        print(f"  {name}: {len(data)} bytes, {len(gzip.compress(data, compresslevel=9))} gzipped")
    print(f"site folder: {raw} bytes ({raw / 1024:.0f} KiB) raw, {packed} bytes ({packed / 1024:.0f} KiB) gzipped")


def spread(times):
    return f"median {statistics.median(times):.0f} ms, min {min(times):.0f}, max {max(times):.0f}"


def first_frames(server, static, launches):
    got = {"first visit": [], "reload": [], "first put up, first visit": [], "static first visit": [],
           "static reload": []}
    for launch in range(launches):
        b = Browser()
        try:
            server.reset_requests()
            b.driver.get(server.url())
            got["first visit"].append(b.wait("kelmoryProbe.firstRealFrameMs", 10, "the first real frame"))
            got["first put up, first visit"].append(b.js("return kelmoryProbe.firstFrameMs"))
            b.wait_worker_active()
            if launch == 0:
                counts = server.request_counts()
                print("requests of a first visit, to the service worker in charge: " +
                      ", ".join(f"{name} {n}" for name, n in sorted(counts.items())))
            b.driver.refresh()
            got["reload"].append(b.wait("kelmoryProbe.firstRealFrameMs", 10, "the first real frame"))
            b.driver.get(static.url())
            got["static first visit"].append(b.wait("window.staticFrameMs", 10, "the static page"))
            b.driver.refresh()
            got["static reload"].append(b.wait("window.staticFrameMs", 10, "the static page"))
        finally:
            b.close()
    print(f"opening -> first real frame ({launches} fresh launches): first visit {spread(got['first visit'])} "
          f"(the canvas first put up: {spread(got['first put up, first visit'])}); "
          f"reload from the service worker's copy {spread(got['reload'])}")
    print(f"  the static page, same browsers: first visit {spread(got['static first visit'])}; "
          f"reload {spread(got['static reload'])}")


def to_human_turn(b, sound, at_question=None):
    b.wait_colour(5, 5, GREEN, 5, "the sound question")
    b.wait("kelmoryProbe.idle", 5)
    if at_question is not None:
        at_question()
    if sound:
        b.js("kelmoryProbe.record()")
    b.keys("y" if sound else "n")
    b.wait_colour(620, 240, BLUE, 30, "the instructions")
    b.wait("kelmoryProbe.idle", 5)
    b.keys(" ")
    b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
    b.wait("kelmoryProbe.idle", 5)
    b.keys("y")
    b.wait_colour(square_edge_x(3), square_y(3), WHITE, 5, "the human's turn")
    b.wait("kelmoryProbe.idle", 5)


# Arrow keys a person presses, at most ten a second: the page shows a frame a
# refresh (1/60 s) after the one before at the soonest, so a key pressed
# sooner than that after a frame is answered with the next refresh.
PRESS_GAP_S = 0.1

MINUTES = ("the first minute from 5 s in", "the minute after it")


def waiting_and_latency(server, static, presses):
    b = Browser()
    try:
        b.driver.get(server.url())

        def at_question():
            b.wait("kelmoryProbe.untilInput", 5, "the program asleep until input")
            b.wait_worker_active()
            print(f"waiting at the sound question (10 s, the driver attached): {describe(quiet_share(b, 10))}")
        to_human_turn(b, sound=False, at_question=at_question)
        b.wait("kelmoryProbe.untilInput", 5, "the program asleep until input")
        b.js("kelmoryProbe.keyToFrameMs = []")
        b.js(SAME_TASK)
        for i in range(presses):
            n = b.js("return kelmoryProbe.keyToFrameMs.length")
            time.sleep(PRESS_GAP_S)  # the player's pace, not a wait for the page
            b.keys(Keys.ARROW_RIGHT if i % 2 == 0 else Keys.ARROW_LEFT)
            b.wait(lambda: b.js("return kelmoryProbe.keyToFrameMs.length") > n, 3, "the changed frame")
            b.wait("kelmoryProbe.idle", 3)
        game = b.js("return kelmoryProbe.keyToFrameMs")
        same, later = b.js("return [kelmoryKeyTask.same, kelmoryKeyTask.later]")
        print(f"arrow key -> changed frame in the page: {latency(game)}; the frame put up in the key's own "
              f"task {same} times, in a later task {later} times")
        b.driver.get(static.url())
        b.wait("window.staticFrameMs", 5, "the static page")
        for i in range(presses):
            time.sleep(PRESS_GAP_S)
            b.keys(Keys.ARROW_RIGHT)
            b.wait(f"window.staticKeyToFrameMs.length > {i}", 3, "the static page's new frame")
        reference = b.js("return window.staticKeyToFrameMs")
        print(f"  key -> new frame on the static page (its handler puts the picture up): {latency(reference)}; "
              f"the page's median {statistics.median(game) / statistics.median(reference):.2f} times the static page's")
    finally:
        b.close()


def unwatched(b, name, windows):
    """The page's renderer with the driver let go (no DevTools session,
    which keeps a service worker running for good), from 5 s after the
    page came to wait: `windows` of (what, seconds) one after the other."""
    pid = page_renderer(b)
    b.let_go()
    time.sleep(4)  # with the busy loop's second: 5 s
    shares = []
    for what, seconds in windows:
        shares.append(quiet_share(b, seconds, probe=False, pid=pid))
        print(f"{name}, {what}: {describe(shares[-1])}")
    return shares


def waiting_unwatched(server, static):
    """The renderer's CPU and wake-ups while the page waits for input, each
    in a browser of its own that the driver has let go: the game at the
    sound question and in the human's turn, then the static page."""
    b = Browser(keep_open=True)
    try:
        b.driver.get(server.url())
        b.wait_colour(5, 5, GREEN, 5, "the sound question")
        b.wait("kelmoryProbe.untilInput", 5, "the program asleep until input")
        question = unwatched(b, "waiting at the sound question", [("10 s", 10)])[0]
    finally:
        b.close()
    b = Browser(keep_open=True)
    try:
        b.driver.get(server.url())
        to_human_turn(b, sound=False)
        # The answer's key started the audio context; it is suspended after a
        # second of silence.
        b.wait("kelmoryProbe.audio === null || kelmoryProbe.audio.context.state === 'suspended'", 5)
        b.wait("kelmoryProbe.untilInput", 5, "the program asleep until input")
        turn = unwatched(b, "waiting in the human's turn", [(minute, 60) for minute in MINUTES])
    finally:
        b.close()
    b = Browser(keep_open=True)
    try:
        b.driver.get(static.url())
        b.wait("window.staticFrameMs", 5, "the static page")
        reference = unwatched(b, "the static page", [("its first 10 s from 5 s in", 10)] +
                              [(minute, 60) for minute in MINUTES])
    finally:
        b.close()
    for what, game, ref in (("at the sound question, 10 s", question, reference[0]),
                            (f"in the human's turn, {MINUTES[0]}", turn[0], reference[1]),
                            (f"in the human's turn, {MINUTES[1]}", turn[1], reference[2])):
        print(f"  {what}: the page's renderer {game['cpu']:.4f}% against the static page's {ref['cpu']:.4f}% "
              f"({game['cpu'] / ref['cpu']:.2f} times), wake-ups {game['wake_ups']:.2f}/s against "
              f"{ref['wake_ups']:.2f}/s")


def latency(times):
    times = sorted(times)
    p90 = times[int(0.9 * (len(times) - 1))]
    return (f"median {statistics.median(times):.2f} ms, p90 {p90:.2f} ms, max {times[-1]:.2f} ms "
            f"({len(times)} presses)")


# Whether the frame that answers a key is put up in the key event's own task
# (in the handler, or in the microtasks after it, where the program resumes)
# or in a later one: a message posted in the key's handler is the next task.
SAME_TASK = """
    window.kelmoryKeyTask = {open: false, waiting: false, same: 0, later: 0};
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { kelmoryKeyTask.open = false; };
    window.addEventListener('keydown', () => {
      kelmoryKeyTask.open = kelmoryKeyTask.waiting = true;
      channel.port2.postMessage(0);
    }, true);
    const present = KelmoryDisplay.present;
    KelmoryDisplay.present = function (...args) {
      const result = present.apply(this, args);
      if (kelmoryKeyTask.waiting) {
        kelmoryKeyTask.waiting = false;
        ++kelmoryKeyTask[kelmoryKeyTask.open ? 'same' : 'later'];
      }
      return result;
    };"""


def tone_lengths(server):
    b = Browser()
    try:
        b.driver.get(server.url())
        to_human_turn(b, sound=True)
        b.keys(Keys.ARROW_UP, Keys.ENTER)  # the click of Enter, then the computer's move and beep
        b.wait(lambda: b.count_colour(180, 80, 300, 300, RED) > 500, 5, "the computer's move")
        b.wait("kelmoryProbe.idle", 5)
        # The recorder hands its samples over in batches: until all are in.
        rec = b.wait(lambda: (lambda r: r if len(tones(r)) >= 19 else None)(b.js("return kelmoryProbe.recording")),
                     5, "the recorded sounds")
    finally:
        b.close()
    rate = rec["sampleRate"]
    found = tones(rec)
    per_ms = rate / 1000
    title = found[:16]
    written = [525, 525, 525, 787, 262, 525, 525, 525, 525, 787, 262, 525, 525, 525, 525, 1575]
    exact = sum(1 for t, ms in zip(title, written) if t[1] == ms * per_ms)
    print(f"title tune at {rate} Hz: {exact} of 16 notes exact to the sample; lengths in samples: "
          + " ".join(str(t[1]) for t in title) + "; pitches: " + " ".join(f"{t[2]:.1f}" for t in title))
    rest = found[16:]
    # After the title: the answer's beep (first move), the click, the move beep.
    for name, (hz, ms) in (("first-move answer beep", (350, 10)), ("Enter click", (524, 7)),
                           ("computer move beep", (350, 10))):
        t = rest.pop(0) if rest else None
        print(f"{name}: {t[1] if t else None} samples (written {ms} ms = {ms * per_ms:.0f}) at {t[2]:.1f} Hz "
              f"(written {hz})"
              if t else f"{name}: not recorded")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    launches = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    presses = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    print(f"at the start: {load_and_cores()}")
    site_size(folder)
    server = Server(folder)
    static = StaticPage()
    try:
        first_frames(server, static, launches)
        waiting_and_latency(server, static, presses)
        waiting_unwatched(server, static)
        tone_lengths(server)
    finally:
        static.close()
        server.close()
    print(f"at the end: {load_and_cores()}")


if __name__ == "__main__":
    main()
