// The desktop backend's clocks and waits.
//
// Three clocks, each named once here:
// - real time: RealUs(), the system's steady clock since the backend started;
// - the program's clock: NowUs(), which the program and its tone stamps read:
//   real time less a lag, and held at a wait's end after it (see NowUs);
// - the sound device's clock: the samples it has played (ToneRenderer).
// A wait of n ms moves the program's clock on by exactly n ms. It ends when
// the sound device gets there while a tone plays, otherwise when real time
// does; what it overshoots becomes lag, which later waits make up. So tones
// last what the program asked, to the sample, though sleeping is not as exact.
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_backend.h"

namespace {

// How much running the program may do after a wait's end (or a tone change)
// with the clock still reading it: the few calls from a wait to the next
// tone change, not a computation.
constexpr std::uint64_t SettleCpuUs = 1000;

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

}  // namespace

std::uint64_t SdlBackend::RealUs() const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - clock_.start)
                                        .count());
}

// Unlike real time, CPU time does not run on while the system keeps the
// program from running, so a busy machine cannot make a reading "long after"
// a wait.
std::uint64_t SdlBackend::ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

std::uint64_t SdlBackend::UnsettledUs() const {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(RealUs()) - clock_.lagUs);
}

// After a wait the clock reads the wait's end until the program next polls
// or blocks, or has run for SettleCpuUs: a tone changed right after a wait is
// stamped at the wait's end exactly, however long the system keeps the
// program from running in between.
std::uint64_t SdlBackend::NowUs() {
  if (clock_.heldAtWaitEnd && ThreadCpuUs() - clock_.waitEndCpuUs < SettleCpuUs) return clock_.waitEndUs;
  return UnsettledUs();
}

void SdlBackend::ReleaseClock() {
  clock_.heldAtWaitEnd = false;
  clock_.toneSinceRelease = false;
}

void SdlBackend::Wait(std::uint32_t ms) {
  ++events_.activity;
  // A wait right after a tone change starts at that change: the tone then
  // lasts exactly the wait.
  std::uint64_t start = NowUs();
  if (clock_.toneSinceRelease && ThreadCpuUs() - clock_.toneCpuUs < SettleCpuUs &&
      start >= clock_.lastToneUs) {
    start = clock_.lastToneUs;
  }
  ReleaseClock();
  const std::uint64_t end = start + std::uint64_t{ms} * 1000;
  // Timed in real time, the wait ends at `end` plus the lag, of which up to
  // half the wait is made up here, so that the program's clock keeps pace
  // with real time: what earlier waits overshot, and what waits timed by the
  // sound device ran ahead of it (see SoundLeftUs). The lag itself changes
  // only when the wait has ended, so a wait cut short leaves the clock as it
  // was, never behind a reading already given.
  const std::int64_t makeUp = std::min<std::int64_t>(std::llabs(clock_.lagUs), std::int64_t{ms} * 500);
  const std::int64_t realEndUs =
      static_cast<std::int64_t>(end) + clock_.lagUs + (clock_.lagUs > 0 ? -makeUp : makeUp);
  bool withSound = audio_.device != 0 && SoundLeftUs(end) != NotPlaying;
  // A sound device that stops taking samples does not hold the program up.
  const std::uint64_t giveUpUs = RealUs() + std::uint64_t{ms} * 1000 + 200000;
  // A short wait that times a tone (a click, a beep) does not present: on a
  // slow display presenting can outlast the wait, and the tone's end would
  // come too late for the sound. The frame follows right after it.
  const bool timesShortTone = start == clock_.lastToneUs && ms <= ShortToneMs;
  // Whatever the program drew before waiting stays for the wait: show it now.
  if (!timesShortTone && FrameOutdated()) Present();
  for (;;) {
    TakeEvents();
    if (CloseRequestPending()) return;  // the caller ends the program or waits on
    if (!timesShortTone) PresentIfDue();
    std::uint64_t left = 0;
    if (withSound) {
      left = SoundLeftUs(end);
      if (left == NotPlaying) {
        // The silence after the sound has grown long enough that the device
        // no longer keeps time for it: the rest is waited in real time.
        withSound = false;
        continue;
      }
      if (RealUs() >= giveUpUs) left = 0;
    } else {
      const std::int64_t now = static_cast<std::int64_t>(RealUs());
      left = now >= realEndUs ? 0 : static_cast<std::uint64_t>(realEndUs - now);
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
  // The program's clock reads the wait's end now.
  clock_.lagUs = static_cast<std::int64_t>(RealUs()) - static_cast<std::int64_t>(end);
  clock_.waitEndUs = end;
  clock_.heldAtWaitEnd = true;
  clock_.waitEndCpuUs = ThreadCpuUs();
}

void SdlBackend::Idle() {
  ReleaseClock();
  PresentIfDue();
  Events& e = events_;
  const std::uint64_t handedOver = display_.handedOver;
  if (e.activity != e.idleActivity || handedOver != e.idleHandedOver) {
    e.idleActivity = e.activity;
    e.idleHandedOver = handedOver;
    e.idleStreak = 0;
  }
  ++e.idleStreak;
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
  PresentIfDue();
}
