// The desktop backend's console in its window: a program started without a
// terminal (from a desktop menu) would write its last page where nobody sees
// it. So, when wanted, leaving graphics mode keeps the window, which shows
// the text console as an 80x25 page from then on, until the user dismisses
// it or graphics mode comes back.
//
// It keeps the page only; which window shows it, and when, is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text_screen.h"

class SdlTextWindow {
 public:
  explicit SdlTextWindow(bool wanted) : wanted_(wanted) {}

  // Graphics mode ends with a window open: true when the window is to stay
  // and show the page (blank the first time, kept after that).
  bool Show();
  // Graphics mode again, or no window: the page is dropped.
  void Hide() { page_.reset(); }
  // The page shown, or nullptr.
  const TextScreen* Page() const { return page_.get(); }

  // The console's output, onto the page while there is one: true when the
  // page changed and is to be shown again.
  bool Write(std::string_view bytes);
  void Colours(std::uint8_t fg, std::uint8_t bg);
  bool Clear();

 private:
  const bool wanted_;
  std::unique_ptr<TextScreen> page_;
};
