#include "platform/idle_streak.h"

void IdleStreak::Poll(std::uint64_t activity) {
  if (activity != activity_) {
    activity_ = activity;
    streak_ = 0;
  }
  // Held past the first poll that waits, so that a long wait for input never
  // counts beyond it.
  if (streak_ <= QuickPolls + 1) ++streak_;
}
