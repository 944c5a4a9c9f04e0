// The desktop backend's speaker: tone changes go to a ToneRenderer that the
// SDL audio callback reads from, on the device's own thread.
//
// What it holds to:
// - The device opens with the first tone, never for silence: a program that
//   never sounds has no audio thread waking up all the time.
// - It only plays. Where a change goes on the seen clock is the caller's to
//   say (Play's dueInUs); what it tells the clock is how far the program may
//   run ahead of what is heard (RunAheadUs).
// - A missing device means silence, with nothing printed.
// - A silent device's thread sleeps until the next tone (HoldIfSilent).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/tone_renderer.h"

class SdlAudio {
 public:
  // Monotonic microseconds from any origin: how long ago the callback last
  // rendered, how long opening and draining may take.
  using RealClock = std::function<std::uint64_t()>;

  // `enabled` false: every sound is silent, no device is opened.
  SdlAudio(bool enabled, RealClock realUs);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The first tone opens the device (once: a device refused stays so).
  void OpenForFirstTone();
  bool IsOpen() const { return device_ != 0; }

  // The speaker sounds `hz` (0: silent) from program time `atUs`, which the
  // seen clock reaches `dueInUs` of real time from now (negative: it is past
  // it). See ToneRenderer::SetTone.
  void Play(std::uint16_t hz, std::uint64_t atUs, std::int64_t dueInUs);
  // Cut short from outside: silent at once, not at the program's clock,
  // which may be ahead of what is heard. `atUs` is only traced.
  void SilenceNow(std::uint64_t atUs);
  // The program's clock has got to `atUs` (see ToneRenderer::Reach).
  void Reach(std::uint64_t atUs);
  // How far the program may run ahead of the seen clock (see
  // ToneRenderer::RunAheadUs): 0 without a device or while it is held.
  std::uint64_t RunAheadUs();

  // Stops a silent device's thread until the next tone; true when it is
  // stopped (or there is no device), false while sound is still to come.
  bool HoldIfSilent();
  // Lets queued sound play out (up to `maxMs`) before the device is closed.
  void Drain(std::uint32_t maxMs);
  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int len);
  void Release();

  const bool enabled_;
  const RealClock realUs_;
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  bool held_ = false;  // the device's lock taken by the program (HoldIfSilent)
  std::mutex mutex_;   // between the program and the callback
  std::unique_ptr<ToneRenderer> tones_;
  std::uint64_t lastRenderUs_ = 0;  // real time the callback last rendered
};
