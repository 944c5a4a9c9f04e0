// The program's clock: what the program reads as the time, stamps its frames
// and tone changes with and waits by, and the seen clock: where in program
// time the player is, by what is shown and heard. One class for every
// backend that runs on real time; the real-time source is handed in, so tests
// drive it by hand.
//
// The contract:
// 1. Program time moves only when the program waits:
//    - a wait of n ms moves it by exactly n ms (BeginWait/EndWait);
//    - a wait for input moves it up to the seen clock, never back.
//    Computing, drawing, presenting and being kept from running by a busy
//    system do not move it. So a frame drawn or a tone changed right after a
//    wait is stamped at the wait's end, however late the program gets there.
// 2. The player sees and hears program time on the seen clock (SeenUs), which
//    runs with real time. A frame or a tone change stamped t is presented
//    when the seen clock reaches t (a frame no sooner than a refresh after
//    the one before it, see FrameQueue): what is seen and what is heard move
//    together, and the time between two frames on the screen is the time
//    between their stamps.
// 3. A wait ends in real time when the seen clock reaches its end, less the
//    run-ahead that the wait is given (RealUsLeft): with a speaker, the
//    program computes what comes next up to that far ahead of the player
//    (the speaker then has every change well before its sample, even on a
//    busy system). Nothing runs further ahead than that.
// 4. Nothing is taken out of what the player watches to make up lag. A
//    frame or a tone change presented after its time (the program was held
//    up longer than it ran ahead, or the backend woke late) is presented at
//    once and the seen clock is held back to its time (Late): all that
//    follows comes that much later, and no flash, message or pause that the
//    player sees is cut.
// 5. A wait for input lets the seen clock reach program time first (CaughtUp:
//    everything handed over is shown, or goes up within a refresh); from then
//    on program time follows the seen clock, and an input is stamped at the
//    moment it came as the player saw it: a pause that starts at an input
//    lasts its length from that input, as the player sees it.
// 6. A wait cut short (the user asks to quit) moves program time only as far
//    as the seen clock got into it, never back.
// 7. A run played again from its journal sets program time where the journal
//    says it was (StartAt); the seen clock goes on from there.
//
// Sound is placed by the seen clock where a burst of it starts (and after a
// pause of half a second); within a burst the speaker keeps each tone's
// length to the sample, and a change that reaches it late moves what follows
// later (see ToneRenderer). A sound made at an input is heard the speaker's
// latency after it; the picture does not wait for that.
#pragma once

#include <cstdint>
#include <functional>

class ProgramClock {
 public:
  // Monotonic microseconds from any origin.
  using RealSource = std::function<std::uint64_t()>;

  // Program time starts at 0, where real time is at construction; the seen
  // clock reads 0 then too.
  explicit ProgramClock(RealSource real);

  std::uint64_t NowUs() const { return nowUs_; }
  // Real time since construction.
  std::uint64_t RealUs() const;
  // The program time the player is at now.
  std::uint64_t SeenUs() const;
  // How much real time until the seen clock reaches program time `us` (0:
  // it is there).
  std::uint64_t RealUsUntil(std::uint64_t us) const;
  // True once the seen clock has reached program time: nothing is queued
  // for later.
  bool CaughtUp() const { return SeenUs() >= nowUs_; }

  struct WaitPlan {
    std::uint64_t startUs = 0;  // program time
    std::uint64_t endUs = 0;    // program time: where the wait ends
  };
  // A wait of `ms` starts now.
  WaitPlan BeginWait(std::uint32_t ms) const;
  // How much longer the wait lasts in real time when it may end `aheadUs`
  // before the seen clock reaches its end (0: it has ended).
  std::uint64_t RealUsLeft(const WaitPlan& plan, std::uint64_t aheadUs = 0) const;
  // The wait has ended: program time reads its end.
  void EndWait(const WaitPlan& plan);
  // The wait was cut short: program time moves as far as the seen clock got
  // into it.
  void CutWait(const WaitPlan& plan);
  // Something stamped `us` is presented only now: if the seen clock is past
  // it, it is held back to it, and what follows comes that much later.
  void Late(std::uint64_t us);
  // A tone change stamped `us` is made now: it is late if the player got
  // past it (Late). Returns the real time until the player reaches it.
  std::uint64_t ChangeAt(std::uint64_t us);
  // The program polled and found nothing to do: it is waiting for input.
  // Program time moves up to the seen clock (call once CaughtUp).
  void WaitForInput();
  // Program time and the seen clock read `programUs` from now on.
  void StartAt(std::uint64_t programUs);

 private:
  RealSource real_;
  std::uint64_t originUs_;
  std::uint64_t nowUs_ = 0;
  // The seen clock reads RealUs() + paceUs_.
  std::int64_t paceUs_ = 0;
};
