// The software-interrupt service: CallInterrupt (services.h) dispatches
// interrupt 0x33 to the mouse driver, polling the backend first when the
// program asks for the mouse's status.
#include <cstdint>

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/register_block.h"
#include "platform/services.h"
#include "platform/services/poll.h"

void CallInterrupt(std::uint8_t n, RegisterBlock& regs) {
  if (n != 0x33) return;  // nothing else is behind any other interrupt
  Backend& backend = CurrentBackend();
  if (regs.AX == 3 && backend.MouseAvailable()) {
    // The status call is how the program polls the mouse: take events first,
    // and yield when nothing changed since the last answer. What arrives
    // while yielding is in this answer already.
    services::Poll(backend, PollKind::Pump);
    if (!backend.MouseChangedSinceStatus()) services::Poll(backend, PollKind::Idle);
  }
  MouseDriverInterrupt(regs);
}
