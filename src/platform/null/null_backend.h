// The smallest complete backend: no display, no sound, no input, and a
// virtual clock. Time passes while the program waits, as it would on a
// screen; once a set amount of program time has passed the backend asks the
// program to close, as a user closing the window would, so every run ends by
// itself with the program's own orderly end. The console's text goes to a
// file (standard output by default).
//
// Written to be copied: each call says what a real backend does there.
// backend.h has the whole contract.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/backend.h"
#include "platform/graphics/surface.h"

class NullBackend : public Backend {
 public:
  // A run asks to close once program time reaches `runUs`.
  explicit NullBackend(std::FILE* console = stdout, std::uint64_t runUs = 1'000'000);

  // --- display ---------------------------------------------------------------
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PresentFrame(const Frame& frame, const PixelRect& changed) override;

  // --- time and waiting --------------------------------------------------------
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  void Pump() override;
  void Idle() override;
  void SetProgramTime(std::uint64_t us) override;

  // --- mouse, speaker, console ---------------------------------------------------
  void SetPointerVisible(bool visible) override;
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;

 private:
  void CloseWhenDue();

  std::FILE* console_;
  std::uint64_t runUs_;
  std::uint64_t nowUs_ = 0;  // the virtual clock
};
