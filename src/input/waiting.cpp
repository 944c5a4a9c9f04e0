#include "input/waiting.h"

#include "game/state.h"
#include "input/mouse.h"
#include "platform/services.h"

namespace {
constexpr std::uint8_t Blank = 32;
}  // namespace

void DiscardTypedAhead() {
  while (KeyWaiting()) ReadKeyCode();
}

std::int16_t MouseButtons() {
  std::int16_t buttons = 0;
  std::int16_t y = 0;
  std::int16_t x = 0;
  Mouse.MouseStatus(buttons, y, x);
  return buttons;
}

void WaitForButtonsReleased() {
  if (!MousePresent) return;
  while (MouseButtons() != 0) {
  }
}

std::uint8_t WaitForKeyOrClick() {
  std::uint8_t key = 0;
  do {
    if (KeyWaiting()) key = ReadKeyCode();
    if (MousePresent && MouseButtons() != 0) key = Blank;
  } while (key == 0);
  return key;
}
