#!/usr/bin/python3
"""Every tone the speaker made, measured to the sample against its written
length.

The speaker's sound (the desktop's disk-audio file, or the browser's
recording) is cut into sounds: stretches of non-zero samples, each from a
tone's start to the end of its fade-out. A sound is one tone, or several
joined without a rest (the battle arpeggio). Each sound is explained by the
renderer's own rules: a square wave whose phase runs on across pitch changes,
faded in and out over 24 samples, each change at a whole sample. For every
sound the change samples are found that reproduce it exactly, sample for
sample, for one of the written pitch sequences, or for two of them run
together (the second begun while the first still faded out); a sound that
none reproduces is counted as unexplained. A tone's length is the distance
between its changes, which is the distance between its half-amplitude
points.

The written lengths come from the tunes and sounds the tests expect
(tests/support/expected_tunes.h): the title and game-over tunes, the battle
arpeggio, the move or answer beep, the click. The program's own requests
(the desktop trace's "tone <us> <hz>" lines, or the same taken in the page)
are compared with the sounds too: which were asked for and not heard, and
which asked lengths already differ from the written ones.

Usage:
  tone_lengths.py [--trace FILE [--stops FILE]] [--rate HZ] [--label TEXT] AUDIO.raw
      AUDIO.raw: mono signed 16-bit little-endian samples (SDL's disk audio);
      --stops: when the program was held up, to count those within a sound.
  tone_lengths.py --self-check
      measures synthetic sounds with known lengths, and lengths one sample
      off, and fails unless every one reads exactly as made.
"""
import argparse
import difflib
import os
import re
import sys
import time
from array import array

RAMP = 24          # fade in and out over this many samples
AMPLITUDE = 6000   # full level of the square wave
HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support",
                      "expected_tunes.h")


# --- what was written ------------------------------------------------------------
def written_tables(path=HEADER):
    """{name: [(hz, ms, pause), ...]} from the expected tunes' header."""
    with open(path) as f:
        text = f.read()
    tables = {}
    for name, body in re.findall(r"std::vector<Note>\s+(\w+)\s*=\s*\{(.*?)\};", text, re.S):
        tables[name] = [tuple(int(v) for v in note)
                        for note in re.findall(r"\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}", body)]
    if not tables or not all(tables.values()):
        raise ValueError(f"no tunes read from {path}")
    return tables


def sounds_of(notes):
    """A table's notes as sounds: notes joined by a zero pause make one sound.
    Each: (pitches, lengths in ms, pause after in ms)."""
    sounds, pitches, lengths = [], [], []
    for hz, ms, pause in notes:
        pitches.append(hz)
        lengths.append(ms)
        if pause != 0:
            sounds.append((tuple(pitches), tuple(lengths), pause))
            pitches, lengths = [], []
    if pitches:
        sounds.append((tuple(pitches), tuple(lengths), 0))
    return sounds


