// Tells a program that waits for input from one that only looks for it.
//
// A program polls once or twice with nothing to find (a flush of typed-ahead
// keys, a look at the buttons) and goes on, or it polls in a loop until
// input comes; the backend sees only the polls. Answered at once, a program
// waiting for input would spin; put to sleep until input, a program that
// only looked would stop until the user pressed something. So this many
// polls in a row with nothing happening between them are answered at once,
// and from the next one on the program is taken to be waiting for input (it
// sleeps until something happens). Eight leaves room for the few looks a
// program takes between two things it does.
#pragma once

#include <cstdint>

class IdleStreak {
 public:
  static constexpr int QuickPolls = 8;

  // The program polled and found nothing to do. `activity` grows whenever
  // anything happens (an event, a present, a wait, a tone, a frame handed
  // over): a change since the last poll starts a new streak.
  void Poll(std::uint64_t activity);
  // Since the last Poll: the program is taken to be waiting for input.
  bool WaitingForInput() const { return streak_ > QuickPolls; }
  // The last Poll was the first taken to be waiting for input.
  bool StartedWaiting() const { return streak_ == QuickPolls + 1; }
  // Polls in a row with nothing happening between them, the last one
  // included: 1 to QuickPolls while they are answered at once (held at two
  // past that once the program waits).
  int Streak() const { return streak_; }

 private:
  std::uint64_t activity_ = 0;
  int streak_ = 0;
};
