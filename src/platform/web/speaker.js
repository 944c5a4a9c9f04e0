// The PC speaker as an AudioWorklet: a square wave whose pitch changes at
// time-stamped moments, each placed at the frame its time stamp gives, so a
// tone lasts exactly as long in the sound as between the program's calls.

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

class KelmorySpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.arrived = [];  // {hz, atUs} in the order of their time stamps
    this.pending = [];  // {frame, hz}
    this.anchored = false;
    this.anchorUs = 0;
    this.anchorFrame = 0;
    this.lastChangeFrame = 0;
    this.lastChangeHz = 0;
    this.hz = 0;
    this.soundingHz = 0;
    // How far through the current period, in 1/sampleRate of a period: whole
    // numbers keep the wave exact over any length.
    this.phase = 0;
    this.gainStep = 0;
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

  place(hz, atUs, now) {
    if (!this.inBurst(now) || atUs < this.anchorUs) {
      this.anchored = true;
      this.anchorUs = atUs;
      this.anchorFrame = now + LeadFrames;
    }
    let frame = this.frameAt(atUs);
    if (frame < now) {
      // Too late for its frame: placed afresh, so that the changes after it
      // keep their spacing again.
      this.anchorUs = atUs;
      this.anchorFrame = now + LeadFrames;
      frame = this.anchorFrame;
    }
    if (this.pending.length > 0) frame = Math.max(frame, this.pending[this.pending.length - 1].frame);
    this.pending.push({frame, hz});
    this.lastChangeFrame = frame;
    this.lastChangeHz = hz;
  }

  process(inputs, outputs) {
    const now = currentFrame;
    for (const change of this.arrived) this.place(change.hz, change.atUs, now);
    this.arrived.length = 0;
    const out = outputs[0][0];
    const rate = sampleRate;
    for (let i = 0; i < out.length; ++i) {
      const position = now + i;
      while (this.pending.length > 0 && this.pending[0].frame <= position) {
        this.hz = this.pending.shift().hz;
        if (this.hz !== 0) this.soundingHz = this.hz;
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
