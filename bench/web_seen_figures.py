#!/usr/bin/python3
"""What the player sees and hears of the computer's moves in the browser
edition, in Debian's headless Chromium: from each Enter to the frame that
shows the computer's answer (its flash), each flash's time on screen, each
move's beep as heard after the frame it goes with, and tones' lengths
against the written ones (bench/seen_analysis.py says how each is
measured).

Everything is taken in the page, on its clock (performance.now): each
frame as it is put on the canvas (the canvas's putImageData, wrapped: the
picture handed over, the board's 25 squares read from it), each Enter's
keydown time stamp, each tone call; the speaker is tapped for the tests
(Browser.start_recording), every sample with its audio frame, and the audio
context's output timestamps (getOutputTimestamp, taken every 50 ms, at each
frame and each tone) put those frames on the page's clock.

Each run plays MATCHES easy matches (?easy: the easy computer's moves follow
from the human's) by keys: each move's arrows and Enter typed at once,
THINK ms (1500 unless set) after the program has come to wait in the human's
turn (past the page's suspending its silent audio, 1.04 s after the last
tone: a move typed near that moment goes either way). Runs: sound on (Y at the sound question) or off (N), each
  quiet      nothing else started;
  busy       2 x nproc busy loops beside Chromium for the whole run;
  stalls     the page's main thread held up 60 to 150 ms (a long task: a
             busy loop in a timer callback) at random moments 0.1-1.1 s
             apart, from the sound question's answer to the match's end.
Confine the script to cores (taskset -c ...): the loops and the browser go
where it runs, and nproc counts those cores.

Usage: [THINK=ms] bench/web_seen_figures.py [site-folder=build/web] [matches=1] [runs...]
runs: on-quiet on-busy on-stalls off-quiet off-busy off-stalls (all unless given)
(build the site first: make build-web; with SEEN_FIGURES_KEEP=<folder>, each
run's page log and recording are kept there as JSON)
       bench/web_seen_figures.py --kept <folder> [matches=1]
(the rows again from the runs kept there)
"""
import json
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, here)
from kelmory_browser import (Browser, Keys, Server, count, square_x, square_y, square_edge_x,  # noqa: E402
                             BLUE, CYAN, GREEN, MAGENTA, WHITE)
import seen_analysis  # noqa: E402

RUNS = ("on-quiet", "on-busy", "on-stalls", "off-quiet", "off-busy", "off-stalls")

# The two battles of an easy match, as in seen_figures.sh: the human's
# squares, and how many moves the computer makes in each.
BATTLES = (([(3, 2), (4, 4), (1, 4), (1, 2), (4, 2), (5, 5)], 6),
           ([(4, 4), (5, 4), (2, 5), (3, 5), (4, 5), (5, 5)], 14))
BOTTOM_LINE = (100, 445, 440, 34)
RESULT_LINE = (100, 403, 440, 20)
AT_PROMPT = f"{count(*BOTTOM_LINE, GREEN)} >= 100"
AT_FINAL_PROMPT = f"{AT_PROMPT} && {count(100, 445, 90, 34, GREEN)} === 0"
WAITING = "kelmoryProbe.idle && kelmoryProbe.idleRun >= 3"

