// When a run played from input it did not take live (a journal caught up
// at once, a shared match's choices) has reached a wait for input. A look
// for input that finds none is often followed by more of the program (the
// mouse's status read after a key, keys typed ahead thrown away, a button
// held before a prompt waited out); the third look since a timed wait or
// the last input taken is the program waiting for input, its screen drawn.
#pragma once

#include "platform/journal.h"

namespace services {

class LooksForInput {
 public:
  // Counts one poll; true once it is such a wait for input.
  bool Waiting(PollKind kind) {
    if (kind == PollKind::Wait) looks_ = 0;
    if (kind == PollKind::Idle) ++looks_;
    return looks_ >= WaitingLooks;
  }
  void InputTaken() { looks_ = 0; }

 private:
  static constexpr int WaitingLooks = 3;
  int looks_ = 0;
};

}  // namespace services
