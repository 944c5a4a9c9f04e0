#include "platform/backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics/surface.h"

namespace {
Backend* installed = nullptr;
}

Backend& CurrentBackend() {
  if (installed == nullptr) {
    // A platform call before start-up is a programming error, not a user's.
    std::fputs("kelmory: no backend installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void InstallBackend(Backend* backend) { installed = backend; }

Backend* InstalledBackend() { return installed; }

// --- the key queue, the press latch and the close request, for every backend -------

bool Backend::PopKeyCode(std::uint8_t& code) {
  if (keyCodes_.empty()) return false;
  code = keyCodes_.front();
  keyCodes_.pop_front();
  return true;
}

void Backend::ReportKeyCodes(std::string_view codes) {
  for (const char c : codes) keyCodes_.push_back(static_cast<std::uint8_t>(c));
}

MouseSample Backend::ReadMouse() const {
  MouseSample sample = mouse_;
  sample.Buttons |= pressedSinceStatus_;
  return sample;
}

MouseSample Backend::TakeMouseStatus() {
  const MouseSample status = ReadMouse();
  pressedSinceStatus_ = 0;
  heldAtStatus_ = mouse_;
  return status;
}

bool Backend::MouseChangedSinceStatus() const {
  const MouseSample now = ReadMouse();
  return now.Buttons != heldAtStatus_.Buttons || now.X != heldAtStatus_.X ||
         now.Y != heldAtStatus_.Y;
}

void Backend::WarpPointer(int x, int y) {
  ReportPointer(x, y);
  PointerPlaced();
}

bool Backend::TakeCloseRequest() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

void Backend::ReportPointer(int x, int y) {
  mouse_.X = std::clamp(x, 0, ScreenWidth - 1);
  mouse_.Y = std::clamp(y, 0, ScreenHeight - 1);
}

void Backend::ReportButtonDown(std::uint16_t button) {
  mouse_.Buttons |= button;
  pressedSinceStatus_ |= button;
}

void Backend::ReportButtonUp(std::uint16_t button) {
  mouse_.Buttons &= static_cast<std::uint16_t>(~button);
}

void Backend::ReportCloseRequest() { closeRequested_ = true; }