# The page's log, kelmorySeen: the board of every frame put on the canvas
# when it differs from the one before [ms, 25 letters], the moves shown so
# far (a square from light red to red), each Enter's keydown, each tone
# call [us, hz, ms], the audio context's clock [contextTime, performanceTime,
# currentTime, performance.now()] and the stalls [start ms, length ms].
SEEN_LOG = """
const log = window.kelmorySeen = {boards: [], moves: 0, enters: [], tones: [], clock: [], stalls: [],
                                  stop: false};
const LightRed = 0xff5555, Red = 0xaa0000;
const squares = [];
for (let row = 1; row <= 5; ++row) {
  for (let col = 1; col <= 5; ++col) squares.push([186 + 62 * (col - 1) + 16, 93 + 62 * (row - 1) + 16]);
}
function clock() {
  const audio = KelmorySound.audio;
  if (!audio || !audio.context || audio.context.state !== 'running') return;
  const t = audio.context.getOutputTimestamp();
  log.clock.push([t.contextTime || 0, t.performanceTime || 0, audio.context.currentTime, performance.now()]);
}
let last = null;
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, ...rest) {
  const result = put.call(this, image, dx, dy, ...rest);
  if (this.canvas.id !== 'screen' || image.width !== 640 || dx !== 0 || dy !== 0) return result;
  const t = performance.now(), d = image.data;
  let board = '';
  for (const [x, y] of squares) {
    const i = (y * 640 + x) * 4, rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
    board += rgb === LightRed ? 'L' : rgb === Red ? 'r' : '.';
  }
  if (board !== last) {
    if (last !== null) {
      for (let i = 0; i < 25; ++i) if (last[i] === 'L' && board[i] === 'r') ++log.moves;
    }
    log.boards.push([t, board]);
    last = board;
  }
  clock();
  return result;
};
const tone = KelmorySound.tone.bind(KelmorySound);
KelmorySound.tone = function (hz, atUs, ...rest) {
  log.tones.push([atUs, hz, performance.now()]);
  const result = tone(hz, atUs, ...rest);
  clock();
  return result;
};
window.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') log.enters.push(event.timeStamp);
}, true);
setInterval(clock, 50);
"""

# Long tasks of 60 to 150 ms at random moments until kelmorySeen.stop.
STALLS = """
const log = window.kelmorySeen;
(function next() {
  if (log.stop) return;
  setTimeout(function () {
    if (log.stop) return;
    const t0 = performance.now(), ms = 60 + Math.random() * 90;
    while (performance.now() - t0 < ms) {}
    log.stalls.push([t0, performance.now() - t0]);
    next();
  }, 100 + Math.random() * 1000);
})();
"""


def cores():
    """The cores this script may run on (taskset), as nproc counts them."""
    return len(os.sched_getaffinity(0))


def cpu_jiffies():
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    return sum(v) - v[3] - v[4], sum(v)


def arrows(start, square):
    (col, row), (c, r) = start, square
    keys = [Keys.ARROW_RIGHT if c > col else Keys.ARROW_LEFT] * abs(c - col)
    keys += [Keys.ARROW_DOWN if r > row else Keys.ARROW_UP] * abs(r - row)
    return keys + [Keys.ENTER]


def first_move_yes(b):
    b.wait_colour(5, 5, MAGENTA, 10, "the first-move question")
    b.wait_idle_after(b.idle_count() - 1, 5)
    b.keys("y")
    b.wait_colour(square_edge_x(3), square_y(3), WHITE, 10, "the highlighted centre square")


def play_match(b, think):
    """One match from the human's first turn to the play-again question."""
    done, cursor = b.js("return kelmorySeen.moves"), (3, 3)
    for number, (squares, moves) in enumerate(BATTLES, 1):
        if number > 1:
            b.keys(" ")
            b.wait(f"{count(*RESULT_LINE, WHITE)} === 0 && {WAITING}", 10, f"battle {number}")
        for n, square in enumerate(squares, 1):
            b.wait(WAITING, 20, "the human's turn")
            time.sleep(think / 1000)
            b.keys(*arrows(cursor, square))
            cursor = square
            if n < len(squares):
                b.wait(f"kelmorySeen.moves >= {done + n} && {WAITING}", 20, f"the answer to {square}")
            else:
                prompt = AT_FINAL_PROMPT if number == len(BATTLES) else AT_PROMPT
                b.wait(f"kelmorySeen.moves >= {done + moves} && {prompt} && {WAITING}", 60,
                       f"the end of battle {number}")
        done += moves
    b.keys(" ")
    b.wait_colour(5, 5, CYAN, 10, "the play-again question")
    b.wait_idle_after(b.idle_count() - 1, 5)


