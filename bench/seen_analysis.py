#!/usr/bin/python3
"""What the player sees and hears of the computer's moves, from a run's own
records: when each frame was shown, when each sound was given to the
speaker, and when the player pressed Enter.

A computer move, as drawn: its new piece light red (the flash), 100 ms on
the program's clock, then red, with the move's beep (350 Hz, 10 ms) at the
red frame's time. Four figures come of a run:

  answers  from each Enter that placed a blue piece to the frame that shows
           the computer's answer, its flash (the program waits 500 ms
           before it, and 7 ms for the click with sound on);
  flashes  each flash's time on screen: its frame shown to the red frame
           shown (drawn for 100 ms);
  beeps    each move's beep, as heard, after its red frame was shown;
  tones    tones whose length in the sound differs from the written one, in
           samples (bench/tone_lengths.py).

The desktop's records are its trace (KELMORY_TRACE; frame_trace.h) and its
disk audio file; the browser's come from the page (web_seen_figures.py).
Both are brought to the same shape here: frames shown [(ms, board)], where
a board says which squares show a flash and which a red piece; Enter
presses [ms]; the moves' beeps as heard [ms]; all on one clock.

Usage: seen_analysis.py --self-check   (made-up runs with known figures)
       seen_analysis.py [--row NAME] [--made N] TRACE [AUDIO.raw]   (a desktop run's row)
       seen_analysis.py --header
"""
import bisect
import difflib
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tone_lengths  # noqa: E402

FLASH_US = 100000       # the flash, on the program's clock
FLASH_SLACK_US = 2000   # a frame's stamp may come from a clock read near it
BEEP_HZ = 350
ANSWER_MIN_MS = 500     # the computer's pause before its move
FLASH_GOAL_MS, FLASH_SLACK_MS = 100, 17  # a frame of 60 Hz either way
BEEP_SLACK_MS = 20


