// The browser tests' view into the page. The test driver puts it into every
// page it opens, before the page's own scripts (DevTools'
// Page.addScriptToEvaluateOnNewDocument), with the recorder worklet's source
// as `KelmoryRecorderSource`; nothing of it ships with the site.
//
// It reaches the page through emscripten's `Module` object, which the
// program's script takes over when it finds one: a function run before the
// program starts wraps the methods of the page's objects (KelmoryDisplay,
// KelmorySleep, KelmorySound, KelmoryInput) that the backend and the page's
// own handlers call, and counts what they do in `window.kelmoryProbe`.
/* global KelmoryDisplay, KelmoryInput, KelmorySleep, KelmorySound, KelmoryRecorderSource, HEAPU8 */

(() => {
  'use strict';

  let keyPressedAt = null;
  let wantRecording = false;

  const probe = {
    idle: false,             // the program waits for input now
    idleCount: 0,            // how often it started waiting
    // How often in a row it has started waiting for input with nothing else
    // between: no other sleep (a timed wait, a busy program's yield), no
    // frame shown, no input. A few in a row: the program waits for input,
    // its screen as it stays.
    idleRun: 0,
    // The program sleeps with no end of its own: only input, a resize or the
    // page being shown or hidden wakes it.
    untilInput: false,
    timersSet: 0,            // the page's setTimeout and setInterval calls
    frames: 0,               // frames shown
    firstFrameMs: null,      // performance.now() of the first frame
    keyToFrameMs: [],        // key press to the next frame shown
    ended: false,
    exitCode: null,
    fullScreenRequests: 0,
    longPresses: 0,          // touches held long enough to be a right click
    recording: null,         // {frame, sampleRate, runs: [[value, count], ...]} while recording
    // The first frames as the program presented them, however slowly a test
    // looks at the canvas (a picture shown for a moment, as the easy level's
    // banner, is not missed): per frame, how many pixels of each colour
    // (0xRRGGBB) its top-left quarter holds.
    firstFrames: [],
    // performance.now() of the first frame with anything but black in its
    // top-left quarter: the first of the program's own screens (the canvas
    // may be put up black before it).
    firstRealFrameMs: null,
    wasmModule: null,        // the program as compiled
    // The page's sound: {context, speaker, ...} once started.
    get audio() {
      return typeof KelmorySound === 'undefined' ? null : KelmorySound.audio;
    },
    // Taps the speaker: every sample from the speaker's start (or from now,
    // if it runs already), run-length encoded as 16-bit values.
    record() {
      wantRecording = true;
      const audio = probe.audio;
      if (audio !== null && audio.ready !== null) audio.ready.then(() => connectRecorder(audio));
    },
    // The canvas as shown: logical pixel (x, y) as 0xRRGGBB, or null when no
    // canvas is shown.
    rgbAt(x, y) {
      const d = pixels(x, y, 1, 1);
      return d === null ? null : (d[0] << 16) | (d[1] << 8) | d[2];
    },
    // How many pixels of colour `rgb` (0xRRGGBB) a logical rectangle holds;
    // -1 when no canvas is shown.
    count(x, y, w, h, rgb) {
      const d = pixels(x, y, w, h);
      if (d === null) return -1;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) {
        if (((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]) === rgb) ++n;
      }
      return n;
    },
  };
  window.kelmoryProbe = probe;

  for (const name of ['setTimeout', 'setInterval']) {
    const set = window[name];
    window[name] = function (...args) {
      ++probe.timersSet;
      return set.apply(this, args);
    };
  }

  function pixels(x, y, w, h) {
    const canvas = document.getElementById('screen');
    if (canvas === null || canvas.hidden) return null;
    return canvas.getContext('2d').getImageData(x, y, w, h).data;
  }

  function connectRecorder(audio) {
    if (probe.recording !== null || audio.speaker === null) return;
    const recording = {frame: null, sampleRate: audio.context.sampleRate, runs: []};
    probe.recording = recording;
    const recorder = new AudioWorkletNode(audio.context, 'kelmory-recorder',
                                          {numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1]});
    recorder.port.onmessage = (event) => {
      if (recording.frame === null) recording.frame = event.data.frame;
      const runs = recording.runs;
      for (const block of event.data.blocks) {
        for (const sample of block) {
          const value = Math.round(sample * 32768);
          const last = runs[runs.length - 1];
          if (last !== undefined && last[0] === value) {
            ++last[1];
          } else {
            runs.push([value, 1]);
          }
        }
      }
    };
    audio.speaker.connect(recorder);
    recorder.connect(audio.context.destination);
  }

  // The recorder joins every worklet before the page's own module, so that it
  // can be connected the moment the speaker exists.
  if (window.AudioWorklet) {
    const recorderUrl = URL.createObjectURL(new Blob([KelmoryRecorderSource], {type: 'text/javascript'}));
    const addModule = window.AudioWorklet.prototype.addModule;
    window.AudioWorklet.prototype.addModule = function (url, options) {
      return addModule.call(this, recorderUrl).then(() => addModule.call(this, url, options));
    };
  }

  // The compiled program, whichever way it is instantiated.
  for (const name of ['instantiate', 'instantiateStreaming', 'compile', 'compileStreaming']) {
    const instantiate = WebAssembly[name];
    if (typeof instantiate !== 'function') continue;
    WebAssembly[name] = (...args) => instantiate.apply(WebAssembly, args).then((result) => {
      const module = result instanceof WebAssembly.Module ? result : result.module;
      if (module instanceof WebAssembly.Module) probe.wasmModule = module;
      return result;
    });
  }

  window.addEventListener('keydown', (event) => {
    keyPressedAt = event.timeStamp;
    probe.idleRun = 0;
  }, true);
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    window.addEventListener(type, () => {
      probe.idleRun = 0;
    }, true);
  }

  const FirstFramesKept = 16;

  // Colour counts of the frame's top-left 320x240, read from the program's
  // memory as it was handed to the canvas.
  function quarterColours(rgba) {
    const pixels = new Uint8Array(HEAPU8.buffer, rgba, 640 * 480 * 4);
    const counts = {};
    for (let y = 0; y < 240; ++y) {
      for (let i = y * 640 * 4, end = i + 320 * 4; i < end; i += 4) {
        const rgb = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
        counts[rgb] = (counts[rgb] || 0) + 1;
      }
    }
    return counts;
  }

  // Calls `observe` after each call of the page object's method `name`, with
  // the call's arguments and result.
  function after(object, name, observe) {
    const method = object[name];
    object[name] = function (...args) {
      const result = method.apply(this, args);
      observe(result, ...args);
      return result;
    };
  }

  function instrument() {
    if (typeof KelmoryDisplay === 'undefined') return;
    after(KelmoryDisplay, 'present', (result, rgba) => {
      const now = performance.now();
      if (probe.firstFrames.length < FirstFramesKept || probe.firstRealFrameMs === null) {
        const colours = quarterColours(rgba);
        if (probe.firstFrames.length < FirstFramesKept) probe.firstFrames.push(colours);
        if (probe.firstRealFrameMs === null && Object.keys(colours).some((rgb) => rgb !== '0')) {
          probe.firstRealFrameMs = now;
        }
      }
      if (probe.firstFrameMs === null) probe.firstFrameMs = now;
      if (keyPressedAt !== null) {
        probe.keyToFrameMs.push(now - keyPressedAt);
        keyPressedAt = null;
      }
      ++probe.frames;
      probe.idleRun = 0;
    });
    // Only a program waiting for input sleeps until input wakes it.
    after(KelmorySleep, 'sleep', (finished, ms, wakeOnInput) => {
      if (!wakeOnInput) {
        probe.idleRun = 0;
        return;
      }
      probe.idle = true;
      probe.untilInput = ms < 0;
      ++probe.idleCount;
      ++probe.idleRun;
      finished.then(() => {
        probe.idle = false;
        probe.untilInput = false;
      });
    });
    after(KelmoryDisplay, 'programEnded', (result, code) => {
      probe.ended = true;
      probe.exitCode = code;
    });
    after(KelmoryDisplay, 'toggleFullScreen', () => ++probe.fullScreenRequests);
    after(KelmoryInput, 'longPress', () => ++probe.longPresses);
    after(KelmorySound, 'speakerReady', (result, audio) => {
      if (wantRecording) connectRecorder(audio);
    });
  }

  // The texts of the page's live regions (announce.js), as [text, refusal]
  // in the order they came: one observer for both keeps that order.
  probe.told = [];
  function observeTold() {
    const refused = document.getElementById('refused');
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) probe.told.push([node.textContent, record.target === refused]);
      }
    });
    for (const id of ['told', 'refused']) {
      const region = document.getElementById(id);
      if (region !== null) observer.observe(region, {childList: true});
    }
  }
  // The program's script takes this object over as its `Module`. Its
  // preRun comes before the program's main: the page's elements are in by
  // then (its script comes last), and main may run before DOMContentLoaded.
  window.Module = {preRun: [observeTold, instrument]};
})();
