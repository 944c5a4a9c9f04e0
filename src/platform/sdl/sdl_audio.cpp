#include "platform/sdl/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/sdl/frame_trace.h"

namespace {

constexpr int AudioRate = 48000;
constexpr Uint16 AudioBufferFrames = 1024;
// While sound plays the program runs this far ahead of what is heard (see
// ToneRenderer::Settings): 200 ms.
constexpr std::uint32_t RunAheadSamples = AudioRate / 5;

// Opens the default device with standard error sent to /dev/null meanwhile.
// The audio libraries SDL loads print their own complaints there while they
// look for a device that is not there (ALSA's "cannot find card", through
// its own error handler, which SDL gives no way to turn off), and a missing
// device only means silence. Nothing else writes to standard error then: the
// program's one thread is here, and the device's thread, if it starts, only
// renders.
SDL_AudioDeviceID OpenDeviceQuietly(const SDL_AudioSpec& want) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, 2);
  if (null >= 0) close(null);
  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  return device;
}

}  // namespace

SdlAudio::SdlAudio(bool enabled, RealClock realUs) : enabled_(enabled), realUs_(std::move(realUs)) {}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::OpenForFirstTone() {
  if (!enabled_ || tried_) return;
  tried_ = true;
  ToneRenderer::Settings settings;
  settings.sampleRate = AudioRate;
  // Beyond the buffer being rendered, room for the program's clock to fall
  // behind the sound's (a wait that overshoots), for the callback's jitter,
  // and for a busy system keeping the program from running between the start
  // of a short tone and its end (a few microseconds of running, which may
  // come tens of milliseconds later).
  settings.leadSamples = 50 * AudioRate / 1000;
  settings.runAheadSamples = RunAheadSamples;
  tones_ = std::make_unique<ToneRenderer>(settings);
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = AudioBufferFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  device_ = OpenDeviceQuietly(want);
  if (device_ == 0) {
    tones_.reset();
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
  // A starting device takes its first buffers in a burst; tones are placed
  // once it keeps pace with the clock.
  const std::uint64_t until = realUs_() + 150000;
  while (realUs_() < until) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tones_->Position() >= 3u * AudioBufferFrames) break;
    }
    SDL_Delay(1);
  }
}

// Holding SDL's lock of the device keeps its thread asleep before its next
// buffer: SDL has no call that stops a device's thread, and a paused device
// would still wake to render silence, a buffer at a time (47 times a
// second), for as long as the program waits for input. Closing the device
// would stop it too, but reopening it puts the next tone a device start-up
// late and starts its output afresh. Held, the device stays open and its
// output goes on where it stopped. Only silence is held (nothing queued, the
// burst over), and every change releases it first (Play, SilenceNow).
bool SdlAudio::HoldIfSilent() {
  if (device_ == 0 || held_) return true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // In a burst the program runs ahead of the sound (see RunAheadUs).
    if (tones_->Busy() || tones_->InBurst()) return false;
  }
  SDL_LockAudioDevice(device_);
  held_ = true;
  return true;
}

void SdlAudio::Release() {
  if (!held_) return;
  SDL_UnlockAudioDevice(device_);
  held_ = false;
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  std::lock_guard<std::mutex> lock(audio->mutex_);
  audio->lastRenderUs_ = audio->realUs_();
  TraceAudio(audio->tones_->Position(), static_cast<std::size_t>(len) / sizeof(std::int16_t));
  audio->tones_->Render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

std::uint64_t SdlAudio::RunAheadUs() {
  if (device_ == 0 || held_) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return tones_->RunAheadUs();
}

void SdlAudio::Play(std::uint16_t hz, std::uint64_t atUs, std::int64_t dueInUs) {
  if (device_ == 0) return;
  Release();
  TraceTone(hz, atUs);
  std::lock_guard<std::mutex> lock(mutex_);
  tones_->SetTone(hz, atUs, realUs_() - lastRenderUs_, dueInUs);
}

void SdlAudio::SilenceNow(std::uint64_t atUs) {
  if (device_ == 0) return;
  Release();
  TraceTone(0, atUs);
  std::lock_guard<std::mutex> lock(mutex_);
  tones_->Silence();
}

void SdlAudio::Reach(std::uint64_t atUs) {
  if (device_ == 0 || held_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  tones_->Reach(atUs, realUs_() - lastRenderUs_);
}

void SdlAudio::Drain(std::uint32_t maxMs) {
  if (device_ == 0) return;
  const std::uint64_t until = realUs_() + std::uint64_t{maxMs} * 1000;
  bool drained = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!tones_->Busy()) break;
    }
    if (realUs_() >= until) break;
    drained = true;
    SDL_Delay(2);
  }
  // The device still holds what was rendered last.
  if (drained) SDL_Delay(2 * 1000 * AudioBufferFrames / AudioRate + 5);
}

void SdlAudio::Close() {
  Release();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}