# --- the desktop's trace ----------------------------------------------------------------
def read_desktop_trace(path):
    """The trace's lines by kind: presents [(epoch us, bg, frame, program us)],
    keys [epoch us], tones [(program us, hz)], audio [(epoch us, first sample,
    samples)]. A present line without its program stamp (an older program)
    has None there."""
    presents, keys, tones, audio = [], [], [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "present" and len(w) >= 4:
                presents.append((int(w[1]), int(w[2]), int(w[3]), int(w[4]) if len(w) > 4 else None))
            elif w[0] == "key" and len(w) == 2:
                keys.append(int(w[1]))
            elif w[0] == "tone" and len(w) == 3:
                tones.append((int(w[1]), int(w[2])))
            elif w[0] == "audio" and len(w) == 4:
                audio.append((int(w[1]), int(w[2]), int(w[3])))
    return presents, keys, tones, audio


def desktop_moves(presents):
    """The computer's moves as the desktop showed them: [(flash frame's
    present, red frame's present)], each a present line. The trace says
    nothing of a frame's content, so a move is told by its program stamps:
    of the new frames on the game screen (black background; a frame number
    not the one shown before), one whose next new frame is stamped 100 ms
    of program time later (the flash's wait; no other wait of the game
    screen lasts 100 ms)."""
    new = []
    last_frame = None
    for p in presents:
        if p[2] != last_frame:
            new.append(p)
            last_frame = p[2]
    moves = []
    for a, b in zip(new, new[1:]):
        if a[1] == 0 and b[1] == 0 and a[3] is not None and b[3] is not None and \
                abs(b[3] - a[3] - FLASH_US) <= FLASH_SLACK_US:
            moves.append((a, b))
    return moves


def heard_ms(audio, rate):
    """A function from a sample's place in the disk audio file to the
    moment (epoch ms) its buffer was given to the device plus its place in
    the buffer; None outside what the trace covers."""
    firsts = [first for _, first, _ in audio]

    def at(sample):
        i = bisect.bisect_right(firsts, sample) - 1
        if i < 0:
            return None
        epoch, first, count = audio[i]
        if sample >= first + count:
            return None
        return (epoch + (sample - first) * 1e6 / rate) / 1000
    return at


def asked_with_starts(changes):
    """The program's tone changes [(us, hz, ...)] as sounds [(pitches, first
    us, the first change's other fields)]."""
    out, pitches, start = [], [], None
    for us, hz, *rest in changes:
        if hz != 0:
            if not pitches:
                start = (us, tuple(rest))
            if not pitches or pitches[-1] != hz:
                pitches.append(hz)
        elif pitches:
            out.append((tuple(pitches),) + start)
            pitches = []
    if pitches:
        out.append((tuple(pitches),) + start)
    return out


def heard_sounds(regions, rate, changes):
    """Each sound asked for paired with the one heard, as tone_lengths'
    figures() pairs them (in order, by pitches): [(pitches, asked us, the
    first change's other fields, first sample heard or None)]."""
    found = tone_lengths.measure(regions, rate, tone_lengths.written_tables())
    heard = [f for f in found if f["pitches"] is not None]
    asked = asked_with_starts(changes)
    matcher = difflib.SequenceMatcher(None, [a[0] for a in asked], [f["pitches"] for f in heard], autojunk=False)
    at = {}
    for block in matcher.get_matching_blocks():
        for j in range(block.size):
            at[block.a + j] = heard[block.b + j]["start"]
    return [a + (at.get(i),) for i, a in enumerate(asked)]


def desktop_run(trace, audio_file=None, rate=48000):
    """One desktop run in the common shape (see figures), and the tone
    analysis when there was sound."""
    presents, keys, tones, audio = read_desktop_trace(trace)
    moves = desktop_moves(presents)
    shown = [(a[0] / 1000, b[0] / 1000) for a, b in moves]
    beeps = [None] * len(moves)
    checks = []
    tone_result = None
    if tones:
        # The move's beep is stamped with its red frame's time.
        beep_asks = {}
        sounds = None
        if audio_file and os.path.exists(audio_file) and os.path.getsize(audio_file) > 0:
            with open(audio_file, "rb") as f:
                regions = tone_lengths.regions_from_pcm(f.read())
            sounds = heard_sounds(regions, rate, tones)
            tone_result, _ = tone_lengths.figures(regions, rate, tones)
        else:
            sounds = [a + (None,) for a in asked_with_starts(tones)]
        for pitches, us, _, sample in sounds:
            if pitches == (BEEP_HZ,):
                beep_asks[us] = sample
        at = heard_ms(audio, rate)
        stamped = 0
        for i, (_, red) in enumerate(moves):
            match = [us for us in beep_asks if abs(us - red[3]) <= FLASH_SLACK_US]
            if not match:
                continue
            stamped += 1
            sample = beep_asks[match[0]]
            if sample is not None:
                beeps[i] = at(sample)
        checks.append(f"{stamped} of {len(moves)} red frames have a beep stamped at their time")
    return dict(enters=[k / 1000 for k in keys], moves=shown, beeps=beeps, tones=tone_result, checks=checks)


# --- the browser's records ------------------------------------------------------------------
def page_moves(boards):
    """The computer's moves as the page showed them: [(flash frame's time,
    red frame's time)], from the boards of the frames as drawn on the
    canvas [(ms, 25 letters, row by row: L light red, r red, . other)]: a
    square turning light red is a flash; the first frame after it with
    that square red ends it."""
    moves = []
    for k in range(1, len(boards)):
        t, board = boards[k]
        before = boards[k - 1][1]
        for i, c in enumerate(board):
            if c == "L" and before[i] != "L":
                red = next((u for u, b in boards[k + 1:] if b[i] == "r"), None)
                if red is not None:
                    moves.append((t, red))
    return moves


def page_clock(pairs, rate):
    """A function from an audio context frame to the page's clock (ms):
    by the output timestamp [contextTime s, performanceTime ms, ...] taken
    nearest to it (the moment that frame is output); else by currentTime
    [.., .., currentTime s, performance.now() ms] (the moment it is
    rendered). Also says which."""
    out = [(c, p) for c, p, *_ in pairs if c > 0 and p > 0]
    how = "output timestamps"
    if not out:
        out = [(c, p) for _, _, c, p in pairs if c > 0]
        how = "the context's current time (rendering, not output)"
    out.sort()
    keys = [c for c, _ in out]

    def at(frame):
        if not out:
            return None
        s = frame / rate
        i = bisect.bisect_left(keys, s)
        near = min((j for j in (i - 1, i) if 0 <= j < len(out)), key=lambda j: abs(keys[j] - s))
        c, p = out[near]
        return p + (s - c) * 1000
    return at, how


def page_run(log, recording):
    """One browser run in the common shape: log is what the page logged
    (web_seen_figures.py), recording the speaker's tap or None."""
    moves = page_moves(log["boards"])
    beeps = [None] * len(moves)
    checks = []
    tone_result = None
    tones = [(int(us), int(hz), ms) for us, hz, ms in log["tones"]]
    if tones and recording and recording.get("runs"):
        rate = recording["sampleRate"]
        regions = tone_lengths.regions_from_runs(recording["runs"])
        tone_result, _ = tone_lengths.figures(regions, rate, [(us, hz) for us, hz, _ in tones])
        sounds = heard_sounds(regions, rate, tones)
        # Each red frame's beep: the lone beep asked for nearest to it in
        # time, within a second (the answers' beeps of the questions come
        # seconds away from any move).
        lone = [(extra[0], sample) for pitches, _, extra, sample in sounds if pitches == (BEEP_HZ,)]
        used = set()
        at, how = page_clock(log["clock"], rate)
        paired = 0
        for i, (_, red) in enumerate(moves):
            near = [j for j, (ms, _) in enumerate(lone) if j not in used and abs(ms - red) <= 1000]
            if not near:
                continue
            j = min(near, key=lambda j: abs(lone[j][0] - red))
            used.add(j)
            paired += 1
            if lone[j][1] is not None:
                beeps[i] = at(recording["frame"] + lone[j][1])
        checks.append(f"{paired} of {len(moves)} red frames have a beep asked within 1 s; heard by {how}")
    return dict(enters=log["enters"], moves=moves, beeps=beeps, tones=tone_result, checks=checks)


# --- the figures -----------------------------------------------------------------------------
def answers(enters, moves):
    """From each Enter to the flash that answers it: the first flash after
    it, if no other Enter comes between (the last Enter before a flash is
    the one it answers; a flash with no Enter since the one before answers
    nothing: the human had no move left)."""
    out = []
    flashes = [f for f, _ in moves]
    for i, f in enumerate(flashes):
        before = [e for e in enters if e <= f]
        if not before:
            continue
        e = before[-1]
        if i > 0 and flashes[i - 1] >= e:
            continue
        out.append(f - e)
    return out


def spread(values):
    if not values:
        return "-"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f}"


