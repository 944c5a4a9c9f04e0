#!/usr/bin/python3
"""Tone lengths of the browser edition, to the sample, quiet and under load,
in Debian's headless Chromium.

Each row is one page load: the sound question answered Yes, the title tune,
then a game played by keys (an arrow at random and Enter, a space for the
next battle, Y to play on) until the program has made at least SOUNDS clicks
and beeps, then Esc and Y. The speaker is tapped for the tests
(Browser.start_recording), so every sample it made is measured against the
written lengths by bench/tone_lengths.py, which checks itself first on
synthetic sound. What the program asked for is taken in the page: the
page's tone calls, with their stamps on the program's clock. Rows:

  quiet       nothing else started;
  busy        2 x nproc busy loops beside Chromium for the whole run;
  stall-60    the page's main thread held up 60 ms (a long task: a busy loop
              in a timer callback) at STALLS random moments, 0.1-1.1 s apart,
              from the title tune on;
  stall-150   the same, 150 ms.

Usage: bench/web_tone_figures.py [site-folder=build/web] [sounds=50] [stalls=50] [rows...]
(build the site first: make build-web; with TONE_FIGURES_KEEP=<folder>, each
run's recording and the page's tone calls are kept there as JSON)
"""
import json
import os
import random
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, here)
from kelmory_browser import Browser, Keys, Server, at, BLUE, BROWN, MAGENTA  # noqa: E402
import tone_lengths  # noqa: E402

ROWS = ("quiet", "busy", "stall-60", "stall-150")

# The page's tone calls, as the desktop trace has them, and when they came on
# the page's clock: [us, hz, ms] in order; the clicks and beeps after the
# title tune counted.
TONE_LOG = """
window.kelmoryBench = {tones: [], sounds: 0, clicks: 0, game: 0, stalls: []};
const log = window.kelmoryBench, tone = KelmorySound.tone.bind(KelmorySound);
let last = 0;
KelmorySound.tone = function (hz, atUs, ...rest) {
  log.tones.push([atUs, hz, performance.now()]);
  if (hz !== 0 && last === 0) {
    ++log.sounds;
    if (hz === 524) ++log.clicks;
    if (log.sounds > 16 && (hz === 524 || hz === 350)) ++log.game;
  }
  last = hz;
  return tone(hz, atUs, ...rest);
};
"""

# Long tasks at random moments: a timer callback that spins for its length;
# each one's start and length (ms) logged.
STALLS = """
const count = arguments[0], ms = arguments[1], log = window.kelmoryBench;
let left = count;
(function next() {
  if (left-- <= 0) return;
  setTimeout(function () {
    const t0 = performance.now();
    while (performance.now() - t0 < ms) {}
    log.stalls.push([t0, performance.now() - t0]);
    next();
  }, 100 + Math.random() * 1000);
})();
"""


def cpu_jiffies():
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    return sum(v) - v[3] - v[4], sum(v)


def attempt(b):
    """An arrow and Enter, then until the program has read the Enter (its
    click is in the log), so that keys never pile up ahead of it. No click
    within 3 s: a prompt or question is up; a space and Y answer it."""
    clicks = b.js("return kelmoryBench.clicks")
    b.keys(random.choice((Keys.ARROW_UP, Keys.ARROW_DOWN, Keys.ARROW_LEFT, Keys.ARROW_RIGHT)), Keys.ENTER)
    try:
        b.wait(lambda: b.js("return kelmoryBench.clicks") > clicks, 3, "the click")
    except TimeoutError:
        b.keys(" ", "y")


