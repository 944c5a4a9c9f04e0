/*
 * Keeps program time as a counter, nowUs_, that moves only when a wait ends, is cut short or turns
 * into a wait for input. BeginWait changes nothing: it returns a plan that the caller polls with
 * RealUsLeft, then passes to EndWait or CutWait.
 */
#include "platform/program_clock.h"

#include <algorithm>
#include <utility>

ProgramClock::ProgramClock(RealSource real) : real_(std::move(real)), originUs_(real_()) {}

std::uint64_t ProgramClock::RealUs() const { return real_() - originUs_; }

ProgramClock::WaitPlan ProgramClock::BeginWait(std::uint32_t ms) const {
  WaitPlan plan;
  const std::int64_t length = std::int64_t{ms} * 1000;
  plan.startUs = nowUs_;
  plan.endUs = nowUs_ + static_cast<std::uint64_t>(length);
  plan.realStartUs = RealUs();
  const std::int64_t lag =
      static_cast<std::int64_t>(plan.realStartUs) + paceUs_ - static_cast<std::int64_t>(nowUs_);
  // For a 100 ms wait, a lag of 80 ms is held to 50, so the wait takes 50 ms of real time; a lag
  // of -20 ms stretches it to 120.
  const std::int64_t makeUp = std::clamp(lag, -length / 2, length / 2);
  plan.realEndUs = plan.realStartUs + static_cast<std::uint64_t>(length - makeUp);
  return plan;
}

std::uint64_t ProgramClock::RealUsLeft(const WaitPlan& plan) const {
  const std::uint64_t now = RealUs();
  return now >= plan.realEndUs ? 0 : plan.realEndUs - now;
}

void ProgramClock::EndWait(const WaitPlan& plan) { nowUs_ = std::max(nowUs_, plan.endUs); }

void ProgramClock::CutWait(const WaitPlan& plan) {
  const std::uint64_t into = RealUs() - plan.realStartUs;
  nowUs_ = std::max(nowUs_, std::min(plan.endUs, plan.startUs + into));
}

void ProgramClock::WaitForInput() {
  const std::int64_t paced = static_cast<std::int64_t>(RealUs()) + paceUs_;
  if (paced > static_cast<std::int64_t>(nowUs_)) nowUs_ = static_cast<std::uint64_t>(paced);
}

void ProgramClock::StartAt(std::uint64_t programUs) {
  nowUs_ = programUs;
  // Signed, since program time may be set behind real time: StartAt at 2 s when RealUs is 5 s
  // gives -3 s.
  paceUs_ = static_cast<std::int64_t>(programUs) - static_cast<std::int64_t>(RealUs());
}
