// The browser tests' tap on the speaker: an AudioWorklet that copies what
// reaches it, with the frame number it starts at, to the page in batches.
// page_probe.js adds it to the page's worklet; it is no part of the site.

class KelmoryRecorder extends AudioWorkletProcessor {
  constructor() {
    super();
    this.batch = [];
    this.batchFrame = 0;
    this.calls = 0;
  }

  process(inputs) {
    const input = inputs[0] && inputs[0][0];
    const block = input ? input.slice() : new Float32Array(128);
    if (this.batch.length === 0) this.batchFrame = currentFrame;
    // The first call's clock may be stale (see speaker.js): the second's is right.
    if (++this.calls === 2) this.batchFrame = currentFrame - 128;
    this.batch.push(block);
    if (this.batch.length >= 16) {
      this.port.postMessage({frame: this.batchFrame, blocks: this.batch});
      this.batch = [];
    }
    return true;
  }
}

registerProcessor('kelmory-recorder', KelmoryRecorder);
