"""Browser tests of the site as a web app, in Debian's headless Chromium.

Two stories, each with a fresh Chromium and its own copy of the site served
from a temporary folder, which the story changes as a host would:

- the installed app: a first visit asks the server for each file once, the
  page waiting at the sound question sets no timer, Chromium finds the page installable, and after one visit
  the page starts and plays to the first battle with the server gone and the
  network cut, where the page waiting in the human's turn sets no timer either;
- a new build: put up over the one a browser keeps, it is refused while the
  host has only part of it, is fetched (only the files it changed), waits
  while a page runs the old one (a second page
  started meanwhile, and the first page's sound worklet fetched later, are
  the old build's), and runs, every file of it, from the next start: the
  reload, or, when the browser puts the new build off past a reload, the
  next time the game is opened.

"Build B" is the site with a mark added to each of its four program files
(the page, the program's script, the program, the sound worklet) and its
service worker written anew by the build's own generator; the page shows
which build each file it runs came from.

And the site's files: none of the tests' code in them; 100 KiB at most,
each compressed by gzip -9; and the archive for
web hosts (scripts/web_dist.sh): every file of the site, each with a gzip and
a brotli copy that unpack to it, and nothing else.
"""
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time

from selenium.common.exceptions import WebDriverException

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools"))
import swgen  # noqa: E402
from kelmory_browser import (Browser, Server, Story, PALETTE, BLACK, BLUE, GREEN,  # noqa: E402
                             GREY, MAGENTA, RED, WHITE, count, square_edge_x, square_y)

# Where each of the four program files shows its build: 'A' when unmarked.
BUILD_OF_FILES = """
    const meta = document.querySelector('meta[name="kelmory-build"]');
    const program = kelmoryProbe.wasmModule;
    const marks = program ? WebAssembly.Module.customSections(program, 'kelmory-build') : [];
    let speaker = null;
    const audio = kelmoryProbe.audio;
    if (audio !== null && audio.speaker !== null) {
      try {
        new AudioWorkletNode(audio.context, 'kelmory-build-b');
        speaker = 'B';
      } catch (e) {
        speaker = 'A';
      }
    }
    return {page: meta ? meta.content : 'A', script: window.kelmoryBuild || 'A',
            program: program ? (marks.length ? new TextDecoder().decode(marks[0]) : 'A') : null,
            speaker};"""

