// The C ABI of the speaker's module (speaker_module.cpp): what the page's
// sound worklet (speaker.js) calls, one speaker a module instance.
#pragma once

extern "C" {

// The speaker's renderer anew, at the device's rate.
void kelmory_speaker_start(int sampleRate);
// The speaker sounds `hz` (0: silent) from program time `atUs` on (see
// ToneRenderer::SetTone). Given just before a block is rendered: `nowFrame`
// is that block's first frame on the audio context's clock, `dueFrame` the
// frame on the same clock where a burst is due (not a number: none).
void kelmory_speaker_tone(int hz, double atUs, double dueFrame, double nowFrame);
// The program's clock has got to `atUs` (ToneRenderer::Reach).
void kelmory_speaker_reach(double atUs);
// The device's audio was stopped: the burst ends (ToneRenderer::EndBurst).
void kelmory_speaker_stop();
// The next `count` samples, from -1 to 1; valid until the next call.
float* kelmory_speaker_render(int count);
// How many samples have been rendered.
double kelmory_speaker_position();
// 1 while a burst of sound goes on (ToneRenderer::InBurst).
int kelmory_speaker_in_burst();
}
