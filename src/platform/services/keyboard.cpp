#include "platform/services/keyboard.h"

#include <cstdint>
#include <optional>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/journal_playing.h"
#include "platform/services/poll.h"

namespace {

// Taken from the backend by KeyWaiting, for the next ReadKeyCode.
std::optional<std::uint8_t>& PeekedKey() {
  static std::optional<std::uint8_t> key;
  return key;
}

// Answers whether a key code is there, taking it from the backend so that
// KeyWaiting never blocks and the next read finds it. Does not pump.
bool TakeWaitingKey(Backend& backend) {
  std::optional<std::uint8_t>& peeked = PeekedKey();
  if (peeked) return true;
  std::uint8_t code = 0;
  if (backend.PopKeyCode(code)) {
    peeked = code;
    return true;
  }
  return false;
}

}  // namespace

bool KeyWaiting() {
  Backend& backend = CurrentBackend();
  if (PeekedKey()) return true;
  services::Poll(backend, PollKind::Pump);
  if (TakeWaitingKey(backend)) return true;
  services::Poll(backend, PollKind::Idle);
  return TakeWaitingKey(backend);
}

std::uint8_t ReadKeyCode() {
  while (!KeyWaiting()) {
  }
  std::optional<std::uint8_t>& peeked = PeekedKey();
  const std::uint8_t code = *peeked;
  peeked.reset();
  services::KeyTaken();
  return code;
}

namespace services {

void ResetKeyboard() { PeekedKey().reset(); }

}  // namespace services
