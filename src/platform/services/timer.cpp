// The timer service: WaitMs (services.h).
#include <cstdint>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/poll.h"

void WaitMs(std::uint16_t ms) {
  Backend& backend = CurrentBackend();
  const std::uint64_t start = backend.NowUs();
  const std::uint64_t length = std::uint64_t{ms} * 1000;
  services::Poll(backend, PollKind::Wait, ms);
  // A backend cuts a wait short when the user asks to quit. If the program
  // goes on (its orderly end is already running), the rest is waited out.
  for (;;) {
    const std::uint64_t waited = backend.NowUs() - start;
    if (waited + 1000 > length) return;
    services::Poll(backend, PollKind::Wait, static_cast<std::uint32_t>((length - waited) / 1000));
  }
}
