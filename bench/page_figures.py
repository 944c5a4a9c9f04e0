"""What the browser benches measure of a page, and the static page they
measure against in the same run (bench/web_figures.py,
bench/journal_web_figures.py).

- The page's own renderer process: Chromium runs several renderers (the
  browser's own UI pages among them, which can use far more CPU than the
  page), so the page's is found by a short busy loop run in it, as the
  renderer whose CPU time grows by about the loop's length.
- Its CPU share and wake-ups (the time slices of all its threads, from
  schedstat) over a window in which nothing is asked of the page, with the
  threads that woke by name.
- The reference: a static page of the same size, a 640x480 canvas whose
  picture one inline script puts up, served from a server of its own on
  127.0.0.1 (the same site as the game's for the browser: the port does
  not count), so that a figure of the game's page stands beside the same
  figure of a page that does nothing, taken in the same browser and run.
  On a key it puts the whole picture up again with a square moved, at once
  in the key's handler (the least a page does to answer a key with a new
  frame), and keeps the time from the key event's stamp to that frame.
"""
import os
import shutil
import statistics
import tempfile
import time

from kelmory_browser import Server, all_pids, command_line

TICKS = os.sysconf("SC_CLK_TCK")

STATIC_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>static</title>
<style>html, body { margin: 0; height: 100%; background: #000; }
body { display: flex; align-items: center; justify-content: center; }</style></head>
<body><canvas id="screen" width="640" height="480"></canvas>
<script>
  const pixels = new Uint8ClampedArray(640 * 480 * 4);
  for (let i = 0; i < pixels.length; i += 4) pixels.set([0x00, 0xaa, 0x00, 0xff], i);
  const context = document.getElementById('screen').getContext('2d', {alpha: false});
  context.putImageData(new ImageData(pixels, 640, 480), 0, 0);
  window.staticFrameMs = performance.now();
  // A key moves a white square one step and the whole picture goes up again.
  window.staticKeyToFrameMs = [];
  let at = 0;
  const square = (x, rgba) => {
    for (let y = 200; y < 262; ++y) {
      for (let i = (y * 640 + x) * 4, end = i + 62 * 4; i < end; i += 4) pixels.set(rgba, i);
    }
  };
  window.addEventListener('keydown', (event) => {
    square(186 + 62 * at, [0x00, 0xaa, 0x00, 0xff]);
    at = (at + 1) % 5;
    square(186 + 62 * at, [0xff, 0xff, 0xff, 0xff]);
    context.putImageData(new ImageData(pixels, 640, 480), 0, 0);
    window.staticKeyToFrameMs.push(performance.now() - event.timeStamp);
    event.preventDefault();
  });
</script></body></html>
"""


class StaticPage:
    """The reference page, served from a temporary folder of its own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kelmory-static-")
        with open(os.path.join(self.folder, "index.html"), "w", encoding="utf-8") as f:
            f.write(STATIC_PAGE)
        self.server = Server(self.folder)

    def url(self):
        return self.server.url()

    def close(self):
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def descendants(root):
    children = {}
    for entry in all_pids():
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(entry)
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def is_renderer(pid):
    return "--type=renderer" in command_line(pid).split()


def cpu_ticks(pid):
    """User and system CPU time of a process, all its threads, in ticks."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return 0


def threads(pid):
    """Each thread of a process now (by thread id): its name, the
    nanoseconds it has run and its time slices so far (schedstat: a slice
    begins each time the thread is put on a core, about one a wake-up)."""
    found = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ran_ns, _, slices = map(int, f.read().split())
        except (OSError, ValueError):
            continue
        found[tid] = (name, ran_ns, slices)
    return found


def threads_since(pid, before):
    """CPU nanoseconds and wake-ups since `before` (threads) of the threads
    there now, in all and by thread name; a thread that ended meanwhile is
    not counted."""
    ran, woke, by_name = 0, 0, {}
    for tid, (name, ran_ns, slices) in threads(pid).items():
        _, ran0, slices0 = before.get(tid, (name, 0, 0))
        ran += ran_ns - ran0
        woke += slices - slices0
        if slices > slices0:
            by_name[name] = by_name.get(name, 0) + slices - slices0
    return ran, woke, by_name


BUSY_MS = 400


def page_renderer(b):
    """The pid of the renderer that runs the page now shown: the one whose
    CPU time grows most over a busy loop of BUSY_MS in the page (it must
    grow by at least half the loop)."""
    renderers = [p for p in descendants(b.driver.service.process.pid) if is_renderer(p)]
    before = {p: cpu_ticks(p) for p in renderers}
    b.js(f"const end = performance.now() + {BUSY_MS}; while (performance.now() < end) {{}}")
    grown = {p: cpu_ticks(p) - before[p] for p in renderers}
    pid = max(grown, key=grown.get)
    if grown[pid] * 1000 / TICKS < BUSY_MS / 2:
        raise RuntimeError(f"no renderer ran the page's busy loop: {grown}")
    return pid


def quiet_share(b, seconds, slice_seconds=5, probe=True, pid=None):
    """The page's own renderer over `seconds` in which nothing is asked of
    it (after a second for the busy loop that finds it to be over): CPU in
    % of one core in all and in the median slice of `slice_seconds` (a burst
    of the browser's own work stands out against it), wake-ups a second and
    which threads woke, and, with the game's probe, the timers the page set
    and the times the program woke meanwhile. CPU and wake-ups are every
    thread's schedstat, to the nanosecond. With `pid` (the renderer found
    before) no busy loop is run."""
    if pid is None:
        pid = page_renderer(b)
        time.sleep(1)  # the busy loop's last work, off the window
    look = "return [kelmoryProbe.timersSet, kelmoryProbe.idleCount]"
    marks = b.js(look) if probe else None
    before, started = threads(pid), time.monotonic()
    slices, last = [], 0
    slice_seconds = min(slice_seconds, seconds)
    for _ in range(int(seconds / slice_seconds)):
        time.sleep(slice_seconds)  # the measurement's window, not a wait for the page
        now = threads_since(pid, before)[0]
        slices.append(now - last)
        last = now
    span = time.monotonic() - started
    ran, woke, by_name = threads_since(pid, before)
    figures = {
        "pid": pid,
        "cpu": 100 * ran / (span * 1e9),
        "median_slice": 100 * statistics.median(slices) / (slice_seconds * 1e9),
        "largest_slice_ms": max(slices) / 1e6,
        "wake_ups": woke / span,
        "threads": sorted(by_name.items(), key=lambda item: -item[1]),
        "seconds": seconds,
    }
    if probe:
        after = b.js(look)
        figures["timers"] = after[0] - marks[0]
        figures["program_woke"] = after[1] - marks[1]
    return figures


def describe(figures):
    text = (f"page's renderer {figures['cpu']:.3f}% of one core, median {min(5, figures['seconds'])} s slice "
            f"{figures['median_slice']:.3f}%, largest slice {figures['largest_slice_ms']:.1f} ms of CPU, "
            f"{figures['wake_ups']:.2f} wake-ups/s (" +
            ", ".join(f"{name} {n}" for name, n in figures["threads"][:6]) + ")")
    if "timers" in figures:
        text += f"; the page set {figures['timers']} timers, the program woke {figures['program_woke']} times"
    return text


def load_and_cores():
    """The machine's load average and the cores this process may run on."""
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    cores = sorted(os.sched_getaffinity(0))
    return f"load average {load}; cores {cores[0]}-{cores[-1]}" if cores == list(range(cores[0], cores[-1] + 1)) \
        else f"load average {load}; cores {cores}"