def figures(run):
    """run: enters [ms], moves [(flash shown ms, red shown ms)], beeps [heard
    ms or None, one a move], tones (tone_lengths.figures' dict or None).
    Returns the row's figures."""
    a = answers(run["enters"], run["moves"])
    flashes = [r - f for f, r in run["moves"]]
    delays = [b - r for (_, r), b in zip(run["moves"], run["beeps"]) if b is not None]
    t = run.get("tones")
    return dict(
        answers=a, flashes=flashes, delays=delays,
        answers_text=f"{spread(a)} ({len(a)}; {sum(1 for v in a if v < ANSWER_MIN_MS)} < {ANSWER_MIN_MS})",
        flashes_text=f"{spread(flashes)} ({len(flashes)}; "
                     f"{sum(1 for v in flashes if abs(v - FLASH_GOAL_MS) > FLASH_SLACK_MS)} outside "
                     f"{FLASH_GOAL_MS} +- {FLASH_SLACK_MS})",
        beeps_text="-" if not delays else
                   f"{spread(delays)} ({len(delays)}; {sum(1 for v in delays if abs(v) > BEEP_SLACK_MS)} "
                   f"off by > {BEEP_SLACK_MS})",
        tones_text="-" if not t else f"{t['off']} of {t['tones']} (worst {t['worst']:+.0f})",
    )


