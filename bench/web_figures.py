#!/usr/bin/python3
"""Figures of the browser edition in Debian's headless Chromium.

  1. the size of the site folder, raw and gzipped (each file at gzip -9);
  2. navigation to the first frame, each launch a fresh Chromium with a fresh
     profile (the page's performance.now() at its first putImageData);
  3. key press to changed frame inside the page (the keydown's time stamp to
     the next putImageData), arrow keys in the human's turn;
  4. the CPU share of the renderer processes (and of all Chromium's
     processes) while the game waits for a key, from /proc/<pid>/stat over
     60 s from 5 s after the turn began (in all, and the median 5 s slice),
     and the same for a static page in the same browser for comparison;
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

TICKS = os.sysconf("SC_CLK_TCK")


def site_size(folder):
    raw = packed = 0
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, compresslevel=9))
        print(f"  {name}: {len(data)} bytes, {len(gzip.compress(data, compresslevel=9))} gzipped")
    print(f"site folder: {raw} bytes ({raw / 1024:.0f} KiB) raw, {packed} bytes ({packed / 1024:.0f} KiB) gzipped")


def first_frames(server, launches):
    times = []
    for _ in range(launches):
        b = Browser()
        try:
            b.driver.get(server.url())
            times.append(b.wait("kelmoryProbe.firstFrameMs", 10, "the first frame"))
        finally:
            b.close()
    print(f"navigation -> first frame: median {statistics.median(times):.0f} ms, "
          f"min {min(times):.0f}, max {max(times):.0f} ({launches} fresh launches)")


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def is_renderer(pid):
    # Chromium's children rewrite their argv: NULs and blanks both separate.
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read().replace(b"\0", b" ").split()
    except OSError:
        return False
    return b"--type=renderer" in words


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def cpu_share(b, seconds, slice_seconds=5):
    """CPU shares over `seconds`: the renderer processes' in all and in the
    median slice of `slice_seconds` (bursts of the browser's own work stand
    out against it), and all of Chromium's processes'."""
    pids = descendants(b.driver.service.process.pid)
    renderers = [p for p in pids if is_renderer(p)]
    r0, a0, t0 = cpu_ticks(renderers), cpu_ticks(pids), time.monotonic()
    slices = []
    last = r0
    for _ in range(int(seconds / slice_seconds)):
        time.sleep(slice_seconds)  # the measurement's window, not a wait for the page
        now = cpu_ticks(renderers)
        slices.append(now - last)
        last = now
    r1, a1, t1 = cpu_ticks(renderers), cpu_ticks(pids), time.monotonic()
    span = (t1 - t0) * TICKS
    median = 100 * statistics.median(slices) / (slice_seconds * TICKS)
    return 100 * (r1 - r0) / span, median, 100 * (a1 - a0) / span, len(renderers), max(slices) * 1000 // TICKS


def report_cpu(what, b, seconds):
    renderer, median, everything, n, burst = cpu_share(b, seconds)
    print(f"{what} ({seconds} s): renderer {renderer:.2f}% of one core ({n} renderer processes), "
          f"median 5 s slice {median:.2f}%, largest slice {burst} ms of CPU; "
          f"all Chromium processes {everything:.2f}%")


def blank_page_cpu(b, seconds):
    """The same measure on a page with nothing running, in the same browser,
    for comparison."""
    b.driver.get("data:text/html,<title>blank</title><p>blank")
    b.wait("document.readyState === 'complete'", 5)
    report_cpu("CPU of a static page in the same browser, for comparison", b, seconds)


def to_human_turn(b, sound):
    b.wait_colour(5, 5, GREEN, 5, "the sound question")
    b.wait("kelmoryProbe.idle", 5)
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


def waiting_and_latency(server, presses):
    b = Browser()
    try:
        b.driver.get(server.url())
        to_human_turn(b, sound=False)
        # The answer's key started the audio context; it is suspended after a
        # second of silence.
        b.wait("kelmoryProbe.audio === null || kelmoryProbe.audio.context.state === 'suspended'", 5)
        # Steady waiting: the browser's own work after the page's start and
        # the audio's suspension is over first.
        time.sleep(5)
        seconds = 60
        report_cpu("CPU while waiting in the human's turn", b, seconds)
        b.js("kelmoryProbe.keyToFrameMs = []")
        for i in range(presses):
            n = b.js("return kelmoryProbe.keyToFrameMs.length")
            b.keys(Keys.ARROW_RIGHT if i % 2 == 0 else Keys.ARROW_LEFT)
            b.wait(lambda: b.js("return kelmoryProbe.keyToFrameMs.length") > n, 3, "the changed frame")
            b.wait("kelmoryProbe.idle", 3)
        lat = sorted(b.js("return kelmoryProbe.keyToFrameMs"))
        p90 = lat[int(0.9 * (len(lat) - 1))]
        print(f"arrow key -> changed frame in the page: median {statistics.median(lat):.2f} ms, "
              f"p90 {p90:.2f} ms, max {lat[-1]:.2f} ms ({len(lat)} presses)")
        blank_page_cpu(b, seconds)
    finally:
        b.close()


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
    site_size(folder)
    server = Server(folder)
    try:
        first_frames(server, launches)
        waiting_and_latency(server, presses)
        tone_lengths(server)
    finally:
        server.close()


if __name__ == "__main__":
    main()
