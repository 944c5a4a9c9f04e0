"""The browser edition in Debian's headless Chromium, driven by Selenium:
shared by the browser tests and the figures script.

The page is served from 127.0.0.1 on a free port; Chromium runs headless with
a fresh profile. Every page it opens gets the tests' probe first
(page_probe.js with recorder_worklet.js), which counts what the page does in
`kelmoryProbe`; the site itself has no such code. Waiting is always on
something the page shows or counts, polled at short intervals, never a fixed
sleep; a condition written in JavaScript is polled inside the page, so that a
whole wait costs one call of the driver instead of one every poll.
"""
import collections
import functools
import http.server
import json
import os
import shutil
import signal
import socketserver
import tempfile
import threading
import time
import traceback

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.keys import Keys

# How much longer than written a wait may take before it fails (see wait).
PATIENCE = float(os.environ.get("KEL_PATIENCE", "3"))

CHROMIUM = os.environ.get("KELMORY_CHROMIUM", "/usr/lib/chromium/chromium")
CHROMEDRIVER = os.environ.get("KELMORY_CHROMEDRIVER", "/usr/bin/chromedriver")
HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the frame, 0xRRGGBB.
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_RED, WHITE = 8, 12, 15


# Conditions on the canvas, as JavaScript expressions for waits: logical pixel
# (x, y) is of palette colour `colour`; how many pixels of it a rectangle holds
# (-1 with no canvas shown).
def at(x, y, colour): return f"kelmoryProbe.rgbAt({x}, {y}) === {PALETTE[colour]}"
def count(x, y, w, h, colour): return f"kelmoryProbe.count({x}, {y}, {w}, {h}, {PALETTE[colour]})"


# Where the board's squares are, in logical pixels.
def square_x(col): return 186 + 62 * (col - 1) + 16
def square_y(row): return 93 + 62 * (row - 1) + 16
def square_edge_x(col): return 186 + 62 * (col - 1)


def arrows(start, squares):
    """The keys that take the highlight from `start` to each square in turn, each placed with Enter."""
    keys, (col, row) = [], start
    for c, r in squares:
        keys += [Keys.ARROW_RIGHT if c > col else Keys.ARROW_LEFT] * abs(c - col)
        keys += [Keys.ARROW_DOWN if r > row else Keys.ARROW_UP] * abs(r - row)
        keys.append(Keys.ENTER)
        col, row = c, r
    return keys


# The body of a wait polled in the page: CHECK is the condition, a function.
IN_PAGE_WAIT = """
    const [timeoutMs, args] = arguments;
    const check = (CHECK);
    const deadline = performance.now() + timeoutMs;
    return new Promise((resolve, reject) => {
      const poll = () => {
        let value;
        try {
          value = check(...args);
        } catch (error) {
          reject(error);
          return;
        }
        if (value) {
          resolve([true, value]);
        } else if (performance.now() >= deadline) {
          resolve([false, null]);
        } else {
          setTimeout(poll, 10);
        }
      };
      poll();
    });"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the folder, telling `seen` of each request."""

    def __init__(self, *args, seen, **kwargs):
        self.seen = seen
        super().__init__(*args, **kwargs)

    def send_head(self):
        self.seen(self.path.split("?", 1)[0].lstrip("/") or "index.html", self.headers)
        return super().send_head()

    def log_message(self, *args):
        pass


class Server:
    """The site folder over HTTP on 127.0.0.1, a free port, in a thread. It
    keeps the requests for each file (the folder itself is index.html) since
    it started or since the last reset_requests."""

    def __init__(self, folder, types=None):
        """`types`: content types by file ending, in place of the usual ones."""
        self.lock = threading.Lock()
        self.requests = []  # (file, what the browser said it is for, its Cache-Control)
        handler_type = QuietHandler
        if types:
            handler_type = type("TypedHandler", (QuietHandler,), {"extensions_map": {**QuietHandler.extensions_map,
                                                                                        **types}})
        handler = functools.partial(handler_type, directory=folder, seen=self.seen)
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def seen(self, name, headers):
        with self.lock:
            self.requests.append((name, headers.get("Sec-Fetch-Dest"), headers.get("Cache-Control")))

    def reset_requests(self):
        with self.lock:
            self.requests.clear()

    def request_counts(self, icon_once=False):
        """How often each file was asked for; with `icon_once`, the
        browser's fetches of a file as an image (the page's icon) count once."""
        with self.lock:
            counts = collections.Counter(name for name, dest, _ in self.requests if not icon_once or dest != "image")
            counts.update({name for name, dest, _ in self.requests if icon_once and dest == "image"})
            return dict(counts)

    def requests_for(self, names):
        """The requests for these files, as kept."""
        with self.lock:
            return [request for request in self.requests if request[0] in names]

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/{query}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def probe_source():
    """The probe as put into each page: the recorder worklet's source, then the probe."""
    with open(os.path.join(HERE, "recorder_worklet.js"), encoding="utf-8") as f:
        recorder = f.read()
    with open(os.path.join(HERE, "page_probe.js"), encoding="utf-8") as f:
        probe = f.read()
    return f"const KelmoryRecorderSource = {json.dumps(recorder)};\n{probe}"