HEADER = ("| condition | moves shown / made | answers: min / median / max ms (count; < 500 ms) "
          "| flashes: min / median / max ms (count; outside 100 +- 17) "
          "| beep after its frame: min / median / max ms (count; off by > 20 ms) "
          "| tones off by >= 1 sample (worst, samples) |\n|---|---|---|---|---|---|")


def row(condition, run, made):
    f = figures(run)
    return (f"| {condition} | {len(run['moves'])} / {made} | {f['answers_text']} | {f['flashes_text']} | "
            f"{f['beeps_text']} | {f['tones_text']} |")


# --- the self-check ----------------------------------------------------------------------------
def self_check():
    """Made-up desktop traces of known figures, through the same reading;
    returns the number of failures."""
    import tempfile
    failures = 0

    def check(ok, what):
        nonlocal failures
        if not ok:
            failures += 1
            print(f"self-check FAILED: {what}")

    rate = 48000
    epoch = 1_700_000_000_000_000
    lines = []
    # The game screen: frame 1; an Enter at +1 s; the flash presented 520 ms
    # after it, the red frame 60 ms after that (stamps 100 ms apart); a
    # second move without an Enter (nothing left for the human) 800 ms on,
    # shown for 100 ms; an arrow's frame 100.5 ms of program time after
    # another but on the instructions' background (not a move).
    lines.append(f"present {epoch} 0 1 0")
    lines.append(f"key {epoch + 1_000_000}")
    lines.append(f"present {epoch + 1_520_000} 0 2 600000")
    lines.append(f"present {epoch + 1_520_500} 0 2 600000")  # shown again: not a new frame
    lines.append(f"tone 700000 {BEEP_HZ}")
    lines.append(f"present {epoch + 1_580_000} 0 3 700000")
    lines.append(f"tone 710000 0")
    lines.append(f"present {epoch + 2_410_000} 0 4 1300000")
    lines.append(f"tone 1400000 {BEEP_HZ}")
    lines.append(f"present {epoch + 2_510_000} 0 5 1400000")
    lines.append(f"tone 1410000 0")
    lines.append(f"present {epoch + 3_000_000} 1 6 2000000")
    lines.append(f"present {epoch + 3_100_000} 1 7 2100500")
    # The device's buffers: 1024 samples each from +1.5 s, one each 21.333 ms.
    for i in range(200):
        lines.append(f"audio {epoch + 1_500_000 + i * 21333} {i * 1024} 1024")
    # The two beeps heard: the first 30 ms after its red frame (sample
    # 0.110 s after the buffers' start), the second 5 ms before.
    first = round((1_610_000 - 1_500_000) * rate / 1e6)
    second = round((2_505_000 - 1_500_000) * rate / 1e6)
    beep = [(BEEP_HZ, 480)]
    samples = tone_lengths.synthesize([(first, beep), (second, [(BEEP_HZ, 481)])], rate, second + 2000)
    with tempfile.TemporaryDirectory() as d:
        trace, raw = os.path.join(d, "trace"), os.path.join(d, "audio.raw")
        with open(trace, "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(raw, "wb") as f:
            f.write(tone_lengths.to_pcm(samples))
        run = desktop_run(trace, raw, rate)
    f = figures(run)
    check(len(run["moves"]) == 2, f"{len(run['moves'])} moves found, made 2")
    check([round(v, 1) for v in f["answers"]] == [520.0], f"answers {f['answers']}, made [520]")
    check([round(v, 1) for v in f["flashes"]] == [60.0, 100.0], f"flashes {f['flashes']}, made [60, 100]")
    # A buffer's moment is its callback's, to the microsecond: within 0.05 ms.
    check(len(f["delays"]) == 2 and abs(f["delays"][0] - 30) < 0.05 and abs(f["delays"][1] + 5) < 0.05,
          f"beep delays {f['delays']}, made [30, -5]")
    check(run["tones"] is not None and run["tones"]["off"] == 1, f"tones off {run['tones']}, made 1")
    check("0 < 500" in f["answers_text"] and "1 outside" in f["flashes_text"] and "1 off by" in f["beeps_text"],
          f"counts {f}")
    # Answers: an Enter answered, one that is not (a refused square: the
    # next Enter is answered), a flash that answers none.
    a = answers([1000, 3000, 3500], [(1600, 1700), (4100, 4200), (5000, 5100)])
    check(a == [600, 600], f"answers {a}, made [600, 600]")
    # The page: boards of the frames drawn; a flash on square 7 shown 80 ms,
    # one on square 12 shown for no frame of its own (red in the frame
    # after the next), a light-red square that stays (not a move).
    empty = "." * 25

    def put(board, i, c):
        return board[:i] + c + board[i + 1:]
    b1 = put(empty, 7, "L")
    b2 = put(empty, 7, "r")
    b3 = put(b2, 12, "L")
    b4 = put(put(b3, 0, "L"), 12, "L")
    b5 = put(b4, 12, "r")
    moves = page_moves([(0, empty), (100, b1), (180, b2), (700, b3), (705, b4), (706, b5)])
    check(moves == [(100, 180), (700, 706)], f"page moves {moves}, made [(100, 180), (700, 706)]")
    # The audio clock: frames at 48 kHz output 30 ms after they render.
    at, how = page_clock([[1.0, 5030.0, 1.05, 5000.0], [2.0, 6030.0, 2.05, 6000.0]], 48000)
    check(how == "output timestamps" and abs(at(48000 * 1.5) - 5530.0) < 1e-6, f"page clock {at(72000)} {how}")
    at, how = page_clock([[0, 0, 1.0, 5000.0]], 48000)
    check(how.startswith("the context's") and abs(at(48000 * 1.25) - 5250.0) < 1e-6, f"page clock {how}")
    # A page run: two flashes, the beeps asked in the page and heard in
    # its tap, the first 20 ms after its red frame, the second 40 ms.
    boards = [(1000.0, empty), (1500.0, b1), (1600.0, b2), (2500.0, b3), (2600.0, b5)]
    tones = [[10000, 524, 400.0], [17000, 0, 407.0], [700000, BEEP_HZ, 1600.0], [710000, 0, 1610.0],
             [1700000, BEEP_HZ, 2600.0], [1710000, 0, 2610.0]]
    # The tap starts at frame 48000, output at 0 ms of the page's clock.
    clock = [[1.0, 0.0, 1.0, -10.0], [3.0, 2000.0, 3.0, 1990.0]]
    starts = [round(rate * ms / 1000) for ms in (400.0, 1620.0, 2640.0)]
    made = tone_lengths.synthesize([(starts[0], [(524, 336)]), (starts[1], [(BEEP_HZ, 480)]),
                                    (starts[2], [(BEEP_HZ, 480)])], rate, starts[2] + 2000)
    rec = {"sampleRate": rate, "frame": 48000, "runs": tone_lengths.to_runs(made)}
    run = page_run({"boards": boards, "enters": [1100.0], "tones": tones, "clock": clock}, rec)
    f = figures(run)
    check(f["answers"] == [400.0] and f["flashes"] == [100.0, 100.0], f"page run {f}")
    check(len(f["delays"]) == 2 and abs(f["delays"][0] - 20) < 0.05 and abs(f["delays"][1] - 40) < 0.05,
          f"page beep delays {f['delays']}, made [20, 40]")
    check(run["tones"]["off"] == 0 and run["tones"]["tones"] == 3, f"page tones {run['tones']}")
    return failures


def main():
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("trace", nargs="?")
    parser.add_argument("audio", nargs="?")
    parser.add_argument("--self-check", action="store_true")
    parser.add_argument("--header", action="store_true", help="print the table's header only")
    parser.add_argument("--row", help="the condition's name in the row")
    parser.add_argument("--made", default="?", help="how many moves the computer made")
    parser.add_argument("--rate", type=int, default=48000)
    args = parser.parse_args()
    if args.self_check:
        failures = self_check()
        print("seen analysis self-check: " + ("passed" if failures == 0 else f"{failures} failures"))
        return 1 if failures else 0
    if args.header:
        print(HEADER)
        return 0
    if not args.trace:
        parser.error("no trace")
    run = desktop_run(args.trace, args.audio, args.rate)
    print(row(args.row or os.path.basename(args.trace), run, args.made))
    for line in run["checks"]:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
