// Frames stamped with program time, waiting for the player to reach them on
// the seen clock (ProgramClock). The program draws ahead of what the player
// sees while sound runs ahead of what is heard; each frame it hands over is
// kept, with its stamp, until the seen clock gets there, and is shown then:
// the picture keeps time with the sound, the way a video player keeps its
// pictures on the audio clock.
//
// The rules, for every backend:
// - a frame is shown when the seen clock reaches its stamp, in the order
//   handed over, but no sooner than a refresh after the one before it went
//   up (program time: a program drawing between polls as fast as it can is
//   shown once a refresh, and each frame stands for at least one);
// - a frame superseded before it would have stood for one refresh in program
//   time is never shown (a refresh could not show it anyway); any other one
//   is, however soon the next one comes in real time: the flash is seen;
// - one shown after its time (the backend woke late) holds the seen clock
//   back to that time (ProgramClock::Late), so that what follows keeps its
//   spacing as the player sees it.
// What goes out beside the picture (a text read out, the board told to a
// screen reader) keeps the same time: stamped like a frame, it is let out
// once the seen clock reaches its stamp and every frame stamped no later has
// gone up, so that the player hears of a move with its picture, never
// before it, and in the order told.
// A backend only shows the frames it is told to (ShowDueFrames).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/program_clock.h"

class FrameQueue {
 public:
  static constexpr std::uint64_t DefaultRefreshUs = 1000000 / 60;
  explicit FrameQueue(std::uint64_t refreshUs = DefaultRefreshUs) : refreshUs_(refreshUs) {}

  void SetRefreshUs(std::uint64_t us) { refreshUs_ = us; }

  // The frame as it is at program time `atUs`; `changed` holds every pixel
  // that changed since the frame handed over before it.
  void Push(const Frame& frame, const PixelRect& changed, std::uint64_t atUs);

  // Something beside the picture, told at program time `atUs`: `release`
  // lets it out (ReleaseBeside).
  void PushBeside(std::uint64_t atUs, std::function<void()> release);
  // Lets out, in order, what is due by `seenUs` (ShowDueFrames does, after
  // the frames due).
  void ReleaseBeside(std::uint64_t seenUs);
  // Lets out all there is, due or not: the program has ended, and what it
  // told last is told now.
  void ReleaseAllBeside();

  // Neither a frame nor anything beside it waiting.
  bool Empty() const { return queued_.empty() && beside_.empty(); }
  // When the next frame is to go up, or the next thing beside it to go out,
  // in program time (only when not Empty): a frame's stamp, or a refresh
  // after the frame before it went up.
  std::uint64_t NextUs() const;

  struct Due {
    const Frame* frame = nullptr;
    PixelRect changed;       // since the frame shown before it
    std::uint64_t atUs = 0;  // its stamp
    std::uint64_t upUs = 0;  // when it goes up (NextUs)
  };
  // The next frame, once the seen clock has reached NextUs; its frame stays
  // valid until the next call. False when none is due.
  bool TakeDue(std::uint64_t seenUs, Due& due);
  // The frame just taken was not put on the display (nothing to show yet):
  // it holds up no refresh.
  void NotShown() { shownAny_ = false; }

  // The frame shown last (to show again: a window uncovered or resized),
  // nullptr before the first.
  const Frame* Shown() const { return shown_.get(); }

 private:
  struct Queued {
    std::unique_ptr<Frame> frame;
    PixelRect changed;
    std::uint64_t atUs = 0;
  };
  struct Beside {
    std::uint64_t atUs = 0;
    std::function<void()> release;
  };
  std::unique_ptr<Frame> Spare();
  std::uint64_t FrameUpUs() const;  // the next frame's (queued_ not empty)
  // The next thing beside is held by a frame stamped no later than it.
  bool BesideHeld() const { return !queued_.empty() && queued_.front().atUs <= beside_.front().atUs; }

  std::uint64_t refreshUs_;
  // Vectors, not deques: they hold a few entries, each frame a 300 KB copy,
  // and a deque's code is kilobytes of the browser's download.
  std::vector<Queued> queued_;
  std::vector<Beside> beside_;
  std::unique_ptr<Frame> shown_;
  bool shownAny_ = false;
  std::uint64_t shownUpUs_ = 0;                 // when the frame shown last went up
  std::vector<std::unique_ptr<Frame>> spares_;  // 300 KB each: kept, not freed
};

// Shows, oldest first, every queued frame whose time has come on `clock`'s
// seen clock, holding the clock back to a frame shown after its time, then
// lets out what is due beside them; `show`
// takes (const Frame&, const PixelRect& changed, std::uint64_t atUs) and
// answers whether the frame went on the display. Returns how many were due.
template <class Show>
int ShowDueFrames(FrameQueue& frames, ProgramClock& clock, Show&& show) {
  int shown = 0;
  FrameQueue::Due due;
  while (frames.TakeDue(clock.SeenUs(), due)) {
    clock.Late(due.upUs);
    if (!show(*due.frame, due.changed, due.atUs)) frames.NotShown();
    ++shown;
  }
  frames.ReleaseBeside(clock.SeenUs());
  return shown;
}

// Real microseconds until the next queued frame (or thing beside it) is due
// (0: now), or UINT64_MAX when none is queued.
inline std::uint64_t RealUsUntilNextFrame(const FrameQueue& frames, const ProgramClock& clock) {
  return frames.Empty() ? UINT64_MAX : clock.RealUsUntil(frames.NextUs());
}
