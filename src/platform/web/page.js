// The page's side of the browser backend: the canvas, input, the speaker, the
// text console and the start of a new version. Runs before the program (emcc's
// --pre-js); the backend's calls land in `KelmoryPage`. The code is a class,
// whose body is strict mode code (the optimiser drops a 'use strict' line),
// beside its constants.
/* global Module, HEAPU8, stringToUTF8, addRunDependency, removeRunDependency, KelmoryJournal */
/* exported KelmoryPage */

const KelmoryPage = (() => {
  // The 16 console and screen colours, as the frame uses them.
  const Palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
                   '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
                   '#ffff55', '#ffffff'];
  const LongPressMs = 500;
  // How far ahead the renderer places a burst's first change at the soonest
  // (its lead: speaker_module.cpp).
  const AudioLeadMs = 40;
  // While sound plays the program runs this far ahead of what is heard, so
  // that its next changes reach the worklet well before their frame, even
  // when the page is held up for a while (as on the desktop).
  const RunAheadMs = 200;
  const SilenceBeforeSuspendMs = 1000;
  // How long a start waits for a new version to take over (a browser may put
  // that off while the old version's worker is busy).
  const TakeOverWaitMs = 3000;

  class Page {
    constructor() {
      this.audio = null;  // {context, speaker, queued, sounding, suspendTimer, ready} once started
      this.canvas = null;
      this.context2d = null;
      this.consoleBox = null;
      this.wake = null;   // ends the program's sleep when it waits for input
      this.touch = null;  // {id, timer, long, x, y}: the finger that plays
      this.ended = false;
      // Timers set from a message handler are not clamped to 4 ms as nested ones are.
      this.afterMessage = [];
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => {
        const run = this.afterMessage;
        this.afterMessage = [];
        run.forEach((f) => f());
      };
      // The sound worklet's module and its renderer (speaker.wasm) are
      // fetched with the page's other files, not at the first key: a page
      // never fetches its program's files from a newer version that took
      // over since it started.
      this.speakerModule = Page.preload('speaker.js');
      this.speakerRenderer = Page.bytes('speaker.wasm').catch(() => null);
      this.listen();
      Module.arguments = Page.commandLine(window.location.search);
      Module.preRun = [].concat(Module.preRun || [], () => this.beforeProgram());
    }

    // The page address's query is the command line: "?easy" is the argument EASY.
    static commandLine(search) {
      const query = search.replace(/^\?/, '');
      if (query === '') return [];
      return query.split('&').map((part) => {
        try {
          return decodeURIComponent(part.replace(/\+/g, ' '));
        } catch (e) {
          return part;
        }
      });
    }

    // A local address of the file's content, or the file's own address if
    // it cannot be fetched now.
    static preload(url) {
      return fetch(url)
        .then((response) => (response.ok ? response.blob() : Promise.reject(new Error(url))))
        .then((blob) => URL.createObjectURL(blob))
        .catch(() => url);
    }

    static bytes(url) {
      return fetch(url).then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(url))));
    }

    elements() {
      if (this.canvas === null) {
        this.canvas = document.getElementById('screen');
        this.context2d = this.canvas.getContext('2d', {alpha: false});
        this.consoleBox = document.getElementById('console');
      }
    }

    // The largest 4:3 rectangle that fits the window, centred; the rest is the
    // page's black. The page's own controls (journal.js) sit in a bar beside or
    // above it: a window of the picture's own shape gives up strips for them.
    fit() {
      if (this.canvas === null) return;
      let scale = Math.min(window.innerWidth / 640, window.innerHeight / 480);
      const room = typeof KelmoryJournal === 'object' ? KelmoryJournal.controlRoom() : {width: 0, height: 0};
      if (window.innerWidth - 640 * scale < 2 * room.width && window.innerHeight - 480 * scale < 2 * room.height) {
        scale = Math.min(window.innerWidth / 640, (window.innerHeight - 2 * room.height) / 480);
      }
      this.canvas.style.width = `${Math.floor(640 * scale)}px`;
      this.canvas.style.height = `${Math.floor(480 * scale)}px`;
    }

    wakeProgram() {
      if (this.wake !== null) this.wake();
    }

    // --- a new version ---------------------------------------------------------
    // The service worker keeps one build's files for offline play. A newer
    // build it has fetched waits until a page starts: once this page has all
    // its files, the program is held while the page asks the new build to
    // take over, and if it does, the page loads again as that build. A page
    // that starts as the old build goes on with it to the end.
    beforeProgram() {
      if (!('serviceWorker' in navigator)) return;  // plain HTTP: no offline copy
      addRunDependency('kelmory-version');
      this.newVersionTakesOver()
        .catch(() => false)
        .then((reloading) => {
          if (reloading) {
            window.location.reload();
            return;
          }
          removeRunDependency('kelmory-version');
          navigator.serviceWorker.register('sw.js').catch(() => {});
        });
    }

    // True when a waiting new version takes over. It declines while another
    // page of the site is open; the browser may also put it off, and then
    // this start goes on with the version it has.
    async newVersionTakesOver() {
      const registration = await navigator.serviceWorker.getRegistration();
      const waiting = registration ? registration.waiting : null;
      if (waiting === null) return false;
      await Promise.all([this.speakerModule, this.speakerRenderer]);  // all of this page's files are in
      return new Promise((resolve) => {
        const answer = new MessageChannel();
        answer.port1.onmessage = () => resolve(false);
        const taking = () => ['activating', 'activated'].includes(waiting.state);
        waiting.addEventListener('statechange', () => {
          if (taking() || waiting.state === 'redundant') resolve(taking());
        });
        setTimeout(() => resolve(taking()), TakeOverWaitMs);
        waiting.postMessage('start', [answer.port2]);
      });
    }

    // --- sound ----------------------------------------------------------------
    // The audio context may only start at the user's first key or click.
    startAudio() {
      if (this.audio !== null) {
        if (this.audio.context.state === 'suspended' && this.audio.sounding) this.audio.context.resume();
        return;
      }
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType || !window.AudioWorkletNode) return;
      const audio = {context: null, speaker: null, queued: [], sounding: false, suspendTimer: null, ready: null,
                     lastToneMs: -Infinity};
      // 48 kHz as on the desktop; the device's own rate where that is refused
      // (the renderer takes the context's rate).
      try {
        audio.context = new AudioContextType({latencyHint: 'interactive', sampleRate: 48000});
      } catch (e) {
        try {
          audio.context = new AudioContextType({latencyHint: 'interactive'});
        } catch (e2) {
          return;  // no sound at all: the game plays on silently
        }
      }
      this.audio = audio;
      const renderer = this.speakerRenderer.then((bytes) => bytes || Page.bytes('speaker.wasm'));
      audio.ready = this.speakerModule
        .then((module) => audio.context.audioWorklet.addModule(module))
        .then(() => renderer)
        .then((bytes) => this.speakerReady(audio, bytes))
        .catch(() => {
          audio.queued = [];
        });
      this.suspendLater(audio);
    }

    speakerReady(audio, bytes) {
      audio.speaker = new AudioWorkletNode(audio.context, 'kelmory-speaker',
                                           {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
                                            processorOptions: {renderer: bytes}});
      audio.speaker.connect(audio.context.destination);
      audio.queued.forEach((change) => audio.speaker.port.postMessage(change));
      audio.queued = [];
    }

    // A running audio context costs a share of a core even when silent.
    suspendLater(audio) {
      clearTimeout(audio.suspendTimer);
      audio.suspendTimer = setTimeout(() => {
        if (audio.sounding) return;
        Page.send(audio, {stop: true});
        audio.context.suspend();
      }, SilenceBeforeSuspendMs + AudioLeadMs);
    }

    static send(audio, message) {
      if (audio.speaker !== null) {
        audio.speaker.port.postMessage(message);
      } else {
        audio.queued.push(message);
      }
    }

    // The speaker sounds hz from the program's time atUs on; a burst of sound
    // starts where the page's clock is dueInUs from now (where the player
    // sees atUs), or as soon as the renderer can place it. The worklet takes
    // that moment as a frame of the audio context's clock.
    tone(hz, atUs, dueInUs) {
      const audio = this.audio;
      if (audio === null) return;  // sound before any key or click: not allowed to start
      const rate = audio.context.sampleRate;
      const dueFrame = Math.round(audio.context.currentTime * rate + dueInUs * rate / 1e6);
      Page.send(audio, {hz, atUs, dueFrame});
      audio.lastToneMs = performance.now();
      audio.sounding = hz !== 0;
      if (audio.sounding) {
        clearTimeout(audio.suspendTimer);
        if (audio.context.state === 'suspended') audio.context.resume();
      } else {
        this.suspendLater(audio);
      }
    }

    // The program's clock has got to atUs (a wait has begun that ends there,
    // or it waits for input): the speaker may play on to there. Only while
    // sound is recent: a new burst is placed afresh anyway.
    reach(atUs) {
      const audio = this.audio;
      if (audio === null || performance.now() - audio.lastToneMs > 2 * SilenceBeforeSuspendMs) return;
      Page.send(audio, {reachUs: atUs});
    }

    // How far the program may run ahead of the player, in microseconds:
    // RunAheadMs while the speaker plays (its context running), so that a
    // sound reaches the worklet before its frame; 0 otherwise.
    runAheadUs() {
      const audio = this.audio;
      if (audio === null || audio.speaker === null || audio.context.state !== 'running') return 0;
      return RunAheadMs * 1000;
    }

    // --- display ---------------------------------------------------------------
    openDisplay() {
      this.elements();
      this.consoleBox.style.display = 'none';
      this.canvas.hidden = false;
      this.fit();
    }

    closeDisplay() {
      this.elements();
      this.canvas.hidden = true;
    }

    present(rgba) {
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
      this.context2d.putImageData(new ImageData(pixels, 640, 480), 0, 0);
    }

    pointerVisible(visible) {
      this.elements();
      this.canvas.style.cursor = visible ? 'default' : 'none';
    }

    toggleFullScreen() {
      const root = document.documentElement;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (root.requestFullscreen) {
        root.requestFullscreen().catch(() => {});
      }
    }

    // --- waiting -------------------------------------------------------------------
    sleep(ms, wakeOnInput) {
      return new Promise((resolve) => {
        let timer = null;
        let done = false;
        const finish = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          this.wake = null;
          resolve();
        };
        if (wakeOnInput) this.wake = finish;
        this.afterMessage.push(() => {
          if (!done) timer = setTimeout(finish, ms);
        });
        this.channel.port2.postMessage(0);
      });
    }

    // --- the text console ---------------------------------------------------------------
    consoleClear(bg) {
      this.elements();
      this.consoleBox.textContent = '';
      this.consoleBox.style.background = Palette[bg];
    }

    consoleText(text, fg, bg) {
      this.elements();
      const span = document.createElement('span');
      span.textContent = text;
      span.style.color = Palette[fg];
      span.style.background = Palette[bg];
      this.consoleBox.appendChild(span);
    }

    programEnded() {
      this.elements();
      this.ended = true;
      this.canvas.remove();
      this.consoleBox.style.display = 'block';
    }

    // --- input -------------------------------------------------------------------------------
    // Logical pixels; one off the picture (on the bars) is held at its edge
    // by the program, as on the desktop.
    logical(event) {
      const rect = this.canvas.getBoundingClientRect();
      return [Math.floor((event.clientX - rect.left) * 640 / rect.width),
              Math.floor((event.clientY - rect.top) * 480 / rect.height)];
    }

    running() {
      return this.canvas !== null && !this.ended && typeof Module._kelmory_pointer === 'function';
    }

    sendPointer(x, y, buttons) {
      Module._kelmory_pointer(x, y, buttons);
      this.wakeProgram();
    }

    keyDown(event) {
      if (!this.running()) return;
      this.startAudio();
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                        (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0);
      stringToUTF8(event.code, Module._kelmory_key_text(0), 64);
      stringToUTF8(event.key, Module._kelmory_key_text(1), 64);
      const browserKeeps = Module._kelmory_key_down(modifiers);
      if (!browserKeeps) event.preventDefault();
      this.wakeProgram();
    }

    // The mouse: the DOM's button bits are the mouse driver's (1 left, 2 right,
    // 4 middle). Touch: a tap is a left click; a press held for half a second is
    // a right click, made as the half second ends (so that the game never sees
    // a button held on while the finger rests).
    pointerEvent(event) {
      if (!this.running()) return;
      const [x, y] = this.logical(event);
      if (event.pointerType !== 'touch') {
        if (event.type === 'pointerdown') this.startAudio();
        this.sendPointer(x, y, event.buttons & 7);
        return;
      }
      event.preventDefault();
      if (event.type === 'pointerdown') {
        if (this.touch !== null) return;  // one finger plays
        this.startAudio();
        const press = {id: event.pointerId, long: false, timer: null, x, y};
        press.timer = setTimeout(() => this.longPress(press), LongPressMs);
        this.touch = press;
        this.sendPointer(x, y, 0);
        return;
      }
      const touch = this.touch;
      if (touch === null || event.pointerId !== touch.id) return;
      touch.x = x;
      touch.y = y;
      if (event.type === 'pointermove') {
        this.sendPointer(x, y, 0);
        return;
      }
      clearTimeout(touch.timer);
      if (!touch.long && event.type === 'pointerup') {
        this.sendPointer(x, y, 1);
        this.sendPointer(x, y, 0);
      }
      this.touch = null;
    }

    longPress(press) {
      press.long = true;
      this.sendPointer(press.x, press.y, 2);
      this.sendPointer(press.x, press.y, 0);
    }

    listen() {
      window.addEventListener('keydown', (event) => this.keyDown(event));
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
        window.addEventListener(type, (event) => this.pointerEvent(event), {passive: false});
      }
      window.addEventListener('contextmenu', (event) => event.preventDefault());
      window.addEventListener('resize', () => this.fit());
      document.addEventListener('fullscreenchange', () => this.fit());
    }
  }

  return new Page();
})();
