// The poll every service goes through: each call of the program into the
// backend to take events, yield or wait. It is the one place a run's journal
// is played or kept, the frame is handed over before the backend gets
// control, and a close request from outside is answered.
#pragma once

#include <cstdint>

#include "platform/journal.h"

class Backend;

namespace services {

// Takes events (Pump), yields (Idle) or waits `ms` (Wait) on `backend`, or
// has the journal being played say what happened instead; then runs the
// program's orderly end if the user asked to close.
void Poll(Backend& backend, PollKind kind, std::uint32_t ms = 0);

}  // namespace services
