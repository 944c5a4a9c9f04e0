#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/register_block.h"

namespace {

struct DriverState {
  std::vector<std::uint16_t> calls;
  bool keepLog = false;  // see KeepMouseDriverCallLog
  // Like the classic driver: 0 means visible, each hide goes one lower, each
  // show one higher but never above 0. A reset hides (-1).
  int visibility = -1;
};

DriverState& Driver() {
  static DriverState state;
  return state;
}

void SetVisibility(Backend& backend, int level) {
  DriverState& driver = Driver();
  const bool wasVisible = driver.visibility == 0;
  driver.visibility = level;
  const bool visible = driver.visibility == 0;
  if (visible != wasVisible) backend.SetPointerVisible(visible);
}

// Words above 32767 are negative coordinates to the driver.
int Coordinate(std::uint16_t word) { return static_cast<std::int16_t>(word); }

}  // namespace

void MouseDriverInterrupt(RegisterBlock& regs) {
  DriverState& driver = Driver();
  const std::uint16_t function = regs.AX;
  if (driver.keepLog) driver.calls.push_back(function);

  Backend& backend = CurrentBackend();
  // With no mouse there is no driver behind the interrupt: the registers come
  // back as they went in, so a reset reads as "not installed" (AX stays 0).
  if (!backend.MouseAvailable()) return;

  switch (function) {
    case 0:                   // reset
      driver.visibility = 0;  // forces the pointer to be hidden below
      SetVisibility(backend, -1);
      regs.AX = 0xFFFF;
      regs.BX = 3;
      break;
    case 1:  // show
      SetVisibility(backend, std::min(driver.visibility + 1, 0));
      break;
    case 2:  // hide
      SetVisibility(backend, driver.visibility - 1);
      break;
    case 3: {  // status
      const MouseSample status = backend.TakeMouseStatus();
      regs.BX = status.Buttons;
      regs.CX = static_cast<std::uint16_t>(status.X);
      regs.DX = static_cast<std::uint16_t>(status.Y);
      break;
    }
    case 4:  // place
      backend.WarpPointer(Coordinate(regs.CX), Coordinate(regs.DX));
      break;
    default:  // functions this driver does not offer change nothing
      break;
  }
}

const std::vector<std::uint16_t>& MouseDriverCallLog() { return Driver().calls; }

void KeepMouseDriverCallLog(bool keep) { Driver().keepLog = keep; }

void ResetMouseDriver() {
  DriverState& driver = Driver();
  driver.calls.clear();
  driver.visibility = -1;
}
