/*
 * Turns gamepad buttons and stick directions into the key codes a keyboard would give, and repeats
 * a held direction. Press and Stick append codes to the caller's string at once; Tick, given the
 * current time, appends the repeats. The direction buttons and the stick share one repeat state,
 * so the latest direction pressed is the one that repeats.
 */
#include "platform/pad_mapping.h"

#include <cstdlib>

// The dead zone is a square, its edge included. Outside it the longer axis wins, and an exact
// diagonal counts as left or right.
PadDirection StickDirection(int x, int y) {
  const int ax = std::abs(x), ay = std::abs(y);
  if (ax <= PadStickDeadZone && ay <= PadStickDeadZone) return PadDirection::None;
  if (ax >= ay) return x < 0 ? PadDirection::Left : PadDirection::Right;
  return y < 0 ? PadDirection::Up : PadDirection::Down;
}

std::string_view PadKeyCodes(PadButton button) {
  using namespace std::string_view_literals;
  switch (button) {
    case PadButton::South: return "\rY"sv;
    case PadButton::East: return "N"sv;
    case PadButton::Start: return "\x1b"sv;
    case PadButton::Up: return PadKeyCodes(PadDirection::Up);
    case PadButton::Down: return PadKeyCodes(PadDirection::Down);
    case PadButton::Left: return PadKeyCodes(PadDirection::Left);
    case PadButton::Right: return PadKeyCodes(PadDirection::Right);
  }
  return {};
}

// The arrow keys: an extended key, then its scan code.
std::string_view PadKeyCodes(PadDirection direction) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of two; read as a plain C string, each of these would end at
  // its leading zero byte.
  switch (direction) {
    case PadDirection::None: return {};
    case PadDirection::Up: return "\0H"sv;
    case PadDirection::Down: return "\0P"sv;
    case PadDirection::Left: return "\0K"sv;
    case PadDirection::Right: return "\0M"sv;
  }
  return {};
}

namespace {
PadDirection DirectionOf(PadButton button) {
  switch (button) {
    case PadButton::Up: return PadDirection::Up;
    case PadButton::Down: return PadDirection::Down;
    case PadButton::Left: return PadDirection::Left;
    case PadButton::Right: return PadDirection::Right;
    default: return PadDirection::None;
  }
}
}  // namespace

void PadMapping::Hold(PadDirection direction, std::string& keys) {
  keys += PadKeyCodes(direction);
  repeating_ = direction;
  started_ = false;
}

// Up held, then Right pressed, then Up released: Right goes on repeating. Releasing Right instead
// ends the repeat, and Up does not resume.
void PadMapping::LetGo(PadDirection direction) {
  if (repeating_ == direction) repeating_ = PadDirection::None;
}

void PadMapping::Press(PadButton button, std::string& keys) {
  const PadDirection direction = DirectionOf(button);
  if (direction != PadDirection::None) {
    Hold(direction, keys);
  } else {
    keys += PadKeyCodes(button);
  }
}

void PadMapping::Release(PadButton button) {
  const PadDirection direction = DirectionOf(button);
  if (direction != PadDirection::None) LetGo(direction);
}

void PadMapping::Stick(PadDirection direction, std::string& keys) {
  // A stick resting in one direction may be reported again and again without adding codes or
  // restarting the delay.
  if (direction == stick_) return;
  LetGo(stick_);
  stick_ = direction;
  if (direction != PadDirection::None) Hold(direction, keys);
}

void PadMapping::Tick(std::uint64_t nowUs, std::string& keys) {
  if (repeating_ == PadDirection::None) return;
  if (!started_) {
    // The press came during the poll that ends now.
    started_ = true;
    dueUs_ = nowUs + PadRepeatDelayUs;
    return;
  }
  if (nowUs < dueUs_) return;
  keys += PadKeyCodes(repeating_);
  // Counting from the due time keeps the rate even when ticks come late. With an interval of 50, a
  // repeat due at 400 and sent at 410 is next due at 450; sent at 470, it is next due at 520, so
  // missed repeats are dropped.
  dueUs_ += PadRepeatIntervalUs;
  if (dueUs_ <= nowUs) dueUs_ = nowUs + PadRepeatIntervalUs;
}

std::optional<std::uint64_t> PadMapping::RepeatDueUs() const {
  // Until the first Tick after a press, dueUs_ does not yet belong to that press.
  if (repeating_ == PadDirection::None || !started_) return std::nullopt;
  return dueUs_;
}