# --- the renderer's rules -------------------------------------------------------------
class Wave:
    """The speaker's square wave a sample at a time: a change applies from the
    sample it is placed at; the phase counts in 1/rate of a period and runs on
    across pitch changes; the level is the mean of the fade's gain before and
    after the sample."""

    __slots__ = ("rate", "phase", "gain", "hz", "sounding")

    def __init__(self, rate):
        self.rate = rate
        self.phase = self.gain = self.hz = self.sounding = 0

    def copy(self):
        w = Wave(self.rate)
        w.phase, w.gain, w.hz, w.sounding = self.phase, self.gain, self.hz, self.sounding
        return w

    def set(self, hz):
        self.hz = hz
        if hz:
            self.sounding = hz

    def step(self):
        before = self.gain
        if self.hz:
            self.gain = min(self.gain + 1, RAMP)
        elif self.gain:
            self.gain -= 1
        if before == 0 and self.gain == 0:
            self.phase = 0
            return 0
        level = int(AMPLITUDE * (before + self.gain) / (2 * RAMP))
        value = level if 2 * self.phase < self.rate else -level
        self.phase += min(self.sounding, self.rate // 2)
        if self.phase >= self.rate:
            self.phase -= self.rate
        return value


def render(changes, rate):
    """One sound from silence: changes [(offset, hz)] in order, the first at 0,
    the last to 0 Hz; the samples until it is silent again."""
    w = Wave(rate)
    out, i, n = [], 0, 0
    while True:
        while i < len(changes) and changes[i][0] <= n:
            w.set(changes[i][1])
            i += 1
        value = w.step()
        if value == 0 and i == len(changes):
            return out
        out.append(value)
        n += 1


def agreement(samples, n, end, rate, phase, gain, hz, sounding):
    """Where the wave in this state, left alone from sample n on, first
    departs from `samples` (`end` if it does not before), and its phase and
    gain there. The same rules as Wave, unrolled: the search runs this a
    great many times."""
    inc = min(sounding, rate // 2)
    full = int(AMPLITUDE * (2 * RAMP) / (2 * RAMP))
    while n < end:
        before = gain
        if hz:
            if gain < RAMP:
                gain += 1
        elif gain:
            gain -= 1
        if before == RAMP and gain == RAMP:
            v = full if 2 * phase < rate else -full
        elif before == 0 and gain == 0:
            phase = 0
            v = 0
            if samples[n] != 0:
                return n, phase, before
            n += 1
            continue
        else:
            level = int(AMPLITUDE * (before + gain) / (2 * RAMP))
            v = level if 2 * phase < rate else -level
        if v != samples[n]:
            return n, phase, before
        phase += inc
        if phase >= rate:
            phase -= rate
        n += 1
    return n, phase, gain


def run_on(samples, n, end, rate, phase, gain, hz, sounding):
    """The states (phase, gain) at each sample from n on of the wave left
    alone, up to and including the first sample where it departs from
    `samples` (or `end`); and that sample."""
    states = []
    w = Wave(rate)
    w.phase, w.gain, w.hz, w.sounding = phase, gain, hz, sounding
    step = w.step
    while n < end:
        states.append((w.phase, w.gain))
        if step() != samples[n]:
            return states, n
        n += 1
    states.append((w.phase, w.gain))
    return states, n


def reproduces(samples, changes, rate):
    """Whether the changes [(offset, hz)] from silence give exactly `samples`
    and then silence."""
    if changes[-1][1] != 0 or changes[-1][0] + RAMP != len(samples):
        return False
    phase = gain = sounding = 0
    for (at, hz), (upto, _) in zip(changes, changes[1:] + [(len(samples), 0)]):
        sounding = hz or sounding
        m, phase, gain = agreement(samples, at, upto, rate, phase, gain, hz, sounding)
        if m < upto:
            return False
    return True


def explain(samples, pitches, rate):
    """The change offsets [0, k1, ..., off] with which `pitches` (then silence)
    reproduce the sound exactly, or None; a pitch of 0 is a rest too short
    for the fade-out to end. Also whether the sound leaves some
    change's place open (ambiguous): two changes that agree with it equally
    far, or tones cut to nothing between two of the same pitch, whose border
    no sample shows."""
    off = len(samples) - RAMP  # the fade-out from full level ends RAMP samples after the off
    if off <= 0 or samples[0] != int(AMPLITUDE / (2 * RAMP)):
        return None
    # Where a change falls, the wave after it tells: the right sample agrees
    # with the sound the longest. It lies within a few half periods before
    # the previous pitch departs from the sound (the two waves agree until
    # one of them flips alone). A tone may have been cut to nothing (its
    # change and the next at one sample): the wave after a change is tried
    # with each of the next few pitches.
    offsets, ambiguous = [0], False
    phase = gain = 0
    start, j = 0, 1
    while j < len(pitches):
        previous = pitches[j - 1]
        sounding = [hz for hz in pitches[:j] if hz][-1]  # heard on through a rest
        # The previous pitch run on unchanged: its states, until it departs.
        states, n = run_on(samples, start, off, rate, phase, gain, previous, sounding)
        best, best_k, best_q, ties = -1, None, None, 0
        for q in range(j, min(j + 4, len(pitches))):
            hz = pitches[q]
            after = [h for h in pitches[:q + 1] if h][-1]
            reach = 4 * rate // (2 * min(sounding, after)) + RAMP
            lowest = max(start, n - reach)
            for k in range(n, lowest - 1, -1):
                p, g = states[k - start]
                m = agreement(samples, k, off, rate, p, g, hz, after)[0]
                if m > best:
                    best, best_k, best_q, ties = m, k, q, 0
                elif m == best and q == best_q:
                    ties += 1
        ambiguous = ambiguous or ties > 0
        offsets += [best_k] * (best_q - j + 1)
        phase, gain = states[best_k - start]
        start, j = best_k, best_q + 1
    offsets.append(off)
    if reproduces(samples, list(zip(offsets, list(pitches) + [0])), rate):
        lengths = [b - a for a, b in zip(offsets, offsets[1:])]
        for i in range(len(pitches)):
            k = i + 1
            while k < len(pitches) and lengths[k] == 0:
                k += 1
            if k < len(pitches) and pitches[k] == pitches[i] and lengths[i]:
                ambiguous = True
        return offsets, ambiguous
    return None


# --- the sound, as sounds ---------------------------------------------------------------
def regions_from_pcm(data):
    """[(first sample, samples)] of each stretch of non-zero samples in mono
    signed 16-bit little-endian PCM."""
    data = bytes(data[:len(data) & ~1])
    nonzero = re.compile(rb"[^\x00]")
    regions, pos = [], 0
    while True:
        m = nonzero.search(data, pos)
        if m is None:
            return regions
        p = m.start() & ~1
        q = p
        while True:  # the next zero sample
            q = data.find(b"\x00\x00", q)
            if q < 0:
                q = len(data)
                break
            if q % 2 == 0:
                break
            q += 1
        a = array("h")
        a.frombytes(data[p:q])
        if sys.byteorder == "big":
            a.byteswap()
        regions.append((p // 2, a.tolist()))
        pos = q


def regions_from_runs(runs):
    """The same from a run-length recording [[value, count], ...]."""
    regions, pos, current = [], 0, None
    for value, count in runs:
        if value != 0:
            if current is None:
                current = (pos, [])
                regions.append(current)
            current[1].extend([value] * count)
        else:
            current = None
        pos += count
    return regions


def known_sounds(tables):
    """Every pitch sequence a sound of the program can have."""
    seen = []
    for notes in tables.values():
        for pitches, _, _ in sounds_of(notes):
            if pitches not in seen:
                seen.append(pitches)
    return seen


def best_explanation(samples, plans, rate):
    """(pitches, lengths, ambiguous) of the plan that reproduces the sound
    with the fewest tones cut to nothing (a sequence whose tones may be cut
    to nothing explains more than its own sounds: the arpeggio with its
    first three notes at no length is a beep), or None."""
    best = None
    for pitches in plans:
        e = explain(samples, pitches, rate)
        if e is not None:
            offsets, ambiguous = e
            lengths = [b - a for a, b in zip(offsets, offsets[1:])]
            empty = sum(1 for hz, n in zip(pitches, lengths) if hz and not n)
            if best is None or empty < best[3]:
                best = (pitches, lengths, ambiguous, empty)
    return best[:3] if best else None


def measure(regions, rate, tables):
    """Each region explained: [{start, pitches, lengths, ambiguous, merged}],
    or {start, pitches: None} when no written sound reproduces it. A region
    that two sounds make together (the second started before the first had
    ended) becomes those two, the first ending where the second begins."""
    candidates = known_sounds(tables)
    pairs = [a + (0,) + b for a in candidates for b in candidates]
    found = []
    for start, samples in regions:
        result = {"start": start, "pitches": None, "lengths": None, "samples": len(samples),
                  "ambiguous": False, "merged": False}
        best = best_explanation(samples, candidates, rate)
        if best is not None:
            result.update(pitches=best[0], lengths=best[1], ambiguous=best[2])
            found.append(result)
            continue
        best = best_explanation(samples, pairs, rate)
        if best is None:
            found.append(result)
            continue
        pitches, lengths, ambiguous = best
        cut = pitches.index(0)
        found.append(dict(result, pitches=pitches[:cut], lengths=lengths[:cut], ambiguous=ambiguous, merged=True))
        found.append(dict(result, start=start + sum(lengths[:cut + 1]), pitches=pitches[cut + 1:],
                          lengths=lengths[cut + 1:], ambiguous=ambiguous, merged=True))
    return found


def label(found, tables, rate):
    """The written length of each measured tone: tunes are matched as whole
    sequences of sounds, other sounds by their pitches. Adds `written` (samples
    per tone) and, inside a tune, `step` (samples from this sound's start to
    the next one's, as written) to each sound."""
    per_ms = rate / 1000
    tunes = sorted(((name, sounds_of(notes)) for name, notes in tables.items()),
                   key=lambda t: -len(t[1]))
    i = 0
    while i < len(found):
        for name, sounds in tunes:
            part = found[i:i + len(sounds)]
            if len(part) == len(sounds) and all(f["pitches"] == s[0] for f, s in zip(part, sounds)):
                for k, (f, (_, lengths, pause)) in enumerate(zip(part, sounds)):
                    f["kind"] = name
                    f["written"] = [ms * per_ms for ms in lengths]
                    if k + 1 < len(sounds):
                        f["step"] = (sum(lengths) + pause) * per_ms
                i += len(sounds)
                break
        else:
            found[i]["kind"] = None
            found[i]["written"] = None
            i += 1
    return found


# --- what the program asked for -----------------------------------------------------------
def settled_recording(browser, want, quiet_s=3):
    """The page's speaker tap (Browser.recording) once it holds `want` sounds,
    or no new one has come for quiet_s seconds (some were never made): the
    tap hands its samples over in batches."""
    seen, since = -1, time.monotonic()
    while True:
        recording = browser.recording()
        n = len(regions_from_runs(recording["runs"])) if recording else 0
        if n >= want or time.monotonic() - since > quiet_s:
            break
        if n != seen:
            seen, since = n, time.monotonic()
        time.sleep(0.1)
    time.sleep(0.5)
    return browser.recording()


def asked_sounds(changes):
    """The program's tone changes [(us, hz)] as sounds: [(pitches, lengths in us)]."""
    sounds, pitches, times = [], [], []
    for us, hz in changes:
        if hz != 0:
            if pitches and pitches[-1] == hz:
                continue
            pitches.append(hz)
            times.append(us)
        elif pitches:
            times.append(us)
            sounds.append((tuple(pitches), [b - a for a, b in zip(times, times[1:])]))
            pitches, times = [], []
    return sounds


def read_trace(path):
    """The tone changes [(us, hz)] of a desktop trace, and the program clock's
    offset from the system clock (us): the first tone of a run comes right
    after the frame presented before it (the title screen), whose line has
    the system clock's time."""
    changes, present, offset = [], None, None
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) == 3 and words[0] == "tone":
                changes.append((int(words[1]), int(words[2])))
                if offset is None and present is not None:
                    offset = present - int(words[1])
            elif len(words) == 3 and words[0] == "present":
                present = int(words[1])
    return changes, offset


def sound_spans(changes):
    """[(from, to)] of each sound in changes [(time, hz)]: first tone on to off."""
    spans, on = [], None
    for t, hz in changes:
        if hz and on is None:
            on = t
        elif not hz and on is not None:
            spans.append((on, t))
            on = None
    return spans


def hits(moments, spans):
    """How many moments [(from, to)] overlap a sound's span."""
    spans = sorted(spans)
    count = 0
    for a, b in moments:
        if any(s < b and a < e for s, e in spans):
            count += 1
    return count


# --- figures ----------------------------------------------------------------------------------
def figures(regions, rate, changes=None, tables=None, moments=None, spans=None):
    """The figures of one run: a dict, and the lines that explain it.

    With the program's tone changes, the sounds heard are paired with those
    asked for (in order, by their pitches), and each takes its written
    lengths from the one asked for: a sound that went wrong inside a tune
    leaves the rest of the tune measured. Without them, the sounds heard are
    named by their own pitches. With moments of load and the sounds' spans
    (one clock for both): how many of the moments fell within a sound."""
    tables = tables or written_tables()
    found = measure(regions, rate, tables)
    for f in found:
        f.update(kind=None, written=None, step=None, next=None)
    result, notes = {}, []
    heard = [i for i, f in enumerate(found) if f["pitches"] is not None]
    if changes is None:
        label([found[i] for i in heard], tables, rate)
        for i, j in zip(heard, heard[1:]):
            found[i]["next"] = j
    else:
        asked = asked_sounds(changes)
        named = label([{"pitches": p} for p, _ in asked], tables, rate)
        matcher = difflib.SequenceMatcher(None, [p for p, _ in asked], [found[i]["pitches"] for i in heard],
                                          autojunk=False)
        pairs = {}
        for block in matcher.get_matching_blocks():
            for j in range(block.size):
                pairs[block.a + j] = heard[block.b + j]
        for ai, fi in pairs.items():
            found[fi].update(kind=named[ai]["kind"], written=named[ai]["written"], step=named[ai].get("step"),
                             next=pairs.get(ai + 1))
        # The requests' own lengths against the written ones.
        asked_off = asked_worst = 0
        for (_, lengths), n in zip(asked, named):
            for us, want in zip(lengths, n["written"] or []):
                diff = us - want * 1000000 / rate
                if diff != 0:
                    asked_off += 1
                    if abs(diff) > abs(asked_worst):
                        asked_worst = diff
        result.update(asked=len(asked), missing=len(asked) - len(pairs), extra=len(heard) - len(pairs),
                      asked_off=asked_off, asked_worst_us=asked_worst)
        for ai, (pitches, _) in enumerate(asked):
            if ai not in pairs:
                notes.append(f"asked for and not heard: {named[ai]['kind'] or 'a sound'} {pitches}")
    tones = off = steps = steps_off = 0
    worst = 0
    offenders = []
    for f in found:
        if f["written"] is None:
            continue
        for hz, got, want in zip(f["pitches"], f["lengths"], f["written"]):
            tones += 1
            diff = got - want
            if abs(diff) >= 1:
                off += 1
                offenders.append(f"{f['kind']} {hz} Hz: {got} samples, written {want:.0f} ({diff:+.0f})")
            if abs(diff) > abs(worst):
                worst = diff
        if f["step"] is not None and f["next"] is not None:
            steps += 1
            diff = found[f["next"]]["start"] - f["start"] - f["step"]
            if diff != 0:
                steps_off += 1
                offenders.append(f"{f['kind']}: the note after {f['pitches'][0]} Hz starts "
                                 f"{diff:+.0f} samples from its written place")
    merged = sum(1 for f in found if f["merged"]) // 2
    if merged:
        notes.append(f"{merged} sounds began within the fade-out of the one before (both measured)")
    for f in found:
        if f["pitches"] is None:
            notes.append(f"unexplained sound at sample {f['start']}: {f['samples']} samples")
        elif f["written"] is None:
            notes.append(f"heard and not asked for: {f['pitches']} at sample {f['start']}")
    result.update(sounds=len(found), tones=tones, off=off, worst=worst,
                  unexplained=sum(1 for f in found if f["pitches"] is None), merged=merged, steps=steps,
                  steps_off=steps_off, ambiguous=sum(1 for f in found if f["ambiguous"]))
    if moments is not None:
        result["moments"] = len(moments)
        result["moments_in_sound"] = hits(moments, spans)
    return result, offenders + notes


def summary_line(label_text, r, rate):
    ms = abs(r["worst"]) * 1000 / rate
    line = (f"{label_text}: {r['tones']} tones in {r['sounds']} sounds, {r['off']} off by >= 1 sample, "
            f"worst {r['worst']:+.0f} samples ({ms:.2f} ms); tune rests off: {r['steps_off']} of {r['steps']}; "
            f"unexplained sounds: {r['unexplained']}")
    if "moments" in r:
        line += f"; {r['moments_in_sound']} of {r['moments']} load moments came during a sound"
    if "asked" in r:
        line += (f"; asked {r['asked']} sounds, {r['missing']} not heard; asked lengths off the written: "
                 f"{r['asked_off']} (worst {r['asked_worst_us']:+.0f} us)")
    return line


# --- the self-check ----------------------------------------------------------------------
def synthesize(sounds, rate, total):
    """A recording made the long way round, from the wave's definition rather
    than from Wave: sounds [(first sample, [(hz, samples), ...])]; phase is the
    sum of the pitches of the samples before, the gain rises by one a sample
    from the start and falls by one a sample from the off. (A rest inside a
    sound, for two sounds run together, is made by hand in the self-check.)"""
    out = [0] * total
    for start, tones in sounds:
        pitch = [hz for hz, length in tones for _ in range(length)]
        length = len(pitch)
        pitch += [tones[-1][0]] * RAMP  # the fade-out keeps the last pitch
        phase = before = 0
        for i, hz in enumerate(pitch):
            gain = min(i + 1, RAMP) if i < length else max(min(length, RAMP) - (i - length + 1), 0)
            level = int(AMPLITUDE * (before + gain) / (2 * RAMP))
            out[start + i] = level if 2 * phase < rate else -level
            phase = (phase + min(hz, rate // 2)) % rate
            before = gain
    return out


def to_pcm(samples):
    a = array("h", samples)
    if sys.byteorder == "big":
        a.byteswap()
    return a.tobytes()


def to_runs(samples):
    runs = []
    for v in samples:
        if runs and runs[-1][0] == v:
            runs[-1][1] += 1
        else:
            runs.append([v, 1])
    return runs


def self_check():
    """Synthetic sounds of known lengths, exact and one sample off, through
    both readers; returns the number of failures."""
    rate = 48000
    tables = written_tables()
    per = rate // 1000
    title = sounds_of(tables["TitleTune"])
    sounds, at = [], 5000
    # The title tune as written, then a click one sample long and a beep one
    # sample short, an arpeggio with its third note two samples late (the
    # second longer, the third shorter), and an unknown pitch.
    for pitches, lengths, pause in title:
        sounds.append((at, [(pitches[0], lengths[0] * per)]))
        at += (lengths[0] + pause) * per
    at += 7777
    sounds.append((at, [(524, 7 * per + 1)]))
    at += 12345
    sounds.append((at, [(350, 10 * per - 1)]))
    at += 23456
    arp = [(87, 75 * per), (175, 75 * per + 2), (262, 75 * per - 2), (350, 75 * per)]
    sounds.append((at, arp))
    at += 4 * 75 * per + 9999
    sounds.append((at, [(999, 10 * per)]))
    at += 10 * per + 5000
    samples = synthesize(sounds, rate, at)
    failures = 0

    def check(ok, what):
        nonlocal failures
        if not ok:
            failures += 1
            print(f"self-check FAILED: {what}")

    # The program's requests: the same sounds as written, stamped in us.
    changes, t = [], 1000000
    for pitches, lengths, pause in title:
        changes += [(t, pitches[0]), (t + lengths[0] * 1000, 0)]
        t += (lengths[0] + pause) * 1000
    for pitches, ms in (((524,), (7,)), ((350,), (10,)), ((87, 175, 262, 350), (75,) * 4)):
        t += 100000
        for hz, length in zip(pitches, ms):
            changes.append((t, hz))
            t += length * 1000
        changes.append((t, 0))
    for regions, how in ((regions_from_pcm(to_pcm(samples)), "PCM"), (regions_from_runs(to_runs(samples)), "runs")):
        r, lines = figures(regions, rate, changes, tables)
        check(r["sounds"] == 20, f"{how}: {r['sounds']} sounds, made 20")
        check(r["tones"] == 16 + 2 + 4, f"{how}: {r['tones']} tones measured, made 22 of written sounds")
        check(r["off"] == 4, f"{how}: {r['off']} tones off, made 4 (click +1, beep -1, arpeggio +2 and -2)")
        check(r["worst"] in (2, -2), f"{how}: worst {r['worst']}, made 2")
        check(r["unexplained"] == 1, f"{how}: {r['unexplained']} unexplained, made 1 (999 Hz)")
        check(r["steps_off"] == 0 and r["steps"] == 15, f"{how}: tune rests {r['steps_off']} off of {r['steps']}")
        check(r["missing"] == 0 and r["extra"] == 0, f"{how}: {r['missing']} missing, {r['extra']} extra")
        check(r["asked_off"] == 0, f"{how}: {r['asked_off']} asked lengths off")
        check(r["ambiguous"] == 0, f"{how}: {r['ambiguous']} ambiguous sounds")
        want = ["click 524 Hz: 337 samples, written 336 (+1)", "MoveBeep 350 Hz: 479 samples, written 480 (-1)",
                "BattleArpeggio 175 Hz: 3602 samples, written 3600 (+2)",
                "BattleArpeggio 262 Hz: 3598 samples, written 3600 (-2)"]
        for w in want:
            check(any(w.lower() == line.lower() for line in lines), f"{how}: no line '{w}' in {lines}")
    # The title with its fifth note never heard, its seventh begun 96 samples
    # late, and its third asked 1 ms too long: the other notes are measured
    # against their own written lengths and places still.
    heard = [(start + (96 if i == 6 else 0), tone) for i, (start, tone) in enumerate(sounds[:16]) if i != 4]
    asked = [(us + (1000 if i == 5 else 0), hz) for i, (us, hz) in enumerate(changes[:32])]
    r, lines = figures(regions_from_pcm(to_pcm(synthesize(heard, rate, sounds[16][0]))), rate, asked, tables)
    check((r["missing"], r["extra"], r["tones"], r["off"], r["steps"], r["steps_off"], r["asked_off"],
           r["asked_worst_us"]) == (1, 0, 15, 0, 13, 2, 1, 1000), f"a title note lost, one late: {r} {lines}")
    # Every pitch change of the arpeggio placed at each sample of a period's
    # span, and each single pitch at lengths around the ramp's.
    for shift in range(0, 600, 23):
        arp = [(87, 3600 + shift), (175, 3600 - shift), (262, 3600 + shift // 2), (350, 3600)]
        s = synthesize([(100, arp)], rate, 100 + 4 * 3600 + shift + 200)
        f = measure(regions_from_pcm(to_pcm(s)), rate, tables)
        check(len(f) == 1 and f[0]["lengths"] == [n for _, n in arp], f"arpeggio shifted {shift}: {f}")
    # An arpeggio whose first note never sounded (placed at the same sample
    # as the second) is still the arpeggio, one note at no length.
    arp = [(87, 0), (175, 3600), (262, 3600), (350, 3600)]
    f = measure(regions_from_pcm(to_pcm(synthesize([(100, arp)], rate, 100 + 3 * 3600 + 200))), rate, tables)
    check(len(f) == 1 and f[0]["pitches"] == (87, 175, 262, 350) and f[0]["lengths"] == [0, 3600, 3600, 3600],
          f"arpeggio without its first note: {f}")
    # An arpeggio begun while a beep still sounds (the beep's end and the
    # arpeggio's start at one sample), its first note cut to nothing: two
    # sounds. With its first three notes cut to nothing, the sound is one
    # long beep: no sample tells where the beep ended.
    for sound, want, merged in (
            ([(350, 700), (87, 0), (175, 3600), (262, 3600), (350, 3600)], [[700], [0, 3600, 3600, 3600]], True),
            ([(350, 700), (87, 0), (175, 0), (262, 0), (350, 3600)], [[4300]], False)):
        total = sum(n for _, n in sound)
        f = measure(regions_from_pcm(to_pcm(synthesize([(100, sound)], rate, 100 + total + 200))), rate, tables)
        check([x["lengths"] for x in f] == want and all(x["merged"] == merged and not x["ambiguous"] for x in f),
              f"beep run into the arpeggio: {f}")
    # The arpeggio begun 20 samples after a beep's end, while the beep still
    # fades: rendered by Wave (the rest inside one sound is beyond synthesize).
    merged = render([(0, 350), (700, 0), (720, 87), (4320, 175), (7920, 262), (11520, 350), (15120, 0)], rate)
    f = measure([(100, merged)], rate, tables)
    check([(x["start"], x["pitches"], x["lengths"]) for x in f] ==
          [(100, (350,), [700]), (820, (87, 175, 262, 350), [3600] * 4)], f"a beep fading into the arpeggio: {f}")
    for hz in (87, 312, 524, 556):
        for n in (RAMP, RAMP + 1, 336, 337, 75600):
            s = synthesize([(10, [(hz, n)])], rate, 10 + n + 100)
            f = measure(regions_from_pcm(to_pcm(s)), rate, {"One": [(hz, 1, 1)]})
            check(len(f) == 1 and f[0]["lengths"] == [n], f"{hz} Hz for {n} samples: {f}")
    spans = sound_spans([(0, 524), (7, 0), (100, 87), (175, 175), (400, 0)])
    check(spans == [(0, 7), (100, 400)], f"sound spans {spans}")
    check(hits([(5, 35), (8, 99), (390, 420), (401, 430)], spans) == 2, "load moments within sounds")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("audio", nargs="?")
    parser.add_argument("--trace")
    parser.add_argument("--stops", help="moments the program was held up: lines 'system-clock-us ms'")
    parser.add_argument("--rate", type=int, default=48000)
    parser.add_argument("--label", default="tones")
    parser.add_argument("--self-check", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if args.self_check:
        failures = self_check()
        print("analyser self-check: " + ("passed" if failures == 0 else f"{failures} failures"))
        return 1 if failures else 0
    if not args.audio:
        parser.error("no audio file")
    with open(args.audio, "rb") as f:
        regions = regions_from_pcm(f.read())
    changes, offset = read_trace(args.trace) if args.trace else (None, None)
    moments = spans = None
    if args.stops and changes and offset is not None:
        # Each line: when the stop began on the system clock (us), and how long it lasted (ms).
        with open(args.stops) as f:
            moments = [(int(w[0]) - offset, int(w[0]) - offset + float(w[1]) * 1000)
                       for w in (line.split() for line in f) if len(w) == 2]
        spans = sound_spans(changes)
    r, lines = figures(regions, args.rate, changes, moments=moments, spans=spans)
    for line in lines if args.verbose else lines[:20]:
        print("  " + line)
    if not args.verbose and len(lines) > 20:
        print(f"  ... and {len(lines) - 20} more")
    print(summary_line(args.label, r, args.rate))
    print("figures " + " ".join(f"{k}={v:g}" if isinstance(v, float) else f"{k}={v}" for k, v in r.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
