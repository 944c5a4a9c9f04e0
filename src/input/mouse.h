// The mouse interface: a small module around the mouse driver on interrupt
// 33h, functions 0 to 4.
#pragma once

#include <cstdint>

struct MouseDevice {
  bool MouseInstalled();
  void MouseShow();
  void MouseHide();
  // Vertical position before the horizontal one.
  void MouseStatus(std::int16_t& Buttons, std::int16_t& Y, std::int16_t& X);
  void MouseMoveTo(std::int16_t Y, std::int16_t X);
};

// The program's one instance (game/state.cpp).
extern MouseDevice Mouse;

// Start-up step: registers the exit routine, resets the driver, records
// whether a mouse answered.
void MouseReset();
