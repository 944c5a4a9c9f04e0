#include "input/mouse.h"

#include "platform/services.h"

namespace {
constexpr std::uint8_t MouseInterrupt = 0x33;

enum MouseFunction : std::uint16_t {
  ResetDriver = 0,
  ShowPointer = 1,
  HidePointer = 2,
  ReadStatus = 3,
  PlacePointer = 4,
};

// The routine that held the exit-hook slot before MouseReset took it.
ExitRoutine SavedExitHook = nullptr;
}  // namespace

MouseDevice Mouse;

RegisterBlock MouseRegs{};
bool MouseFound = false;
bool PointerShown = false;

void MouseCall(std::uint16_t n) {
  // Only AX is set here; the other fields keep what they last held.
  MouseRegs.AX = n;
  CallInterrupt(MouseInterrupt, MouseRegs);
}

void MouseExit() {
  // Put the earlier routine back first, so that it runs after this one.
  ExitHook = SavedExitHook;
  MouseCall(ResetDriver);
}

void MouseReset() {
  SavedExitHook = ExitHook;
  ExitHook = MouseExit;
  MouseCall(ResetDriver);
  // With no driver behind the interrupt the registers come back unchanged,
  // and AX still holds the function number 0: no mouse.
  MouseFound = MouseRegs.AX != 0;
  PointerShown = false;
}

bool MouseDevice::MouseInstalled() { return MouseFound; }

void MouseDevice::MouseShow() {
  if (!PointerShown) {
    MouseCall(ShowPointer);
    PointerShown = true;
  }
}

void MouseDevice::MouseHide() {
  if (PointerShown) {
    MouseCall(HidePointer);
    PointerShown = false;
  }
}

void MouseDevice::MouseStatus(std::int16_t& Buttons, std::int16_t& Y, std::int16_t& X) {
  MouseCall(ReadStatus);
  X = static_cast<std::int16_t>(MouseRegs.CX);
  Y = static_cast<std::int16_t>(MouseRegs.DX);
  Buttons = static_cast<std::int16_t>(MouseRegs.BX);
}

void MouseDevice::MouseMoveTo(std::int16_t Y, std::int16_t X) {
  MouseRegs.CX = static_cast<std::uint16_t>(X);
  MouseRegs.DX = static_cast<std::uint16_t>(Y);
  MouseCall(PlacePointer);
}
