// The PC speaker as an AudioWorklet: glue between the page (sound.js) and
// the speaker's renderer, speaker.wasm (the desktop's ToneRenderer, built on
// its own: speaker_module.cpp), which holds every rule of where and how a
// tone sounds. The page hands over the renderer's bytes as the node's option
// `renderer`; its messages (a tone, how far the program's clock has got, the
// audio stopping) go to the renderer in the order sent, and each block of
// output is what the renderer renders: the worklet's frames are the
// renderer's samples one to one.

class KelmorySpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    // A worklet may compile a module this small on its own thread at once.
    const module = new WebAssembly.Module(options.processorOptions.renderer);
    const instance = new WebAssembly.Instance(module, {
      // Its memory may grow: the samples' view is taken afresh every block.
      env: {emscripten_notify_memory_growth() {}},
      wasi_snapshot_preview1: {
        proc_exit() {
          throw new Error('the speaker\'s renderer stopped');
        },
      },
    });
    this.renderer = instance.exports;
    this.renderer._initialize();
    this.renderer.kelmory_speaker_start(sampleRate);
    this.arrived = [];  // the page's messages, in the order sent
    // A new processor's first call may read the worklet's clock as it was at
    // the worklet's last render, long before now when the context ran on
    // without it: a due frame taken by that clock is far off, and the first
    // sound after the page's audio starts would not be heard. So messages
    // wait for the second call, whose clock is right.
    this.clockRight = false;
    this.port.onmessage = (event) => this.arrived.push(event.data);
  }

  process(inputs, outputs) {
    const renderer = this.renderer;
    if (this.clockRight) {
      for (const message of this.arrived) {
        if (message.stop) {
          renderer.kelmory_speaker_stop();
        } else if (message.reachUs !== undefined) {
          renderer.kelmory_speaker_reach(message.reachUs);
        } else {
          renderer.kelmory_speaker_tone(message.hz, message.atUs, message.dueFrame, currentFrame);
        }
      }
      this.arrived.length = 0;
    }
    this.clockRight = true;
    const out = outputs[0][0];
    const samples = renderer.kelmory_speaker_render(out.length);
    out.set(new Float32Array(renderer.memory.buffer, samples, out.length));
    return true;
  }
}

registerProcessor('kelmory-speaker', KelmorySpeaker);