# Asks for the site's service worker anew; window.kelmoryUpdate becomes the
# new worker's end state: 'installed' (waiting) or 'redundant' (refused).
UPDATE = """
    window.kelmoryUpdate = null;
    navigator.serviceWorker.getRegistration().then(async (registration) => {
      await registration.update();
      const worker = registration.installing || registration.waiting;
      if (worker === null) return 'no new worker';
      if (worker.state !== 'installing') return worker.state;
      return new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state !== 'installing') resolve(worker.state);
      }));
    }).then((state) => {
      window.kelmoryUpdate = state;
    }, (error) => {
      window.kelmoryUpdate = 'update refused: ' + error;
    });"""


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def file_bytes(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def cache_name(folder):
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
        return "kelmory-" + re.search(r'"version":"([0-9a-f]+)"', f.read()).group(1)


def leb128(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def make_build_b(site, folder):
    """The site with a mark in each program file, and its service worker anew."""
    shutil.copytree(site, folder)

    def edit(name, change, mode=""):
        path = os.path.join(folder, name)
        with open(path, "r" + mode) as f:
            content = f.read()
        with open(path, "w" + mode) as f:
            f.write(change(content))
    edit("index.html", lambda t: t.replace("<title>", '<meta name="kelmory-build" content="B">\n<title>', 1))
    edit("kelmory.js", lambda t: t + '\nvar kelmoryBuild = "B";\n')
    # A custom section at the end of a module is valid and changes nothing it does.
    name = b"kelmory-build"
    payload = leb128(len(name)) + name + b"B"
    edit("kelmory.wasm", lambda b: b + b"\x00" + leb128(len(payload)) + payload, "b")
    edit("speaker.js", lambda t: t + "\nregisterProcessor('kelmory-build-b', class extends AudioWorkletProcessor {"
                                     "\n  process() { return false; }\n});\n")
    names = sorted(n for n in os.listdir(folder) if n != "sw.js")
    edit("sw.js", lambda t: swgen.site_worker(t, folder, names))


# How long a page waiting for input is watched for anything it does.
QuietSeconds = 10

# The most the site's files may come to, each compressed by gzip -9: what a
# first visit fetches.
MaxSiteBytes = 100 * 1024

# Starts after which a new build that waits must have taken over.
MaxStartsForNewBuild = 6

class SiteStory(Story):
    """A story on its own copy of the site, served from a temporary folder."""

    def __init__(self, site):
        super().__init__()
        self.site = site
        self.work = tempfile.mkdtemp(prefix="kelmory-site-")
        self.folder = os.path.join(self.work, "site")
        shutil.copytree(site, self.folder)
        self.server = Server(self.folder)
        self.b = None

    def close(self):
        try:
            if self.b is not None:
                self.b.close()
        finally:
            self.stop_server()
            shutil.rmtree(self.work, ignore_errors=True)

    def stop_server(self):
        if self.server is not None:
            self.server.close()
            self.server = None

    def sound_question(self, what="the sound question"):
        self.b.wait_colour(5, 5, GREEN, 5, what)
        self.b.wait_idle_after(0, 3, what + " waiting for its answer")

    def workers(self):
        return self.b.workers()

    def worker_active(self):
        return self.b.wait_worker_active()

    def caches(self):
        return sorted(self.b.js("return caches.keys()"))

    def builds(self):
        return self.b.js(BUILD_OF_FILES)

    def answer_sound_yes(self):
        """Y to the sound question: the sound worklet is fetched now."""
        self.b.keys("y")
        self.b.wait("kelmoryProbe.audio !== null && kelmoryProbe.audio.speaker !== null", 5,
                    "the sound worklet")


class InstalledApp(SiteStory):
    def case_first_visit_downloads_once(self):
        """A first visit asks the server for each file of the site once: the page's, then the service worker's rest."""
        self.b = Browser()
        self.b.driver.get(self.server.url())
        self.sound_question()
        self.worker_active()
        # The browser's own fetches of the page's icon (as an image) count
        # once however often it makes them: it may fetch it again itself
        # (seen on a loaded machine), which no page can prevent.
        counts = self.server.request_counts(icon_once=True)
        self.check(set(counts) == set(os.listdir(self.folder)), f"files asked for: {sorted(counts)}")
        twice = {name: n for name, n in counts.items() if n != 1}
        self.check(not twice, f"asked for more than once: {twice}: {self.server.requests_for(twice)}")

    def stays_asleep(self):
        """With no input for QuietSeconds, the page sets no timer and the program never wakes."""
        self.b.wait("kelmoryProbe.idle && kelmoryProbe.untilInput", 5, "the program asleep until input")
        look = "return [kelmoryProbe.timersSet, kelmoryProbe.idleCount, kelmoryProbe.frames, kelmoryProbe.untilInput]"
        before = self.b.js(look)
        time.sleep(QuietSeconds)  # nothing may happen: no condition to wait on
        after = self.b.js(look)
        self.check(after == before, f"[timers set, sleeps, frames, asleep until input] went from {before} to {after}")

    def case_waits_without_timers(self):
        """At the sound question with no input for 10 s, the page sets no timer and the program never wakes."""
        self.stays_asleep()

    def case_installable(self):
        """Chromium finds the page installable: a full manifest, with icons as named, and a service worker."""
        errors = self.b.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        self.check(errors == [], f"installability errors: {errors}")
        manifest = self.b.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.check(manifest["errors"] == [], f"manifest errors: {manifest['errors']}")
        data = json.loads(manifest["data"])
        self.check(data["name"] == "Kelmory" and data["short_name"] == "Kelmory" and data["description"],
                   f"names: {data}")
        self.check(data["display"] in ("fullscreen", "standalone"), f"display {data['display']}")
        for key in ("background_color", "theme_color"):
            self.check(int(data[key].lstrip("#"), 16) in PALETTE, f"{key} {data[key]} is not the game's")
        icons = {}
        for icon in data["icons"]:
            width, height = map(int, icon["sizes"].split("x"))
            size = png_size(os.path.join(self.folder, icon["src"]))
            self.check(size == (width, height), f"{icon['src']} is {size}, the manifest says {icon['sizes']}")
            icons[icon.get("purpose", "any"), width] = icon["src"]
        self.check({("any", 192), ("any", 512)} <= set(icons) and any(p == "maskable" for p, _ in icons),
                   f"icons: {icons}")

    def case_offline_start(self):
        """With the server gone and the network cut, the page starts again from the browser's copy."""
        self.stop_server()
        self.b.driver.execute_cdp_cmd("Network.enable", {})
        self.b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.b.driver.refresh()
        self.sound_question("the sound question offline")
        self.check(self.b.js("return navigator.onLine") is False, "the browser is not offline")
        self.check(self.workers()["controlled"], "the page is not served by the service worker")

    def case_first_frame_first(self):
        """Opened from the copy, the program's code is fetched once, by the page's head; the sound's files only after the first frame."""
        entries = self.b.js("return performance.getEntriesByType('resource').map("
                            "(e) => [e.name.split('/').pop(), e.initiatorType, e.startTime])")
        code = [entry for entry in entries if entry[0] == "kelmory.wasm"]
        self.check([initiator for _, initiator, _ in code] == ["link"],
                   f"the program's code fetched as {code}, not once from the page's head")
        first = self.b.js("return kelmoryProbe.firstFrameMs")
        sound = [entry for entry in entries if entry[0] in ("speaker.js", "speaker.wasm")]
        self.check(len(sound) == 2 and all(start >= first for _, _, start in sound),
                   f"the sound's files {sound}, the first frame at {first} ms")

    def case_offline_plays_to_battle_one(self):
        """Offline, with sound (its worklet from the copy too): title, instructions, and the first battle."""
        n = self.b.idle_count()
        self.answer_sound_yes()
        self.b.wait_colour(319, 100, RED, 5, "the title")
        self.check(self.b.js("return kelmoryProbe.audio.context.state") == "running", "no sound")
        # The title reads no input: the next wait for it is the instructions'.
        self.b.wait_idle_after(n, 20, "the instructions after the title tune")
        self.check(self.b.count_colour(0, 0, 640, 480, BLUE) > 50000, "no instructions page")
        n = self.b.idle_count()
        self.b.keys(" ")
        self.b.wait_colour(5, 5, MAGENTA, 5, "the first-move question")
        self.b.wait_idle_after(n, 3)
        self.b.keys("y")
        self.b.wait_colour(5, 5, BLACK, 5, "the game screen")
        self.b.wait(f"{count(200, 0, 240, 45, GREY)} > 100", 5, 'the heading "Battle #1"')
        self.b.wait_colour(square_edge_x(3), square_y(3), WHITE, 5, "the cursor on the centre square")

    def case_human_turn_waits_without_timers(self):
        """In the human's turn, its audio stopped in the silence, with no input for 10 s: no timer, the program never wakes."""
        # The audio's own rest is the last timer the page sets.
        self.b.wait("kelmoryProbe.audio.context.state === 'suspended'", 3, "the audio stopped in the silence")
        self.stays_asleep()

    def run(self):
        super().run(["first_visit_downloads_once", "waits_without_timers", "installable", "offline_start",
                     "first_frame_first", "offline_plays_to_battle_one", "human_turn_waits_without_timers"])


class NewBuild(SiteStory):
    def __init__(self, site):
        super().__init__(site)
        self.build_b = os.path.join(self.work, "build-b")
        make_build_b(site, self.build_b)

    def put_up(self, *names):
        for name in names:
            shutil.copy(os.path.join(self.build_b, name), os.path.join(self.folder, name))

    def update(self):
        self.b.js(UPDATE)
        return self.b.wait("window.kelmoryUpdate", 15, "the new build's install")

    def page_builds(self, want, what):
        got = self.builds()
        self.check(got == want, f"{what}: the files' builds are {got}")

    def case_visit_keeps_build(self):
        """After one visit the browser keeps the build, and the next start runs from it."""
        self.b = Browser()
        self.b.driver.get(self.server.url())
        self.sound_question()
        self.worker_active()
        self.b.driver.refresh()
        self.sound_question()
        self.check(self.workers()["controlled"], "the page is not served by the service worker")
        self.page_builds({"page": "A", "script": "A", "program": "A", "speaker": None}, "the kept build")
        self.check(self.caches() == [cache_name(self.site)], f"caches {self.caches()}")

    def case_partial_build_refused(self):
        """A host with half of a new build (its worker and script, not its program) is refused as a whole."""
        self.put_up("sw.js", "kelmory.js")
        state = self.update()
        # The install fails on the program's hash (whether the browser then
        # also rejects the update call varies).
        self.check(state == "redundant" or state.startswith("update refused"),
                   f"the half build's worker ended {state}")
        self.check(self.caches() == [cache_name(self.site)], f"caches {self.caches()}")
        self.check(self.workers()["waiting"] is None, "a half build waits to take over")

    def case_new_build_waits_while_a_page_runs(self):
        """The whole new build is fetched and waits: a page started meanwhile, and the first page's sound, are the old build's."""
        self.put_up(*os.listdir(self.build_b))
        self.server.reset_requests()
        state = self.update()
        self.check(state == "installed", f"the new build's worker ended {state}")
        # Each file at most once (the half build's script came before); none
        # of those the two builds share.
        counts = self.server.request_counts()
        twice = {name: n for name, n in counts.items() if n > 1}
        self.check(not twice, f"asked for more than once in the update: {twice}: {self.server.requests_for(twice)}")
        same = {name for name in os.listdir(self.build_b)
                if name != "sw.js" and file_bytes(self.build_b, name) == file_bytes(self.site, name)}
        self.check(same and not same & set(counts), f"files both builds share asked for: {sorted(same & set(counts))}")
        self.check(self.caches() == sorted([cache_name(self.site), cache_name(self.build_b)]),
                   f"caches {self.caches()}")
        first = self.b.driver.current_window_handle
        self.b.new_tab()
        try:
            self.b.driver.get(self.server.url())
            self.sound_question("the sound question in a second page")
            self.page_builds({"page": "A", "script": "A", "program": "A", "speaker": None}, "the second page")
            self.check(self.workers()["waiting"] == "installed", "the new build took over beside a running page")
        finally:
            self.b.driver.close()
            self.b.driver.switch_to.window(first)
        self.answer_sound_yes()
        self.page_builds({"page": "A", "script": "A", "program": "A", "speaker": "A"}, "the first page")

    def started(self, what):
        """Until a page has started (reading it may meet a page on its way
        out, as a page loads again as a new build); its files' builds."""
        def question():
            try:
                return self.b.colour_at(5, 5) == GREEN and self.b.js("return kelmoryProbe.idle")
            except WebDriverException:
                return False
        self.b.wait(question, 15, what)
        return self.builds()

    def case_next_start_runs_new_build(self):
        """At a next start the new build takes over whole (every file the page runs is its; the old build's copy is gone), each start before it the old build whole."""
        # The first page's game (its sound question answered) is kept, and
        # build B, the same program with a mark added, would resume it: a new
        # start is asked for here. (A real new build has its own build id and
        # leaves a kept game aside.)
        self.b.js("localStorage.removeItem('kelmory.run')")
        self.b.driver.refresh()
        builds = self.started("the sound question after a reload")
        # A start waits a few seconds at most for the new build to take over,
        # and Chromium may put that off while the old build's worker is busy
        # (as with the page's manifest; longer on a loaded machine): the
        # start then runs the old build whole, and the new one comes at a
        # later start. What holds on any machine: every start runs one build
        # whole, and the new one takes over within a few starts.
        starts = 1
        whole_a = {"page": "A", "script": "A", "program": "A", "speaker": None}
        while builds != {"page": "B", "script": "B", "program": "B", "speaker": None}:
            self.check(builds == whole_a, f"start {starts}: the files' builds are {builds}")
            self.check(starts < MaxStartsForNewBuild, f"the new build did not take over in {starts} starts")
            self.b.driver.get("about:blank")
            self.b.driver.get(self.server.url())
            builds = self.started("the sound question when the game is opened again")
            starts += 1
        print(f"     the new build took over at start {starts}", flush=True)
        self.answer_sound_yes()
        self.page_builds({"page": "B", "script": "B", "program": "B", "speaker": "B"}, "the next start")
        workers = self.workers()
        self.check(workers["active"] == "activated" and workers["waiting"] is None and workers["controlled"],
                   f"workers {workers}")
        self.check(self.caches() == [cache_name(self.build_b)], f"caches {self.caches()}")

    def run(self):
        super().run(["visit_keeps_build", "partial_build_refused", "new_build_waits_while_a_page_runs",
                     "next_start_runs_new_build"])


class PlainHost(SiteStory):
    """A host that does not say its WebAssembly is such."""

    def __init__(self, site):
        super().__init__(site)
        self.stop_server()
        self.server = Server(self.folder, types={".wasm": "application/octet-stream"})

    def case_program_without_streaming(self):
        """With the program's code served as plain bytes, the page compiles it once fetched and plays: Y to the sound question brings the title."""
        self.b = Browser()
        self.b.driver.get(self.server.url())
        self.sound_question()
        self.answer_sound_yes()
        self.b.wait_colour(319, 100, RED, 5, "the title")
        cannot = [line for line in self.b.console_lines() if "cannot start" in line]
        self.check(not cannot, f"console: {cannot}")

    def run(self):
        super().run(["program_without_streaming"])


class SiteFiles(Story):
    def __init__(self, site):
        super().__init__()
        self.site = site

    def case_no_test_code(self):
        """The site carries none of the tests' code: no probe, recorder or counters."""
        for name in sorted(os.listdir(self.site)):
            with open(os.path.join(self.site, name), "rb") as f:
                content = f.read()
            for mark in (b"kelmoryProbe", b"kelmory-recorder", b"KelmoryRecorder", b"idleCount", b"keyToFrameMs",
                         b"window.kelmory="):
                self.check(mark not in content, f"{name} has {mark.decode()}")

    def case_site_size(self):
        """Every file of the site (the service worker fetches them all), each compressed by gzip -9, comes to 100 KiB at most."""
        sizes = {name: len(gzip.compress(file_bytes(self.site, name), compresslevel=9, mtime=0))
                 for name in sorted(os.listdir(self.site))}
        total = sum(sizes.values())
        print(f"     the site: {total} bytes compressed ({total / 1024:.1f} KiB)", flush=True)
        self.check(total <= MaxSiteBytes, f"{total} bytes compressed, over {MaxSiteBytes}: {sizes}")

    def case_web_dist_archive(self):
        """The archive for hosts: one folder, each site file with a gzip and a brotli copy of it, nothing else."""
        work = tempfile.mkdtemp(prefix="kelmory-dist-")
        try:
            archive = os.path.join(work, "kelmory-web-test.tar.gz")
            subprocess.run([os.path.join(REPO, "scripts", "web_dist.sh"), self.site, archive],
                           check=True, stdout=subprocess.DEVNULL)
            with tarfile.open(archive) as tar:
                members = {m.name: m for m in tar.getmembers()}
                files = sorted(os.listdir(self.site))
                want = {"kelmory-web-test"} | {f"kelmory-web-test/{f}{ext}" for f in files for ext in ("", ".gz", ".br")}
                self.check(set(members) == want, f"unexpected: {sorted(set(members) ^ want)}")
                for name in files:
                    with open(os.path.join(self.site, name), "rb") as f:
                        original = f.read()
                    inside = f"kelmory-web-test/{name}"
                    self.check(tar.extractfile(inside).read() == original, f"{name} differs")
                    self.check(gzip.decompress(tar.extractfile(inside + ".gz").read()) == original,
                               f"{name}.gz does not unpack to it")
                    unpacked = subprocess.run(["brotli", "-d", "-c"], input=tar.extractfile(inside + ".br").read(),
                                              stdout=subprocess.PIPE, check=True).stdout
                    self.check(unpacked == original, f"{name}.br does not unpack to it")
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def run(self):
        super().run(["no_test_code", "site_size", "web_dist_archive"])


# The stories of each browser part (web_test.py): each part stays short.
INSTALLED = (InstalledApp,)
UPDATES = (NewBuild, PlainHost, SiteFiles)


def run(site, stories=INSTALLED + UPDATES):
    """Runs the stories on a copy of the site folder; returns their results."""
    results = []
    for story_type in stories:
        story = story_type(site)
        try:
            story.run()
        finally:
            if isinstance(story, SiteStory):
                story.close()
        results += story.results
    return results

