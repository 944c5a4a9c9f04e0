// The program's clock: what the program reads as the time, stamps its tone
// changes with and waits by. One class for every backend that runs on real
// time; the real-time source is handed in, so tests drive it by hand.
//
// The contract:
// 1. Program time moves only when the program waits:
//    - a wait of n ms moves it by exactly n ms (BeginWait/EndWait);
//    - a wait for input (WaitForInput: the program polls with nothing
//      happening) brings it up to real time, never back.
//    Computing, drawing, presenting and being kept from running by a busy
//    system do not move it. So a tone changed right after a wait is stamped
//    at the wait's end, and a tone lasts exactly the waits between its
//    changes, however late the program gets to make them.
// 2. Real time decides only when a wait ends in real time (WaitPlan::
//    realEndUs), never what the program's clock reads.
// 3. Program and real time keep pace: the lag (real time less program time
//    at a wait's start) is made up by that wait, by at most half its length
//    each way. A late program's pauses are shortened, one that ran ahead
//    (waits timed by a sound device) has them lengthened; none lasts less
//    than half, or more than one and a half, of its length.
// 4. A wait cut short (the user asks to quit) moves program time only as far
//    as real time got into it.
// 5. A run played again from its journal sets program time where the journal
//    says it was (StartAt); real time keeps pace with it from there.
//
// Where sound plays, the device places a tone change by its stamp on this
// clock, and a change that reaches it late moves what follows later; it
// never changes how long a tone lasts (see ToneRenderer).
#pragma once

#include <cstdint>
#include <functional>

class ProgramClock {
 public:
  // Monotonic microseconds from any origin.
  using RealSource = std::function<std::uint64_t()>;

  // Program time starts at 0, where real time is at construction.
  explicit ProgramClock(RealSource real);

  std::uint64_t NowUs() const { return nowUs_; }
  // Real time since construction, on the same scale as NowUs (until StartAt).
  std::uint64_t RealUs() const;

  struct WaitPlan {
    std::uint64_t startUs = 0;  // program time
    std::uint64_t endUs = 0;    // program time: where the wait ends
    std::uint64_t realStartUs = 0;
    std::uint64_t realEndUs = 0;  // when it ends in real time (RealUs)
  };
  // A wait of `ms` starts now.
  WaitPlan BeginWait(std::uint32_t ms) const;
  // How much longer the wait lasts in real time (0: it has ended).
  std::uint64_t RealUsLeft(const WaitPlan& plan) const;
  // The wait has ended: program time reads its end.
  void EndWait(const WaitPlan& plan);
  // The wait was cut short: program time moves as far as real time got into it.
  void CutWait(const WaitPlan& plan);
  // The program polled and found nothing to do: it is waiting for input.
  void WaitForInput();
  // Program time reads `programUs` from now on, and keeps pace with real
  // time from here (the lag so far is forgotten). RealUs goes on as it was.
  void StartAt(std::uint64_t programUs);

 private:
  RealSource real_;
  std::uint64_t originUs_;
  std::uint64_t nowUs_ = 0;
  // Program time that goes with real time RealUs() is RealUs() + paceUs_.
  std::int64_t paceUs_ = 0;
};
