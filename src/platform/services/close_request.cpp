#include "platform/services/close_request.h"

#include "platform/backend.h"
#include "platform/services.h"

namespace {

struct CloseState {
  void (*handler)() = nullptr;
  bool handled = false;
};

CloseState& State() {
  static CloseState state;
  return state;
}

}  // namespace

void SetCloseHandler(void (*handler)()) { State().handler = handler; }

namespace services {

void CheckCloseRequest(Backend& backend) {
  if (!backend.TakeCloseRequest()) return;
  CloseState& state = State();
  if (state.handled) return;
  state.handled = true;
  // The program is cut short, perhaps in the middle of a note it would have
  // ended itself: the speaker must not sound on after the program.
  ToneOff();
  if (state.handler != nullptr) state.handler();
  ExitProgram(0);  // the handler should not return; end anyway if it does
}

bool ClosingDown() { return State().handled; }

void ResetCloseRequest() { State() = CloseState{}; }

}  // namespace services