def play(server, run, matches, think):
    sound, load = run.split("-")
    busy = []
    t0 = time.monotonic()
    c0 = cpu_jiffies()
    if load == "busy":
        busy = [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL) for _ in range(2 * cores())]
    b = Browser()
    try:
        b.driver.get(server.url("?easy"))
        b.wait("window.kelmoryProbe && kelmoryProbe.idle", 10, "the sound question")
        b.js(SEEN_LOG)
        if sound == "on":
            b.start_recording()
        if load == "stalls":
            b.js(STALLS)
        b.keys("y" if sound == "on" else "n")
        b.wait_colour(620, 240, BLUE, 40, "the instructions")
        b.wait_idle_after(b.idle_count() - 1, 5)
        b.keys(" ")
        first_move_yes(b)
        for match in range(matches):
            if match > 0:
                b.keys("y")
                first_move_yes(b)
            play_match(b, think)
        b.js("kelmorySeen.stop = true")
        b.keys("n")
        b.wait("kelmoryProbe.ended", 10, "the program's end")
        recording = None
        if sound == "on":
            asked = b.js("return kelmorySeen.tones")
            want = len(seen_analysis.asked_with_starts([(us, hz) for us, hz, _ in asked]))
            recording = seen_analysis.tone_lengths.settled_recording(b, want)
        log = b.js("return kelmorySeen")
    finally:
        b.close()
        for p in busy:
            p.kill()
            p.wait()
    c1 = cpu_jiffies()
    if os.environ.get("SEEN_FIGURES_KEEP"):
        os.makedirs(os.environ["SEEN_FIGURES_KEEP"], exist_ok=True)
        with open(os.path.join(os.environ["SEEN_FIGURES_KEEP"], f"web-{run}.json"), "w") as f:
            json.dump({"log": log, "recording": recording, "loops": len(busy), "matches": matches,
                       "think": think}, f)
    result = seen_analysis.page_run(log, recording)
    result.update(loops=len(busy), seconds=time.monotonic() - t0, loadavg=os.getloadavg()[0],
                  cpu=100 * (c1[0] - c0[0]) / max(1, c1[1] - c0[1]), stalls=log["stalls"])
    return result


def describe(run, r):
    sound, load = run.split("-")
    text = f"browser, sound {sound}, "
    if load == "quiet":
        return text + "quiet"
    if load == "busy":
        return text + f"{r.get('loops', 2 * cores())} busy loops"
    lengths = [ms for _, ms in r["stalls"]]
    return text + (f"{len(lengths)} stalls of {min(lengths):.0f}-{max(lengths):.0f} ms" if lengths else "no stalls")


def from_kept(folder, matches):
    print(seen_analysis.HEADER)
    for run in RUNS:
        path = os.path.join(folder, f"web-{run}.json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            kept = json.load(f)
        r = seen_analysis.page_run(kept["log"], kept["recording"])
        r.update(stalls=kept["log"]["stalls"], loops=kept.get("loops", "2 x nproc"))
        print(seen_analysis.row(describe(run, r), r, kept.get("matches", matches) * sum(m for _, m in BATTLES)))
    return 0


def main():
    args = sys.argv[1:]
    if args[:1] == ["--kept"] and len(args) in (2, 3):
        return from_kept(args[1], int(args[2]) if len(args) == 3 else 1)
    folder = args[0] if args else "build/web"
    matches = int(args[1]) if len(args) > 1 else 1
    runs = args[2:] or RUNS
    think = int(os.environ.get("THINK", "1500"))
    if not os.path.isfile(os.path.join(folder, "index.html")) or any(r not in RUNS for r in runs):
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    started = time.monotonic()
    if seen_analysis.self_check() != 0:
        print("the analysis's self-check failed", file=sys.stderr)
        return 1
    print("seen analysis self-check: passed", flush=True)
    server = Server(folder)
    results = {}
    try:
        for run in runs:
            print(f"run {run}", flush=True)
            results[run] = play(server, run, matches, think)
            print("  " + seen_analysis.row(describe(run, results[run]), results[run],
                                            matches * sum(m for _, m in BATTLES)), flush=True)
    finally:
        server.close()
    print(f"\nWhat the player sees and hears of the computer's moves: the browser edition ({folder}) in "
          f"headless Chromium;\n{matches} easy match(es) a run, each move typed {think} ms after the turn began "
          f"to wait; {cores()} cores ({','.join(map(str, sorted(os.sched_getaffinity(0))))}).\n")
    print(seen_analysis.HEADER)
    for run, r in results.items():
        print(seen_analysis.row(describe(run, r), r, matches * sum(m for _, m in BATTLES)))
    print()
    for run, r in results.items():
        print(f"{run}: {'; '.join(r['checks'])} | machine CPU {r['cpu']:.0f}%, load {r['loadavg']:.2f}, "
              f"{r['seconds']:.0f} s")
    print(f"whole script: {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
