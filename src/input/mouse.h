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

// The program's one instance.
extern MouseDevice Mouse;

// Start-up step: registers the exit routine, resets the driver, records
// whether a mouse answered.
void MouseReset();

// --- the module's own state and routines, visible for tests -------------------
struct RegisterBlock;
// The one register block every driver call goes through; after a call it
// holds the registers as the driver left them.
extern RegisterBlock MouseRegs;
// True when the start-up reset found a mouse.
extern bool MouseFound;
// True while the last request to the driver was to show the pointer: keeps
// the driver's hide count at one level.
extern bool PointerShown;
// Raises interrupt 33h with function `n` in AX.
void MouseCall(std::uint16_t n);
// The exit routine: hands the slot back to the earlier routine, then resets
// the driver (which hides the pointer).
void MouseExit();
