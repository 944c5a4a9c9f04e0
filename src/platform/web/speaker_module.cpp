// The page's speaker: the desktop's ToneRenderer, built on its own into a
// small WebAssembly module (speaker.wasm) that the page's AudioWorklet
// (speaker.js) runs behind the C ABI of speaker_module.h. The worklet only
// hands over what the page sends and copies out what is rendered; every rule
// of the sound is the renderer's.
//
// The worklet applies what the page sent just before it renders its next
// block, whose first frame (`nowFrame` on the audio context's clock) is the
// renderer's next sample: its frames and the renderer's samples go one to one.
// The page gives the frame where a burst is due (where the player sees its
// stamp) on the same clock. Plain C++: the native tests build it too.
#include "platform/web/speaker_module.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tone_renderer.h"

// Exported from the module by name (the worklet calls them); natively plain
// functions.
#ifdef __EMSCRIPTEN__
#define KELMORY_SPEAKER_EXPORT __attribute__((used, visibility("default")))
#else
#define KELMORY_SPEAKER_EXPORT
#endif

namespace {

ToneRenderer* renderer = nullptr;
std::vector<std::int16_t> samples;
std::vector<float> output;
std::uint64_t sampleRate = 48000;
std::uint64_t lastCount = 0;  // how many samples the last render gave

}  // namespace

extern "C" {

KELMORY_SPEAKER_EXPORT void kelmory_speaker_start(int rate) {
  ToneRenderer::Settings settings;
  settings.sampleRate = rate;
  // Room for the page's jitter in sending a burst's next changes: 40 ms.
  settings.leadSamples = static_cast<std::uint32_t>((rate * 40 + 500) / 1000);
  settings.burstGapSamples = static_cast<std::uint32_t>((rate + 1) / 2);
  delete renderer;
  renderer = new ToneRenderer(settings);
  sampleRate = static_cast<std::uint64_t>(rate);
  lastCount = 0;
}

KELMORY_SPEAKER_EXPORT void kelmory_speaker_tone(int hz, double atUs, double dueFrame, double nowFrame) {
  if (renderer == nullptr) return;
  // The renderer counts a due time from where the device is playing: just
  // before a block is rendered, that is the start of the block before it (a
  // change made now is then placed a lead beyond the next block's start). So
  // the due frame is that block further on. A number of frames as whole
  // microseconds, rounded up, gives back the same number of frames.
  std::int64_t dueInUs = 0;
  const double ahead = dueFrame - nowFrame;  // not a number: no due frame
  if (ahead > 0) {
    const std::uint64_t frames = static_cast<std::uint64_t>(ahead) + lastCount;
    dueInUs = static_cast<std::int64_t>((frames * 1000000 + sampleRate - 1) / sampleRate);
  }
  renderer->SetTone(static_cast<std::uint16_t>(hz), static_cast<std::uint64_t>(atUs), 0, dueInUs);
}

KELMORY_SPEAKER_EXPORT void kelmory_speaker_reach(double atUs) {
  if (renderer != nullptr) renderer->Reach(static_cast<std::uint64_t>(atUs));
}

KELMORY_SPEAKER_EXPORT void kelmory_speaker_stop() {
  if (renderer != nullptr) renderer->EndBurst();
}

KELMORY_SPEAKER_EXPORT float* kelmory_speaker_render(int count) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  samples.assign(n, 0);
  output.resize(n);
  if (renderer != nullptr) renderer->Render(samples.data(), n);
  lastCount = n;
  for (std::size_t i = 0; i < n; ++i) output[i] = static_cast<float>(samples[i]) / 32768.0f;
  return output.data();
}

KELMORY_SPEAKER_EXPORT double kelmory_speaker_position() {
  return renderer != nullptr ? static_cast<double>(renderer->Position()) : 0;
}

KELMORY_SPEAKER_EXPORT int kelmory_speaker_in_burst() {
  return renderer != nullptr && renderer->InBurst() ? 1 : 0;
}

}  // extern "C"
