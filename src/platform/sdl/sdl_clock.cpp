// The desktop backend's waits, on the program's clock (ProgramClock: its
// contract is at the top of its header). What is desktop-only here is how a
// wait spends its real time: it ends when the sound device gets near the
// wait's end while a tone plays, otherwise at the clock's real-time end, and
// it sleeps on the window's events meanwhile.
#include <algorithm>
#include <thread>

#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Waits up to this long right after a tone change time that tone.
constexpr std::uint32_t ShortToneMs = 20;
// How often an idle program looks whether the sound has ended, so that the
// audio thread can be stopped.
constexpr int SoundCheckMs = 100;
// A program polls once or twice with nothing to find (a flush of typed-ahead
// keys, a look at the buttons) and goes on, or it polls in a loop until input
// comes. This many polls in a row with nothing happening are answered at
// once; after that the program is taken to be waiting for input.
constexpr int QuickIdles = 8;

std::uint64_t SteadyUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

ProgramClock::RealSource SdlBackend::SystemClock() { return &SteadyUs; }

std::uint64_t SdlBackend::RealUs() const { return clock_.RealUs(); }

std::uint64_t SdlBackend::NowUs() { return clock_.NowUs(); }

void SdlBackend::SetProgramTime(std::uint64_t us) { clock_.StartAt(us); }

void SdlBackend::Wait(std::uint32_t ms) {
  ++events_.activity;
  const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
  // Nothing changes before the wait's end: the device may play on to there.
  ReachInSound(plan.endUs);
  bool withSound = audio_.device != 0 && SoundLeftUs(plan.endUs) != ToneRenderer::NotPlaying;
  // A sound device that stops taking samples does not hold the program up.
  const std::uint64_t giveUpUs = RealUs() + std::uint64_t{ms} * 1000 + 200000;
  // A short wait that times a tone (a click, a beep) does not present: on a
  // slow display presenting can outlast the wait, and the tone's end would
  // come too late for the sound. The frame follows right after it.
  const bool timesShortTone = plan.startUs == lastToneUs_ && ms <= ShortToneMs;
  // Whatever the program drew before waiting stays for the wait: show it now.
  if (!timesShortTone && FrameOutdated()) Present();
  for (;;) {
    TakeEvents();
    if (CloseRequestPending()) {
      clock_.CutWait(plan);
      return;  // the caller ends the program or waits on
    }
    if (!timesShortTone) PresentIfDue();
    std::uint64_t left = 0;
    if (withSound) {
      left = SoundLeftUs(plan.endUs);
      if (left == ToneRenderer::NotPlaying) {
        // The silence after the sound has grown long enough that the device
        // no longer keeps time for it: the rest is waited in real time.
        withSound = false;
        continue;
      }
      if (RealUs() >= giveUpUs) left = 0;
    } else {
      left = clock_.RealUsLeft(plan);
    }
    if (left == 0) break;
    if (left > 2500) {
      // Sleep until an event arrives or shortly before the end.
      Block(static_cast<int>((left - 1500) / 1000));
    } else if (left > 400) {
      std::this_thread::sleep_for(std::chrono::microseconds(left - 300));
    } else {
      std::this_thread::yield();  // the last moment, to the microsecond
    }
  }
  clock_.EndWait(plan);
}

void SdlBackend::Idle() {
  PresentIfDue();
  Events& e = events_;
  const std::uint64_t handedOver = display_.handedOver;
  if (e.activity != e.idleActivity || handedOver != e.idleHandedOver) {
    e.idleActivity = e.activity;
    e.idleHandedOver = handedOver;
    e.idleStreak = 0;
  }
  ++e.idleStreak;
  if (e.idleStreak == QuickIdles + 1) TraceWaitingForInput();
  // Input, a window change or a close signal ends the block at once. Once
  // the program waits for input, with nothing to show and no sound playing,
  // nothing else does: it does not wake at all. A changed frame is shown when
  // it is due, and the end of a sound is looked for.
  int ms = e.idleStreak > QuickIdles ? -1 : 0;
  if (FrameOutdated()) {
    const std::uint64_t due = PresentDueUs();
    const std::uint64_t now = RealUs();
    ms = now >= due ? 0 : static_cast<int>((due - now + 999) / 1000);
  }
  if (!HoldAudioIfSilent()) ms = ms < 0 ? SoundCheckMs : std::min(ms, SoundCheckMs);
  Block(ms);
  clock_.WaitForInput();
  ReachInSound(clock_.NowUs());
  PresentIfDue();
}
