// The PC speaker as an AudioWorklet: a square wave whose pitch changes at
// time-stamped moments, each placed at the frame its time stamp gives, so a
// tone lasts exactly as long in the sound as between the program's calls.
// It follows the desktop's speaker (ToneRenderer) rule for rule: a burst of
// sound starts at the frame where the player sees its stamp (the page sends
// it), or as soon as it can be placed; within a burst changes keep their
// spacing. It plays only as far as the program's clock has got (its reach);
// got there before the program says more, it falls silent, and what comes
// next is placed afresh, so a late program delays what follows and never
// changes a tone's length.
// After taking messages it reports where it placed the burst, so that the
// page can time the program's waits by what is played.

const Amplitude = 6000 / 32768;
// Fade in and out over this many frames, so that starting and stopping do not
// click; a tone's length between half-amplitude points stays exact.
const RampFrames = 24;
// How far ahead of the frame being rendered the first change of a burst of
// sound is placed: room for the page's jitter in sending the next changes.
const LeadFrames = Math.round(0.04 * sampleRate);
// After this much silence the next change starts a new burst, placed afresh;
// within a burst, changes keep their spacing exactly.
const BurstGapFrames = Math.round(0.5 * sampleRate);
// A sound after a pause this long in the program's time starts a burst of its
// own, placed with the picture again.
const BurstGapUs = 500000;

class KelmorySpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.arrived = [];  // {hz, atUs} or {reachUs}, with seq, in the order sent
    this.pending = [];  // {frame, hz}
    this.anchored = false;
    this.anchorUs = 0;
    this.anchorFrame = 0;
    this.lastChangeFrame = 0;
    this.lastChangeUs = 0;
    this.lastChangeHz = 0;
    this.horizonUs = 0;  // how far the program's clock has got
    this.stalled = false;  // played as far as that
    this.stalledHz = 0;    // what was sounding there
    this.hz = 0;
    this.soundingHz = 0;
    // How far through the current period, in 1/sampleRate of a period: whole
    // numbers keep the wave exact over any length.
    this.phase = 0;
    this.gainStep = 0;
    // A new processor's first call may read the worklet's clock as it was at
    // the worklet's last render, long before now when the context ran on
    // without it: what is placed by that clock falls in the past and is never
    // heard (the first sound after the page's audio starts). So changes wait
    // for the second call, whose clock is right.
    this.clockRight = false;
    this.port.onmessage = (event) => this.arrived.push(event.data);
  }

  inBurst(now) {
    return this.anchored && !(this.pending.length === 0 && this.lastChangeHz === 0 &&
                              now >= this.lastChangeFrame + BurstGapFrames);
  }

  frameAt(atUs) {
    if (atUs < this.anchorUs) return this.anchorFrame;
    return this.anchorFrame + Math.floor(((atUs - this.anchorUs) * sampleRate + 500000) / 1000000);
  }

  place(hz, atUs, dueFrame, now) {
    const afterPause = hz !== 0 && this.lastChangeHz === 0 && atUs >= this.lastChangeUs + BurstGapUs;
    if (!this.inBurst(now) || atUs < this.anchorUs || afterPause) {
      this.anchored = true;
      this.stalled = false;
      this.anchorUs = atUs;
      this.anchorFrame = Math.max(now + LeadFrames, dueFrame || 0);
      this.horizonUs = atUs;
    } else if (this.stalled) {
      this.resume(now);
    }
    this.horizonUs = Math.max(this.horizonUs, atUs);
    let frame = this.frameAt(atUs);
    if (frame < now) {
      // Stamped before what was already played: placed afresh, so that the
      // changes after it keep their spacing again.
      this.anchorUs = atUs;
      this.anchorFrame = now + LeadFrames;
      frame = this.anchorFrame;
    }
    if (this.pending.length > 0) frame = Math.max(frame, this.pending[this.pending.length - 1].frame);
    this.pending.push({frame, hz});
    this.lastChangeFrame = frame;
    this.lastChangeUs = atUs;
    this.lastChangeHz = hz;
  }

  reach(atUs, now) {
    if (!this.inBurst(now) || atUs <= this.horizonUs) return;
    if (this.stalled) this.resume(now);
    this.horizonUs = atUs;
  }

  // The moment playing stopped at is placed afresh, a lead on from now, and
  // what was sounding there sounds on from that frame.
  resume(now) {
    this.anchorUs = this.horizonUs;
    this.anchorFrame = now + LeadFrames;
    this.stalled = false;
    this.pending.push({frame: this.anchorFrame, hz: this.stalledHz});
    this.lastChangeFrame = this.anchorFrame;
    this.lastChangeHz = this.stalledHz;
  }

  // The page stops the audio after a while of silence, while the program's
  // clock runs on: the burst ends there, or the next change would be placed
  // as far ahead as the audio stood still, and heard that much later. Out of
  // a burst, the next change is placed afresh (place).
  stop() {
    this.anchored = false;
  }

  process(inputs, outputs) {
    const now = currentFrame;
    if (this.arrived.length > 0 && this.clockRight) {
      let seq = 0;
      for (const message of this.arrived) {
        if (message.stop) {
          this.stop();
        } else if (message.reachUs !== undefined) {
          this.reach(message.reachUs, now);
        } else {
          this.place(message.hz, message.atUs, message.dueFrame, now);
        }
        seq = message.seq;
      }
      this.arrived.length = 0;
      const burstEndFrame = this.lastChangeHz === 0 ? this.lastChangeFrame + BurstGapFrames : Infinity;
      this.port.postMessage({seq, anchorUs: this.anchorUs, anchorFrame: this.anchorFrame, burstEndFrame});
    }
    this.clockRight = true;
    const out = outputs[0][0];
    const rate = sampleRate;
    const horizon = this.frameAt(this.horizonUs);
    for (let i = 0; i < out.length; ++i) {
      const position = now + i;
      while (this.pending.length > 0 && this.pending[0].frame <= position) {
        this.hz = this.pending.shift().hz;
        if (this.hz !== 0) this.soundingHz = this.hz;
      }
      if (this.anchored && !this.stalled && this.pending.length === 0 && position >= horizon) {
        // Played as far as the program has said: silent until it says more.
        this.stalled = true;
        this.stalledHz = this.hz;
        this.hz = 0;
      }
      const before = this.gainStep;
      if (this.hz !== 0) {
        this.gainStep = Math.min(this.gainStep + 1, RampFrames);
      } else if (this.gainStep > 0) {
        --this.gainStep;
      }
      if (before === 0 && this.gainStep === 0) {
        // Silent: the next tone starts at the beginning of a period.
        this.phase = 0;
        out[i] = 0;
        continue;
      }
      // The mean of the gain before and after this frame: the fade is then
      // symmetric, and the half-amplitude points fall a tone's length apart.
      const level = Amplitude * (before + this.gainStep) / (2 * RampFrames);
      out[i] = 2 * this.phase < rate ? level : -level;
      this.phase += Math.min(this.soundingHz, Math.floor(rate / 2));
      if (this.phase >= rate) this.phase -= rate;
    }
    return true;
  }
}

registerProcessor('kelmory-speaker', KelmorySpeaker);
