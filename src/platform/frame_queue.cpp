#include "platform/frame_queue.h"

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

std::uint64_t FrameQueue::RealUsUntilRefresh(std::uint64_t realUs) const {
  if (!shownAny_ || realUs >= shownRealUs_ + refreshUs_) return 0;
  return shownRealUs_ + refreshUs_ - realUs;
}

bool FrameQueue::TakeDue(std::uint64_t seenUs, std::uint64_t realUs, Due& due) {
  if (queued_.empty() || queued_.front().atUs > seenUs || RealUsUntilRefresh(realUs) > 0) return false;
  shownAny_ = true;
  shownRealUs_ = realUs;
  Queued& next = queued_.front();
  if (shown_) spares_.push_back(std::move(shown_));
  shown_ = std::move(next.frame);
  due.frame = shown_.get();
  due.changed = next.changed;
  due.atUs = next.atUs;
  queued_.pop_front();
  return true;
}

void FrameQueue::Flush() {
  if (queued_.empty()) return;
  PixelRect changed;
  for (const Queued& q : queued_) changed = changed.United(q.changed);
  Queued last = std::move(queued_.back());
  queued_.pop_back();
  for (Queued& q : queued_) spares_.push_back(std::move(q.frame));
  queued_.clear();
  last.changed = changed;
  last.atUs = 0;
  queued_.push_back(std::move(last));
}
