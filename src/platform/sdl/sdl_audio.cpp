// The desktop backend's speaker: tones go to a ToneRenderer that the SDL
// audio callback reads from, placed by their time stamps on the program's
// clock and started where the seen clock reaches them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int AudioRate = 48000;
constexpr Uint16 AudioBufferFrames = 1024;
// While sound plays the program runs this far ahead of what is heard (see
// ToneRenderer::Settings): 200 ms.
constexpr std::uint32_t RunAheadSamples = AudioRate / 5;

// Audio libraries may complain on standard error while looking for a device
// that is not there; a missing device means silence, nothing to report.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

// Opened with the first tone: a program that never sounds (sound off) has no
// audio thread waking up all the time.
void SdlBackend::OpenAudio() {
  audio_.tried = true;
  ToneRenderer::Settings settings;
  settings.sampleRate = AudioRate;
  // Beyond the buffer being rendered, room for the program's clock to fall
  // behind the sound's (a wait that overshoots), for the callback's jitter,
  // and for a busy system keeping the program from running between the start
  // of a short tone and its end (a few microseconds of running, which may
  // come tens of milliseconds later).
  settings.leadSamples = 50 * AudioRate / 1000;
  settings.runAheadSamples = RunAheadSamples;
  audio_.tones = std::make_unique<ToneRenderer>(settings);
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = AudioBufferFrames;
  want.callback = &SdlBackend::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      audio_.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
  }
  if (audio_.device == 0) {
    audio_.tones.reset();
    return;
  }
  SDL_PauseAudioDevice(audio_.device, 0);
  // A starting device takes its first buffers in a burst; tones are placed
  // once it keeps pace with the clock.
  const std::uint64_t until = RealUs() + 150000;
  while (RealUs() < until) {
    {
      std::lock_guard<std::mutex> lock(audio_.mutex);
      if (audio_.tones->Position() >= 3u * AudioBufferFrames) break;
    }
    SDL_Delay(1);
  }
}

bool SdlBackend::HoldAudioIfSilent() {
  if (audio_.device == 0 || audio_.held) return true;
  {
    std::lock_guard<std::mutex> lock(audio_.mutex);
    // In a burst the program runs ahead of the sound (see RunAheadUs).
    if (audio_.tones->Busy() || audio_.tones->InBurst()) return false;
  }
  // Holding the device's lock keeps its thread asleep before its next buffer
  // (a paused device would still render silence, a buffer at a time); the
  // device stays open, so its output goes on where it stopped.
  SDL_LockAudioDevice(audio_.device);
  audio_.held = true;
  return true;
}

void SdlBackend::ReleaseAudio() {
  if (!audio_.held) return;
  SDL_UnlockAudioDevice(audio_.device);
  audio_.held = false;
}

void SdlBackend::AudioCallback(void* self, Uint8* stream, int len) {
  auto* backend = static_cast<SdlBackend*>(self);
  std::lock_guard<std::mutex> lock(backend->audio_.mutex);
  backend->audio_.lastRenderUs = backend->RealUs();
  TraceAudio(backend->audio_.tones->Position(), static_cast<std::size_t>(len) / sizeof(std::int16_t));
  backend->audio_.tones->Render(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

std::uint64_t SdlBackend::RunAheadUs() {
  if (audio_.device == 0 || audio_.held) return 0;
  std::lock_guard<std::mutex> lock(audio_.mutex);
  return audio_.tones->RunAheadUs();
}

void SdlBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) {
  ++events_.activity;
  // The first tone opens the device; the sound is placed where the device has
  // got once it is open (see ToneRenderer), so opening delays the sound, not
  // the program's clock.
  if (hz != 0 && options_.audio && !audio_.tried) OpenAudio();
  if (audio_.device == 0) return;
  ReleaseAudio();
  if (hz == 0 && events_.closeRequested) {
    // Cut short from outside: silent at once, not at the program's clock,
    // which may be ahead of what is heard (see RunAheadSamples).
    TraceTone(hz, atUs);
    std::lock_guard<std::mutex> lock(audio_.mutex);
    audio_.tones->Silence();
    return;
  }
  // A change the program makes after the player got past its stamp (held up
  // longer than it ran ahead) comes late: what follows it, seen or heard,
  // keeps its spacing from it.
  clock_.Late(atUs);
  const std::int64_t dueInUs = static_cast<std::int64_t>(atUs) - static_cast<std::int64_t>(clock_.SeenUs());
  TraceTone(hz, atUs);
  std::lock_guard<std::mutex> lock(audio_.mutex);
  audio_.tones->SetTone(hz, atUs, RealUs() - audio_.lastRenderUs, dueInUs);
}

void SdlBackend::ReachInSound(std::uint64_t atUs) {
  if (audio_.device == 0 || audio_.held) return;
  std::lock_guard<std::mutex> lock(audio_.mutex);
  audio_.tones->Reach(atUs, RealUs() - audio_.lastRenderUs);
}

void SdlBackend::DrainAudio(std::uint32_t maxMs) {
  if (audio_.device == 0) return;
  const std::uint64_t until = RealUs() + std::uint64_t{maxMs} * 1000;
  bool drained = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(audio_.mutex);
      if (!audio_.tones->Busy()) break;
    }
    if (RealUs() >= until) break;
    drained = true;
    SDL_Delay(2);
  }
  // The device still holds what was rendered last.
  if (drained) SDL_Delay(2 * 1000 * AudioBufferFrames / AudioRate + 5);
}
