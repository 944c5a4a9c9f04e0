// The page's sound: an audio context whose worklet (speaker.js) runs the
// speaker's renderer (speaker.wasm: the desktop's ToneRenderer, built on its
// own), to which the program's tone changes go as messages, stamped on the
// program's clock. Where each one sounds is the renderer's rule. Here: when
// the audio may start (at the user's first key or click), its rest in
// silence, and how far the program may run ahead while sound plays.
/* global KelmoryDisplay */
/* exported KelmorySound */

const KelmorySound = (() => {
  // How far ahead the renderer places a burst's first change at the soonest
  // (its lead: speaker_module.cpp).
  const AudioLeadMs = 40;
  // While sound plays the program runs this far ahead of what is heard, so
  // that its next changes reach the worklet well before their frame, even
  // when the page is held up for a while (as on the desktop).
  const RunAheadMs = 200;
  const SilenceBeforeSuspendMs = 1000;
  // An output timestamp older than this was taken before the audio stopped.
  const FreshStampMs = 100;

  function fetched(url, as) {
    return fetch(url).then((response) => (response.ok ? response[as]() : Promise.reject(new Error(url))));
  }

  class Sound {
    constructor() {
      this.audio = null;  // {context, speaker, queued, sounding, suspendTimer, ready} once started
      // The worklet's module and its renderer are fetched once the program's
      // first screen is up (nothing that can wait stands before it), or
      // sooner when asked for, and never at the first key: a page never
      // fetches its program's files from a newer version that took over
      // since it started. Resolves to the worklet's module as a local
      // address (its own address if it cannot be fetched now) and the
      // renderer's bytes, or null.
      this.filesWanted = null;
      this.filesIn = new Promise((resolve) => {
        this.filesWanted = resolve;
      }).then(() => Promise.all([
        fetched('speaker.js', 'blob').then((blob) => URL.createObjectURL(blob)).catch(() => 'speaker.js'),
        fetched('speaker.wasm', 'arrayBuffer').catch(() => null),
      ]));
      KelmoryDisplay.shown.then(() => this.filesWanted());
    }

    // The sound's files, fetched now if not yet.
    files() {
      this.filesWanted();
      return this.filesIn;
    }

    // The audio context may only start at the user's first key or click.
    start() {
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
      audio.ready = this.files()
        .then(([module, bytes]) => audio.context.audioWorklet.addModule(module)
          .then(() => bytes || fetched('speaker.wasm', 'arrayBuffer')))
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
      audio.context.addEventListener('statechange', () => Sound.flush(audio));
      Sound.flush(audio);
    }

    // What was sent before the speaker was there, or while the context was
    // not running (its clock stood still, so a sound's frame could not be
    // told), goes to the speaker once both are: each sound's frame is then
    // told from when it is to be heard.
    static flush(audio) {
      if (audio.speaker === null || audio.context.state !== 'running') return;
      const queued = audio.queued;
      audio.queued = [];
      for (const message of queued) Sound.post(audio, message);
    }

    static post(audio, message) {
      if (message.heardAtMs !== undefined) {
        message.dueFrame = Sound.frameHeardIn(audio.context, (message.heardAtMs - performance.now()) * 1000);
        delete message.heardAtMs;
      }
      audio.speaker.port.postMessage(message);
    }

    // The context's frame that is heard dueInUs from now: the output runs
    // behind what is rendered by the device's latency, which the context's
    // output timestamp tells. Right after the context starts again that
    // stamp is still the one from before it stopped: the latency last seen
    // stands in then (none before the first).
    static frameHeardIn(context, dueInUs) {
      const rate = context.sampleRate;
      const now = performance.now();
      const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
      if (stamp && stamp.performanceTime > 0 && now - stamp.performanceTime < FreshStampMs) {
        const heardNow = stamp.contextTime + (now - stamp.performanceTime) / 1000;
        Sound.latency.set(context, Math.max(0, context.currentTime - heardNow));
      }
      const latency = Sound.latency.get(context) || 0;
      return Math.round((context.currentTime - latency + dueInUs / 1e6) * rate);
    }

    // A running audio context costs a share of a core even when silent.
    suspendLater(audio) {
      clearTimeout(audio.suspendTimer);
      audio.suspendTimer = setTimeout(() => {
        if (audio.sounding) return;
        Sound.send(audio, {stop: true});
        audio.context.suspend();
      }, SilenceBeforeSuspendMs + AudioLeadMs);
    }

    static send(audio, message) {
      if (audio.speaker !== null && audio.context.state === 'running' && audio.queued.length === 0) {
        Sound.post(audio, message);
      } else {
        audio.queued.push(message);
      }
    }

    // The speaker sounds hz from the program's time atUs on; a burst of sound
    // starts where the page's clock is dueInUs from now (where the player
    // sees atUs), or as soon as the renderer can place it. The worklet takes
    // that moment as the audio context's frame heard then.
    tone(hz, atUs, dueInUs) {
      const audio = this.audio;
      if (audio === null) return;  // sound before any key or click: not allowed to start
      Sound.send(audio, {hz, atUs, heardAtMs: performance.now() + dueInUs / 1000});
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
      Sound.send(audio, {reachUs: atUs});
    }

    // How far the program may run ahead of the player, in microseconds:
    // RunAheadMs once the page has a speaker (also while its audio rests after
    // a silence: a sound then has time for the audio to start again before
    // its frame), so that a sound reaches the worklet before its frame; 0
    // without one.
    runAheadUs() {
      const audio = this.audio;
      if (audio === null || audio.speaker === null) return 0;
      return RunAheadMs * 1000;
    }
  }

  // Each context's output latency, as last seen.
  Sound.latency = new WeakMap();

  return new Sound();
})();
