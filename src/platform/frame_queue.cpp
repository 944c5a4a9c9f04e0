#include "platform/frame_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::unique_ptr<Frame> FrameQueue::Spare() {
  if (spares_.empty()) return std::make_unique<Frame>();
  std::unique_ptr<Frame> frame = std::move(spares_.back());
  spares_.pop_back();
  return frame;
}

void FrameQueue::Push(const Frame& frame, const PixelRect& changed, std::uint64_t atUs) {
  if (!queued_.empty() && atUs < queued_.back().atUs + refreshUs_) {
    // The one before would stand less than a refresh: this one takes its
    // place (and its stamp, so that nothing shows later than it would have).
    Queued& last = queued_.back();
    std::memcpy(last.frame.get(), &frame, sizeof(Frame));
    last.changed = last.changed.United(changed);
    return;
  }
  Queued q;
  q.frame = Spare();
  std::memcpy(q.frame.get(), &frame, sizeof(Frame));
  q.changed = changed;
  q.atUs = atUs;
  queued_.push_back(std::move(q));
}

std::uint64_t FrameQueue::FrameUpUs() const {
  const std::uint64_t at = queued_.front().atUs;
  return shownAny_ && shownUpUs_ + refreshUs_ > at ? shownUpUs_ + refreshUs_ : at;
}

std::uint64_t FrameQueue::NextUs() const {
  if (queued_.empty()) return beside_.front().atUs;
  // Held by a frame: it goes out when that frame goes up.
  if (beside_.empty() || BesideHeld()) return FrameUpUs();
  return std::min(FrameUpUs(), beside_.front().atUs);
}

void FrameQueue::PushBeside(std::uint64_t atUs, std::function<void()> release) {
  beside_.push_back({atUs, std::move(release)});
}

void FrameQueue::ReleaseBeside(std::uint64_t seenUs) {
  while (!beside_.empty() && beside_.front().atUs <= seenUs && !BesideHeld()) {
    // Taken off first: what it runs may tell more.
    const std::function<void()> release = std::move(beside_.front().release);
    beside_.erase(beside_.begin());
    release();
  }
}

void FrameQueue::ReleaseAllBeside() {
  while (!beside_.empty()) {
    const std::function<void()> release = std::move(beside_.front().release);
    beside_.erase(beside_.begin());
    release();
  }
}

bool FrameQueue::TakeDue(std::uint64_t seenUs, Due& due) {
  if (queued_.empty()) return false;
  const std::uint64_t up = FrameUpUs();
  if (up > seenUs) return false;
  Queued& next = queued_.front();
  if (shown_) spares_.push_back(std::move(shown_));
  shown_ = std::move(next.frame);
  due.frame = shown_.get();
  due.changed = next.changed;
  due.atUs = next.atUs;
  due.upUs = up;
  shownAny_ = true;
  shownUpUs_ = up;
  queued_.erase(queued_.begin());
  return true;
}
