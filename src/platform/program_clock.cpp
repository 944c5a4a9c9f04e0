/*
 * Keeps program time as a stored value and works out the seen clock on demand, as real time plus
 * an offset. Waits push nowUs_ forward through std::max, so none can move it back. Late only
 * lowers paceUs_, and StartAt sets both clocks outright.
 */
#include "platform/program_clock.h"

#include <algorithm>
#include <utility>

// real_ is declared before originUs_, so it is ready when originUs_ calls it.
ProgramClock::ProgramClock(RealSource real) : real_(std::move(real)), originUs_(real_()) {}

std::uint64_t ProgramClock::RealUs() const { return real_() - originUs_; }

std::uint64_t ProgramClock::SeenUs() const {
  const std::int64_t seen = static_cast<std::int64_t>(RealUs()) + paceUs_;
  return seen > 0 ? static_cast<std::uint64_t>(seen) : 0;
}

std::uint64_t ProgramClock::RealUsUntil(std::uint64_t us) const {
  const std::uint64_t seen = SeenUs();
  return us > seen ? us - seen : 0;
}

ProgramClock::WaitPlan ProgramClock::BeginWait(std::uint32_t ms) const {
  WaitPlan plan;
  plan.startUs = nowUs_;
  plan.endUs = nowUs_ + std::uint64_t{ms} * 1000;
  return plan;
}

std::uint64_t ProgramClock::RealUsLeft(const WaitPlan& plan, std::uint64_t aheadUs) const {
  return RealUsUntil(plan.endUs > aheadUs ? plan.endUs - aheadUs : 0);
}

void ProgramClock::EndWait(const WaitPlan& plan) { nowUs_ = std::max(nowUs_, plan.endUs); }

void ProgramClock::CutWait(const WaitPlan& plan) {
  nowUs_ = std::max(nowUs_, std::min(plan.endUs, SeenUs()));
}

void ProgramClock::Late(std::uint64_t us) {
  const std::uint64_t seen = SeenUs();
  // With the seen clock at 5000 and a stamp of 3000, paceUs_ drops by 2000 and SeenUs reads 3000
  // again.
  if (seen > us) paceUs_ -= static_cast<std::int64_t>(seen - us);
}

std::uint64_t ProgramClock::ChangeAt(std::uint64_t us) {
  Late(us);
  return RealUsUntil(us);
}

void ProgramClock::WaitForInput() { nowUs_ = std::max(nowUs_, SeenUs()); }

void ProgramClock::StartAt(std::uint64_t programUs) {
  nowUs_ = programUs;
  paceUs_ = static_cast<std::int64_t>(programUs) - static_cast<std::int64_t>(RealUs());
}
