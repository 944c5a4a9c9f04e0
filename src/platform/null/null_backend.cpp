#include "platform/null/null_backend.h"

namespace {
// How long Idle lets pass: a real backend's short sleep while nothing happens.
constexpr std::uint64_t IdleUs = 10'000;
}  // namespace

NullBackend::NullBackend(std::FILE* console, std::uint64_t runUs) : console_(console), runUs_(runUs) {
  // A real backend opens its devices here, or when first asked. It reports
  // now whether there is a mouse; there is none here.
  ReportNoMouse();
}

// --- display -------------------------------------------------------------------

// A real backend asks its display whether 640x480 fits (Adapter::Ega when
// not, Adapter::None with no display at all). Graphics start here as on a
// screen, so that the program runs as it does anywhere.
Adapter NullBackend::DetectAdapter() { return Adapter::Vga; }

// A real backend opens its window (or canvas) here and shows the frame from
// now on; false if it cannot.
bool NullBackend::OpenDisplay() { return true; }

// A real backend goes back to text mode: the console's text is shown again.
void NullBackend::CloseDisplay() {}

// A real backend copies `changed` out of `frame` (converted to its pixels by
// ConvertFrame or the frame scaler) and shows it now, or when due.
void NullBackend::PresentFrame(const Frame& /*frame*/, const PixelRect& /*changed*/) {}

// --- time and waiting ------------------------------------------------------------

// A real backend answers from a ProgramClock (program_clock.h) on its
// system's monotonic clock.
std::uint64_t NullBackend::NowUs() { return nowUs_; }

// A real backend sleeps for `ms`, taking events and showing frames as they
// fall due, and returns early on a close request (ProgramClock's BeginWait
// and EndWait time it). Here the virtual clock jumps.
void NullBackend::Wait(std::uint32_t ms) {
  nowUs_ += std::uint64_t{ms} * 1000;
  CloseWhenDue();
}

// A real backend takes its pending events here and reports each as a fact:
// ReportKeyCodes, ReportPointer, ReportButtonDown/Up, ReportCloseRequest.
void NullBackend::Pump() { CloseWhenDue(); }

// A real backend sleeps until input comes (ProgramClock's WaitForInput) or
// a short while passes. No input ever comes here: the clock moves on, and
// the run's end comes instead.
void NullBackend::Idle() {
  nowUs_ += IdleUs;
  CloseWhenDue();
}

// A real backend reports a close when the user closes its window (or the
// page, or sends SIGTERM); the program then takes its orderly end.
void NullBackend::CloseWhenDue() {
  if (nowUs_ >= runUs_) ReportCloseRequest();
}

// A journal being played says where program time is; a real backend moves
// its ProgramClock there.
void NullBackend::SetProgramTime(std::uint64_t us) { nowUs_ = us; }

// --- mouse, speaker, console -------------------------------------------------------

// A real backend shows or hides its pointer over the picture.
void NullBackend::SetPointerVisible(bool /*visible*/) {}

// A real backend sounds `hz` (0: silence) from program time `atUs`, through a
// ToneRenderer (tone_renderer.h) that places each change at its sample.
void NullBackend::SetTone(std::uint16_t /*hz*/, std::uint64_t /*atUs*/) {}

// A real backend writes the text to its terminal, or to its text screen
// (text_screen.h) when it has none.
void NullBackend::ConsoleText(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), console_);
  std::fflush(console_);
}

// A real backend writes in these colours from here on (a terminal's escape
// codes, say); plain text has none.
void NullBackend::ConsoleColours(std::uint8_t /*fg*/, std::uint8_t /*bg*/) {}

// A real backend clears its terminal or text screen.
void NullBackend::ConsoleClearScreen() {}
