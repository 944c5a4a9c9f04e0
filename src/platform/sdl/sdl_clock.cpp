// The desktop backend's waits, on the program's clock (ProgramClock: its
// contract is at the top of its header). What is desktop-only here is how a
// wait spends its real time: asleep on the window's events until the next
// frame is due or the wait ends, then to the microsecond.
#include <algorithm>
#include <thread>

#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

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

void SdlBackend::SleepFor(std::uint64_t us) {
  if (us > 2500) {
    // Sleep until an event arrives or shortly before the end.
    Block(static_cast<int>((us - 1500) / 1000));
  } else if (us > 400) {
    std::this_thread::sleep_for(std::chrono::microseconds(us - 300));
  } else {
    std::this_thread::yield();  // the last moment, to the microsecond
  }
}

void SdlBackend::Wait(std::uint32_t ms) {
  ++events_.activity;
  const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
  // Nothing changes before the wait's end: the device may play on to there.
  ReachInSound(plan.endUs);
  for (;;) {
    TakeEvents();
    if (CloseRequestPending()) {
      clock_.CutWait(plan);
      return;  // the caller ends the program or waits on
    }
    PresentDue();
    // While sound plays the program runs ahead of the player; the frames it
    // hands over meanwhile are shown at their time by the next waits.
    const std::uint64_t left = clock_.RealUsLeft(plan, RunAheadUs());
    if (left == 0) break;
    SleepFor(std::min(left, RealUsUntilNextFrame(display_.frames, clock_)));
  }
  clock_.EndWait(plan);
}

void SdlBackend::Idle() {
  PresentDue();
  // Waiting for input starts where the player is: the seen clock reaches
  // program time first, everything handed over until then shown, so that an
  // input is taken at the moment the player gave it, as they saw it.
  while (!clock_.CaughtUp()) {
    TakeEvents();
    if (CloseRequestPending()) break;
    PresentDue();
    if (clock_.CaughtUp()) break;
    SleepFor(std::min(clock_.RealUsUntil(clock_.NowUs()), RealUsUntilNextFrame(display_.frames, clock_)));
  }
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
  // nothing else does: it does not wake at all. The end of a sound is looked
  // for.
  int ms = e.idleStreak > QuickIdles ? -1 : 0;
  if (FrameOutdated()) ms = 0;
  if (!display_.frames.Empty()) {
    // A frame that goes up a refresh after the one before it.
    const auto untilFrame = static_cast<int>((RealUsUntilNextFrame(display_.frames, clock_) + 999) / 1000);
    ms = ms < 0 ? untilFrame : std::min(ms, untilFrame);
  }
  if (!HoldAudioIfSilent()) ms = ms < 0 ? SoundCheckMs : std::min(ms, SoundCheckMs);
  Block(ms);
  clock_.WaitForInput();
  ReachInSound(clock_.NowUs());
  PresentDue();
}