def play(server, row, sounds, stalls):
    busy = []
    t0 = time.monotonic()
    c0 = cpu_jiffies()
    if row == "busy":
        busy = [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL) for _ in range(2 * cores())]
    b = Browser()
    try:
        b.driver.get(server.url())
        b.wait("window.kelmoryProbe && kelmoryProbe.idle", 10, "the sound question")
        b.js(TONE_LOG)
        b.start_recording()
        stall_ms = int(row.split("-")[1]) if row.startswith("stall-") else 0
        if stall_ms:
            b.js(STALLS, stalls, stall_ms)
        b.keys("y")
        b.wait_colour(620, 240, BLUE, 40, "the instructions after the tune")
        b.keys(" ")
        b.wait_colour(5, 5, MAGENTA, 10, "the first-move question")
        b.keys("y")
        deadline = time.monotonic() + 600
        while (b.js("return kelmoryBench.game") < sounds
               or (stall_ms and b.js("return kelmoryBench.stalls.length") < stalls)):
            if time.monotonic() > deadline:
                raise TimeoutError(f"{row}: not {sounds} clicks and beeps in time")
            attempt(b)
        # Esc asks to quit; at the play-again question it answers no and
        # the program ends by itself.
        for _ in range(5):
            if b.js("return kelmoryProbe.ended"):
                break
            b.keys(Keys.ESCAPE)
            try:
                b.wait(f"kelmoryProbe.ended || {at(5, 5, BROWN)}", 5, "the quit question")
                if not b.js("return kelmoryProbe.ended"):
                    b.keys("y")
                break
            except TimeoutError:
                pass
        else:
            raise TimeoutError(f"{row}: Esc did not bring the quit question (pixel 5,5: {b.js('return kelmoryProbe.rgbAt(5, 5)')})")
        b.wait("kelmoryProbe.ended", 10, "the program's end")
        asked = b.js("return kelmoryBench.tones")
        want = len(tone_lengths.asked_sounds([(us, hz) for us, hz, _ in asked]))
        rec = tone_lengths.settled_recording(b, want)
        stalls_seen = b.js("return kelmoryBench.stalls")
    finally:
        b.close()
        for p in busy:
            p.kill()
            p.wait()
    c1 = cpu_jiffies()
    if os.environ.get("TONE_FIGURES_KEEP"):
        os.makedirs(os.environ["TONE_FIGURES_KEEP"], exist_ok=True)
        with open(os.path.join(os.environ["TONE_FIGURES_KEEP"], f"web-{row}.json"), "w") as f:
            json.dump({"recording": rec, "asked": asked, "stalls": stalls_seen}, f)
    rate = rec["sampleRate"]
    moments = spans = None
    if stalls_seen:
        # A long task that began while a tone sounded holds up the call that ends it.
        moments = [(t, t + ms) for t, ms in stalls_seen]
        spans = tone_lengths.sound_spans([(ms, hz) for _, hz, ms in asked])
    result, lines = tone_lengths.figures(tone_lengths.regions_from_runs(rec["runs"]), rate,
                                         [(int(us), int(hz)) for us, hz, _ in asked],
                                         moments=moments, spans=spans)
    for line in lines[:20]:
        print("  " + line)
    if len(lines) > 20:
        print(f"  ... and {len(lines) - 20} more")
    print("  " + tone_lengths.summary_line(row, result, rate), flush=True)
    result.update(seconds=time.monotonic() - t0, rate=rate,
                  cpu=100 * (c1[0] - c0[0]) / max(1, c1[1] - c0[1]),
                  loadavg=os.getloadavg()[0],
                  stalls=(len(stalls_seen), min((ms for _, ms in stalls_seen), default=0),
                          max((ms for _, ms in stalls_seen), default=0)))
    return result


def cores():
    """The cores this script may run on (taskset), as nproc counts them."""
    return len(os.sched_getaffinity(0))


def describe(row, r):
    if row == "quiet":
        return "quiet"
    if row == "busy":
        return f"{2 * cores()} busy loops"
    n, lo, hi = r["stalls"]
    return f"main thread held up {row.split('-')[1]} ms at {n} random moments ({lo:.0f}-{hi:.0f} ms)"


def main():
    args = sys.argv[1:]
    folder = args[0] if args else "build/web"
    sounds = int(args[1]) if len(args) > 1 else 50
    stalls = int(args[2]) if len(args) > 2 else 50
    rows = args[3:] or ROWS
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    if any(row not in ROWS for row in rows):
        print(f"rows: {' '.join(ROWS)}", file=sys.stderr)
        return 2
    started = time.monotonic()
    if tone_lengths.self_check() != 0:
        print("the analyser's self-check failed", file=sys.stderr)
        return 1
    print("analyser self-check: passed", flush=True)
    server = Server(folder)
    results = {}
    try:
        for row in rows:
            print(f"row {row}", flush=True)
            results[row] = play(server, row, sounds, stalls)
    finally:
        server.close()
    rate = next(iter(results.values()))["rate"]
    print(f"\nTone lengths of the browser edition ({folder}) in headless Chromium, recorded at {rate} Hz, "
          f"{cores()} cores;\neach run: the title tune and a game with at least {sounds} clicks and beeps.\n")
    print("| Run | machine CPU busy | load avg | tones | off by >= 1 sample | worst (samples) | tune rests off "
          "| sounds asked / not heard | asked lengths off | long tasks during a sound | seconds |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for row, r in results.items():
        print(f"| {describe(row, r)} | {r['cpu']:.0f}% | {r['loadavg']:.2f} | {r['tones']} | {r['off']} | "
              f"{r['worst']:+.0f} | {r['steps_off']} of {r['steps']} | {r['asked']} / {r['missing']} | "
              f"{r['asked_off']} (worst {r['asked_worst_us']:+.0f} us) | {r.get('moments_in_sound', '')} | "
              f"{r['seconds']:.0f} |")
    print(f"\nwhole script: {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
