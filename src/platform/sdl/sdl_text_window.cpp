// The desktop backend's console in its window: a program started without a
// terminal (from a desktop menu) would write its last page where nobody sees
// it. So leaving graphics mode keeps the window, which shows the text
// console from then on, until the user dismisses it.
#include <memory>

#include "platform/sdl/sdl_backend.h"

bool SdlBackend::ShowTextInWindow() {
  if (!options_.textWindow || display_.window == nullptr) return false;
  if (text_ == nullptr) text_ = std::make_unique<TextScreen>();
  display_.mustPresent = true;
  return true;
}

SdlBackend::TextDismissal SdlBackend::HoldTextScreen() {
  if (text_ == nullptr || display_.window == nullptr) return TextDismissal::NotShown;
  if (events_.closeRequested) return TextDismissal::Close;
  // As for a question: what was typed before the page came is dropped, and a
  // button still held from before does not count; only a press from now on
  // does (which, for that button, comes after its release).
  for (std::uint8_t code = 0; PopKeyCode(code);) {
  }
  TakeMouseStatus();
  if (FrameOutdated()) Present();  // the page at once, whenever the last frame was
  for (;;) {
    PresentDue();
    const int ms = -1;  // sleep until something happens
    Block(ms);
    if (events_.closeRequested) return TextDismissal::Close;
    if (KeyCodesWaiting() > 0) return TextDismissal::Key;
    if (PressedSinceStatus() != 0) return TextDismissal::Button;
  }
}
