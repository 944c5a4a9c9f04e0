// The page's side of the browser backend: the canvas, input, the speaker and
// the text console. Runs before the program; the backend's calls land in
// `KelmoryPage`, which the page also offers as `window.kelmory` (the browser
// tests and the figures script read its counters).

var KelmoryPage = (function () {
  'use strict';

  // The 16 console and screen colours, as the frame uses them.
  var Palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
                 '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
                 '#ffff55', '#ffffff'];
  var LongPressMs = 500;
  var AudioLeadMs = 40;  // how far ahead the worklet places a burst's first change
  // Waits timed by the speaker end this far ahead of what is heard, so that
  // the program's next changes reach the worklet well before their frame,
  // even when the page is held up for a while (as on the desktop).
  var RunAheadMs = 200;
  // How long the speaker is asked how far it has got while it has yet to
  // place what was sent, before a wait goes by the page's clock instead.
  var PlacingPollUs = 1000;
  var PlacingLateMs = 100;
  var SilenceBeforeSuspendMs = 1000;

  var page = {
    // For tests and figures.
    idle: false,         // the program waits for input now
    idleCount: 0,        // how often it started waiting
    frames: 0,           // frames shown
    firstFrameMs: null,  // performance.now() of the first frame
    keyToFrameMs: [],    // key press to the next changed frame
    ended: false,
    exitCode: null,
    fullScreenRequests: 0,
    longPresses: 0,      // touches held long enough to be a right click
    audio: null,         // {context, speaker, recorder, ...} once started
    recording: null,     // {frame, runs: [[value, count], ...]} while recording
  };

  var canvas = null;
  var context2d = null;
  var consoleBox = null;
  var wake = null;
  var keyPressedAt = null;

  function elements() {
    if (canvas === null) {
      canvas = document.getElementById('screen');
      context2d = canvas.getContext('2d', {alpha: false});
      consoleBox = document.getElementById('console');
    }
  }

  // The largest 4:3 rectangle that fits the window, centred; the rest is the
  // page's black. The page's own controls (journal.js) sit in a bar beside or
  // above it: a window of the picture's own shape gives up strips for them.
  function fit() {
    if (canvas === null) return;
    var scale = Math.min(window.innerWidth / 640, window.innerHeight / 480);
    var room = typeof KelmoryJournal === 'object' ? KelmoryJournal.controlRoom() : {width: 0, height: 0};
    if (window.innerWidth - 640 * scale < 2 * room.width && window.innerHeight - 480 * scale < 2 * room.height) {
      scale = Math.min(window.innerWidth / 640, (window.innerHeight - 2 * room.height) / 480);
    }
    canvas.style.width = Math.floor(640 * scale) + 'px';
    canvas.style.height = Math.floor(480 * scale) + 'px';
  }

  function wakeProgram() {
    if (wake !== null) wake();
  }

  // --- sound ----------------------------------------------------------------
  // The audio context may only start at the user's first key or click.
  function startAudio() {
    if (page.audio !== null) {
      if (page.audio.context.state === 'suspended' && page.audio.sounding) page.audio.context.resume();
      return;
    }
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType || !window.AudioWorkletNode) return;
    var audio = {context: null, speaker: null, recorder: null, queued: [], sounding: false,
                 suspendTimer: null, ready: null,
                 sent: 0, sentMs: 0, lastToneMs: -Infinity,  // messages to the speaker
                 placement: null};  // the speaker's report: {seq, anchorUs, anchorFrame, burstEndFrame}
    // 48 kHz as on the desktop; the device's own rate where that is refused.
    try {
      audio.context = new AudioContextType({latencyHint: 'interactive', sampleRate: 48000});
    } catch (e) {
      try {
        audio.context = new AudioContextType({latencyHint: 'interactive'});
      } catch (e2) {
        return;  // no sound at all: the game plays on silently
      }
    }
    page.audio = audio;
    audio.ready = audio.context.audioWorklet.addModule('speaker.js').then(function () {
      audio.speaker = new AudioWorkletNode(audio.context, 'kelmory-speaker',
                                           {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
      audio.speaker.connect(audio.context.destination);
      audio.speaker.port.onmessage = function (event) { audio.placement = event.data; };
      if (wantRecording) connectRecorder(audio);
      audio.queued.forEach(function (change) { audio.speaker.port.postMessage(change); });
      audio.queued = [];
    }).catch(function () {
      audio.queued = [];
    });
    suspendLater(audio);
  }

  // A running audio context costs a share of a core even when silent.
  function suspendLater(audio) {
    clearTimeout(audio.suspendTimer);
    audio.suspendTimer = setTimeout(function () {
      if (!audio.sounding) audio.context.suspend();
    }, SilenceBeforeSuspendMs + AudioLeadMs);
  }

  function send(audio, message) {
    message.seq = ++audio.sent;
    audio.sentMs = performance.now();
    if (audio.speaker !== null) {
      audio.speaker.port.postMessage(message);
    } else {
      audio.queued.push(message);
    }
  }

  page.tone = function (hz, atUs) {
    var audio = page.audio;
    if (audio === null) return;  // sound before any key or click: not allowed to start
    send(audio, {hz: hz, atUs: atUs});
    audio.lastToneMs = performance.now();
    audio.sounding = hz !== 0;
    if (audio.sounding) {
      clearTimeout(audio.suspendTimer);
      if (audio.context.state === 'suspended') audio.context.resume();
    } else {
      suspendLater(audio);
    }
  };

  // The program's clock has got to atUs (a wait has begun that ends there, or
  // it waits for input): the speaker may play on to there. Only while sound
  // is recent: a new burst is placed afresh anyway.
  page.reach = function (atUs) {
    var audio = page.audio;
    if (audio === null || performance.now() - audio.lastToneMs > 2 * SilenceBeforeSuspendMs) return;
    send(audio, {reachUs: atUs});
  };

  // While sound plays: how many microseconds until the speaker gets near
  // enough (RunAheadMs) to where the program's time atUs belongs, 0 when it
  // is there; -1 when the speaker does not keep time for the program.
  page.soundLeftUs = function (atUs) {
    var audio = page.audio;
    if (audio === null || audio.speaker === null || audio.context.state !== 'running') return -1;
    var placed = audio.placement;
    if (placed === null || placed.seq < audio.sent) {
      return performance.now() - audio.sentMs < PlacingLateMs ? PlacingPollUs : -1;
    }
    var rate = audio.context.sampleRate;
    var frame = audio.context.currentTime * rate;
    if (frame >= placed.burstEndFrame) return -1;
    var target = placed.anchorFrame + (atUs - placed.anchorUs) * rate / 1e6;
    var reached = frame + (AudioLeadMs + RunAheadMs) * rate / 1000;
    return target <= reached ? 0 : (target - reached) * 1e6 / rate;
  };

  // Taps the speaker for the tests: every sample from the audio context's
  // start (or from now, if it runs already), run-length encoded as 16-bit
  // values.
  var wantRecording = false;

  function connectRecorder(audio) {
    if (audio.recorder !== null || audio.speaker === null) return;
    page.recording = {frame: null, sampleRate: audio.context.sampleRate, runs: []};
    audio.recorder = new AudioWorkletNode(audio.context, 'kelmory-recorder',
                                          {numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1]});
    audio.recorder.port.onmessage = function (event) {
      var rec = page.recording;
      if (rec.frame === null) rec.frame = event.data.frame;
      var runs = rec.runs;
      event.data.blocks.forEach(function (block) {
        for (var i = 0; i < block.length; ++i) {
          var value = Math.round(block[i] * 32768);
          var last = runs[runs.length - 1];
          if (last !== undefined && last[0] === value) {
            ++last[1];
          } else {
            runs.push([value, 1]);
          }
        }
      });
    };
    audio.speaker.connect(audio.recorder);
    audio.recorder.connect(audio.context.destination);
  }

  page.record = function () {
    wantRecording = true;
    if (page.audio !== null) page.audio.ready.then(function () { connectRecorder(page.audio); });
  };

  // --- display ---------------------------------------------------------------
  page.openDisplay = function () {
    elements();
    consoleBox.style.display = 'none';
    canvas.hidden = false;
    fit();
  };

  page.closeDisplay = function () {
    elements();
    canvas.hidden = true;
  };

  page.present = function (rgba) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
    context2d.putImageData(new ImageData(pixels, 640, 480), 0, 0);
    var now = performance.now();
    if (page.firstFrameMs === null) page.firstFrameMs = now;
    if (keyPressedAt !== null) {
      page.keyToFrameMs.push(now - keyPressedAt);
      keyPressedAt = null;
    }
    ++page.frames;
  };

  page.pointerVisible = function (visible) {
    elements();
    canvas.style.cursor = visible ? 'default' : 'none';
  };

  page.toggleFullScreen = function () {
    ++page.fullScreenRequests;
    var root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function () {});
    }
  };

  // --- waiting -------------------------------------------------------------------
  // Timers set from a message handler are not clamped to 4 ms as nested ones are.
  var channel = new MessageChannel();
  var afterMessage = [];
  channel.port1.onmessage = function () {
    var run = afterMessage;
    afterMessage = [];
    run.forEach(function (f) { f(); });
  };

  page.idling = function () {
    page.idle = true;
    ++page.idleCount;
  };

  page.sleep = function (ms, wakeOnInput) {
    return new Promise(function (resolve) {
      var timer = null;
      var done = false;
      function finish() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        wake = null;
        page.idle = false;
        resolve();
      }
      if (wakeOnInput) wake = finish;
      afterMessage.push(function () { if (!done) timer = setTimeout(finish, ms); });
      channel.port2.postMessage(0);
    });
  };

  // --- the text console ---------------------------------------------------------------
  page.consoleClear = function (bg) {
    elements();
    consoleBox.textContent = '';
    consoleBox.style.background = Palette[bg];
  };

  page.consoleText = function (text, fg, bg) {
    elements();
    var span = document.createElement('span');
    span.textContent = text;
    span.style.color = Palette[fg];
    span.style.background = Palette[bg];
    consoleBox.appendChild(span);
  };

  page.programEnded = function (code) {
    elements();
    page.ended = true;
    page.exitCode = code;
    canvas.remove();
    consoleBox.style.display = 'block';
  };

  // --- input -------------------------------------------------------------------------------
  function logical(event) {
    var rect = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - rect.left) * 640 / rect.width);
    var y = Math.floor((event.clientY - rect.top) * 480 / rect.height);
    return [Math.min(Math.max(x, 0), 639), Math.min(Math.max(y, 0), 479)];
  }

  function running() {
    return canvas !== null && !page.ended && typeof Module._kelmory_pointer === 'function';
  }

  function pointer(x, y, buttons) {
    Module._kelmory_pointer(x, y, buttons);
    wakeProgram();
  }

  window.addEventListener('keydown', function (event) {
    if (!running()) return;
    startAudio();
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                    (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0);
    keyPressedAt = event.timeStamp;
    stringToUTF8(event.code, Module._kelmory_key_text(0), 64);
    stringToUTF8(event.key, Module._kelmory_key_text(1), 64);
    var browserKeeps = Module._kelmory_key_down(modifiers);
    if (!browserKeeps) event.preventDefault();
    wakeProgram();
  });

  // The mouse: the DOM's button bits are the mouse driver's (1 left, 2 right,
  // 4 middle). Touch: a tap is a left click; a press held for half a second is
  // a right click, made as the half second ends (so that the game never sees
  // a button held on while the finger rests).
  var touch = null;  // {id, timer, long}

  function onPointer(event) {
    if (!running()) return;
    var at = logical(event);
    if (event.pointerType !== 'touch') {
      if (event.type === 'pointerdown') startAudio();
      pointer(at[0], at[1], event.buttons & 7);
      return;
    }
    event.preventDefault();
    if (event.type === 'pointerdown') {
      if (touch !== null) return;  // one finger plays
      startAudio();
      var press = {id: event.pointerId, long: false, timer: null, x: at[0], y: at[1]};
      press.timer = setTimeout(function () {
        press.long = true;
        ++page.longPresses;
        pointer(press.x, press.y, 2);
        pointer(press.x, press.y, 0);
      }, LongPressMs);
      touch = press;
      pointer(at[0], at[1], 0);
      return;
    }
    if (touch === null || event.pointerId !== touch.id) return;
    touch.x = at[0];
    touch.y = at[1];
    if (event.type === 'pointermove') {
      pointer(at[0], at[1], 0);
      return;
    }
    clearTimeout(touch.timer);
    if (!touch.long && event.type === 'pointerup') {
      pointer(at[0], at[1], 1);
      pointer(at[0], at[1], 0);
    }
    touch = null;
  }

  ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
    window.addEventListener(type, onPointer, {passive: false});
  });
  window.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // The page address's query is the command line: "?easy" is the argument EASY.
  var query = window.location.search.replace(/^\?/, '');
  Module['arguments'] = query === '' ? [] : query.split('&').map(function (part) {
    try {
      return decodeURIComponent(part.replace(/\+/g, ' '));
    } catch (e) {
      return part;
    }
  });

  window.kelmory = page;
  return page;
})();
