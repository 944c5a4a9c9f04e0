/*
 * Polls the keyboard and mouse services in blocking loops that return once the awaited input state
 * is reached.
 */
#include "input/waiting.h"

#include "game/state.h"
#include "input/mouse.h"
#include "platform/key_codes.h"
#include "platform/services.h"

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
  // An extended key's prefix does not end the wait; its scan code does.
  std::uint8_t key = KeyExtended;
  do {
    if (KeyWaiting()) key = ReadKeyCode();
    // Tested after the key, so a click in the same pass replaces the key just read, even an
    // extended key's prefix.
    if (MousePresent && MouseButtons() != 0) key = KeyBlank;
  } while (key == KeyExtended);
  return key;
}