def all_pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""  # gone meanwhile


def process_running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class Browser:
    """One headless Chromium with a fresh profile."""

    def __init__(self, width=1280, height=960, keep_open=False):
        """With `keep_open`, the browser may go on without the driver (let_go)."""
        self.profile = tempfile.mkdtemp(prefix="kelmory-chromium-")
        self.browser_pid = None  # once let go
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        for flag in ("--headless=new", "--autoplay-policy=no-user-gesture-required",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-extensions",
                     "--disable-dev-shm-usage", f"--window-size={width},{height}",
                     f"--user-data-dir={self.profile}",
                     # The address bar's two popups are web pages of the browser's
                     # own, rendered at every start although a headless browser
                     # shows neither: about 3 s of CPU a start. (The driver's own
                     # two are kept: it merges the lists.)
                     "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup"):
            options.add_argument(flag)
        # The first tab opens blank. Debian's Chromium opens it at its search
        # engine's start page, an address on the internet; without a network
        # the tab waits on it before it falls back to the browser's own
        # new-tab page, and the driver waits for that tab before its first
        # command: 0.5 s for a browser started alone, up to 9 s for four
        # started at once.
        options.add_experimental_option("prefs", {"session.restore_on_startup": 4,
                                                  "session.startup_urls": ["about:blank"]})
        # The page's console lines, for get_log("browser").
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        if keep_open:
            options.add_experimental_option("detach", True)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        # A wait polled in the page is one script call: its own deadline ends
        # it, this only bounds a page that stops running scripts at all.
        self.driver.set_script_timeout(120 * PATIENCE)
        self.add_probe()

    def add_probe(self):
        """Puts the probe into every page this tab opens from now on."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": probe_source()})

    def new_tab(self):
        """Opens a tab, with the probe, and switches to it."""
        self.driver.switch_to.new_window("tab")
        self.add_probe()

    def let_go(self):
        """Ends the driver and leaves the browser running, with no DevTools
        session on any of its pages or workers (a session keeps a service
        worker from ever being stopped): as a person has it. Only close()
        may follow."""
        # Kept open, it is started outside the driver's children: it is the
        # process with this profile that is none of the browser's helpers.
        mine = f"--user-data-dir={self.profile}"
        self.browser_pid = next(pid for pid in all_pids() if mine in (line := command_line(pid)) and
                                "--type=" not in line)
        self.driver.service.process.kill()
        self.driver.service.process.wait()

    def close(self):
        try:
            if self.browser_pid is None:
                self.driver.quit()
            else:
                os.kill(self.browser_pid, signal.SIGTERM)
                # Its own shutdown, over when its process is gone (or a zombie:
                # no longer the driver's child, it is not ours to reap).
                deadline = time.monotonic() + 10
                while process_running(self.browser_pid) and time.monotonic() < deadline:
                    time.sleep(0.05)
                if process_running(self.browser_pid):
                    os.kill(self.browser_pid, signal.SIGKILL)
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, timeout=5.0, what="condition"):
        """Polls `condition` until it is true; returns its value or raises
        TimeoutError naming `what`. A JavaScript expression is polled in the
        page (see wait_until); a callable from here, for conditions that need
        more than the page (or span the page's loading again).
        The timeout only bounds how long a failing wait takes: on a busy
        machine everything takes longer, so it is stretched by KEL_PATIENCE
        (3 unless set), as the end-to-end scripts' deadlines are."""
        if not callable(condition):
            return self.wait_until(f"() => ({condition})", timeout, what)
        timeout *= PATIENCE
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"{what} did not come within {timeout:g} s")
            time.sleep(0.01)

    def wait_until(self, check, timeout=5.0, what="condition", *args):
        """Polls the JavaScript function `check` (its source; called with
        `args`) in the page every 10 ms until it returns a true value, and
        returns that, or raises TimeoutError naming `what` (the timeout
        stretched as in wait). A page loaded anew meanwhile is polled on."""
        timeout *= PATIENCE
        deadline = time.monotonic() + timeout
        script = IN_PAGE_WAIT.replace("CHECK", check)
        while True:
            try:
                done, value = self.js(script, max(0.0, deadline - time.monotonic()) * 1000, list(args))
            except WebDriverException as error:
                # The page the script ran in was left: on to the next one.
                if "aborted by navigation" not in str(error) or time.monotonic() > deadline:
                    raise
                continue
            if done:
                return value
            raise TimeoutError(f"{what} did not come within {timeout:g} s")

    def workers(self):
        """The states of the site's service workers, and whether one serves the page."""
        return self.js("""
            return navigator.serviceWorker.getRegistration().then((r) => r ? {
              active: r.active && r.active.state, waiting: r.waiting && r.waiting.state,
              installing: r.installing && r.installing.state,
              controlled: navigator.serviceWorker.controller !== null} : null);""")

    def wait_worker_active(self, timeout=10.0):
        """Until the site's service worker is in charge, the site in its cache."""
        return self.wait(lambda: (lambda w: w if w and w["active"] == "activated" else None)(self.workers()),
                         timeout, "the service worker in charge")

    # --- what the page shows -------------------------------------------------
    def colour_at(self, x, y):
        """The palette index of logical pixel (x, y) on the canvas, or None."""
        rgb = self.js("return kelmoryProbe.rgbAt(arguments[0], arguments[1])", x, y)
        return PALETTE.index(rgb) if rgb in PALETTE else None

    def count_colour(self, x, y, w, h, colour):
        """Pixels of palette colour `colour` in a logical rectangle."""
        return self.js(f"return {count(x, y, w, h, colour)}")

    def canvas_png(self):
        """The whole canvas as a PNG data address: equal strings, equal pixels."""
        return self.js("const c = document.getElementById('screen');"
                       "return c && !c.hidden ? c.toDataURL('image/png') : null;")

    def console_lines(self):
        """The page's console lines since the last call."""
        return [entry["message"] for entry in self.driver.get_log("browser")]

    def reopen(self, url):
        """Closes the page's tab and opens the address in a new one, as a
        person closing the tab and coming back does (the storage stays)."""
        old = self.driver.current_window_handle
        self.new_tab()
        new = self.driver.current_window_handle
        self.driver.switch_to.window(old)
        self.driver.close()
        self.driver.switch_to.window(new)
        self.driver.get(url)

    def wait_colour(self, x, y, colour, timeout=5.0, what=None):
        return self.wait(at(x, y, colour), timeout, what or f"colour {colour} at ({x}, {y})")

    def idle_count(self):
        return self.js("return kelmoryProbe.idleCount")

    def wait_idle_after(self, count, timeout=5.0, what="the program waiting for input"):
        """Until the program has started waiting for input since `count`."""
        return self.wait(f"kelmoryProbe.idle && kelmoryProbe.idleCount > {count}", timeout, what)

    # --- sound ------------------------------------------------------------------
    def start_recording(self):
        """Taps the speaker from the audio's start (or from now, if it runs
        already): every sample, for `recording`."""
        self.js("kelmoryProbe.record()")

    def recording(self):
        """What the tap has received so far: {sampleRate, runs: [[value, count],
        ...]}, the samples as 16-bit values, run-length encoded; or None."""
        return self.js("return kelmoryProbe.recording")

    # --- input ------------------------------------------------------------------
    def keys(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(key)
        actions.perform()

    def key_chord(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def to_viewport(self, x, y):
        """Viewport coordinates of the middle of logical pixel (x, y)."""
        rect = self.js("const r = document.getElementById('screen').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];")
        return (int(rect[0] + (x + 0.5) * rect[2] / 640), int(rect[1] + (y + 0.5) * rect[3] / 480))

    def click(self, x, y, button="left"):
        vx, vy = self.to_viewport(x, y)
        builder = ActionBuilder(self.driver)
        builder.pointer_action.move_to_location(vx, vy)
        if button == "left":
            builder.pointer_action.click()
        else:
            builder.pointer_action.context_click()
        builder.perform()

    def pointer_down(self, x, y):
        """The left button pressed over logical pixel (x, y), and kept down."""
        vx, vy = self.to_viewport(x, y)
        builder = ActionBuilder(self.driver)
        builder.pointer_action.move_to_location(vx, vy).pointer_down()
        builder.perform()

    def pointer_move(self, x, y):
        """The pointer moved over logical pixel (x, y); buttons stay as they are."""
        vx, vy = self.to_viewport(x, y)
        builder = ActionBuilder(self.driver)
        builder.pointer_action.move_to_location(vx, vy)
        builder.perform()

    def pointer_up(self):
        builder = ActionBuilder(self.driver)
        builder.pointer_action.pointer_up()
        builder.perform()

    def tap(self, x, y):
        """A finger put down and lifted at once."""
        vx, vy = self.to_viewport(x, y)
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        builder = ActionBuilder(self.driver, mouse=finger)
        builder.pointer_action.move_to_location(vx, vy).pointer_down().pointer_up()
        builder.perform()

    def touch_down(self, x, y):
        vx, vy = self.to_viewport(x, y)
        self.finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        builder = ActionBuilder(self.driver, mouse=self.finger)
        builder.pointer_action.move_to_location(vx, vy).pointer_down()
        builder.perform()

    def touch_up(self):
        builder = ActionBuilder(self.driver, mouse=self.finger)
        builder.pointer_action.pointer_up()
        builder.perform()


class Story:
    """Cases told in order, each a step of one user's story on one browser:
    the first that fails stops the story, and the cases after it count as
    failed, "not reached". `results` holds (name, passed, detail)."""

    def __init__(self):
        self.results = []

    def check(self, condition, message):
        if not condition:
            raise AssertionError(message)

    def run(self, names):
        """Runs the methods case_<name> for each name; prints a line a case."""
        broken = None
        for name in names:
            case = getattr(self, "case_" + name)
            if broken is not None:
                self.results.append((name, False, f"not reached ({broken} failed)"))
                print(f"FAIL {name}: not reached ({broken} failed)", flush=True)
                continue
            started = time.monotonic()
            try:
                case()
                self.results.append((name, True, ""))
            except Exception as error:  # one failed step stops the story
                detail = "".join(traceback.format_exception_only(type(error), error)).strip()
                detail = detail.split("\nStacktrace:")[0]  # the driver's, of no use here
                self.results.append((name, False, detail))
                broken = name
            status = "PASS" if self.results[-1][1] else "FAIL"
            seconds = time.monotonic() - started
            print(f"{status} {name} ({seconds:.1f} s): {case.__doc__}" +
                  ("" if self.results[-1][1] else f"\n     {self.results[-1][2]}"), flush=True)


def tones(recording, include_sounding=False):
    """The sounding stretches of a recording: (start, samples, Hz). A stretch
    is counted between its half-amplitude points, where its length is exact;
    its pitch from the span between its first and last sign change. A stretch
    still sounding where the recording ends is left out unless asked for: the
    screen may run ahead of what is heard."""
    half = 3000
    found = []
    position = 0
    current = None  # [start, samples, sign, changes, first change, last change]
    for value, count in recording["runs"]:
        if abs(value) >= half:
            sign = value > 0
            if current is None:
                current = [position, 0, sign, 0, None, None]
            elif sign != current[2]:
                current[2] = sign
                current[3] += 1
                if current[4] is None:
                    current[4] = position
                current[5] = position
            current[1] += count
        elif current is not None:
            found.append(current)
            current = None
        position += count
    if current is not None and include_sounding:
        found.append(current)
    rate = recording["sampleRate"]
    result = []
    for start, samples, _, changes, first, last in found:
        hz = (changes - 1) / 2 / ((last - first) / rate) if changes >= 2 and last > first else 0.0
        result.append((start, samples, hz))
    return result


__all__ = ["Browser", "Server", "Story", "Keys", "PALETTE", "TimeoutException", "tones",
           "at", "count", "square_x", "square_y", "square_edge_x",
           "BLACK", "BLUE", "GREEN", "CYAN", "RED", "MAGENTA", "BROWN", "GREY",
           "DARK_GREY", "LIGHT_RED", "WHITE"]
