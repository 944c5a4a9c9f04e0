#include "support/screen_fixture.h"

#include <algorithm>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "platform/surface.h"
#include "screen/graphics_startup.h"

Ink FindInk(int colour, int left, int top, int right, int bottom) {
  const Frame& frame = CurrentFrame();
  Ink ink;
  for (int y = std::max(top, 0); y <= std::min(bottom, ScreenHeight - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, ScreenWidth - 1); ++x) {
      if (frame.Pixels[y][x] != colour) continue;
      if (ink.Count == 0) {
        ink.Left = ink.Right = x;
        ink.Top = ink.Bottom = y;
      }
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
      ++ink.Count;
    }
  }
  return ink;
}

int PixelAt(int x, int y) { return CurrentFrame().Pixels[y][x]; }

std::vector<std::uint8_t> CopyPixels() {
  const Frame& frame = CurrentFrame();
  const auto* first = &frame.Pixels[0][0];
  return {first, first + ScreenWidth * ScreenHeight};
}

void ScreenTest::Start(HeadlessBackend::Options options) {
  Stop();
  backend_ = std::make_unique<HeadlessBackend>(options);
  ResetGraphicsLibrary();
  ResetMouseDriver();
  ExitHook = nullptr;
  InstallBackend(backend_.get());

  MouseReset();
  StartGraphics();
  MousePresent = Mouse.MouseInstalled();
  SoundOn = false;
  FlashMove = false;
  QuitRequested = false;
  CursorCol = 0;
  CursorRow = 0;
  BattleNumber = 1;
  HumanScore = 0;
  ComputerScore = 0;
  for (std::int16_t col = 0; col < 7; ++col) {
    for (std::int16_t row = 0; row < 7; ++row) {
      GameBoard.Cells[col][row] = Cell{Nobody, col, row};
    }
  }
  MarkDriverLog();
}

void ScreenTest::Stop() {
  if (!backend_) return;
  ExitHook = nullptr;
  InstallBackend(nullptr);
  backend_.reset();
}

void ScreenTest::MarkDriverLog() { mark_ = MouseDriverCallLog().size(); }

std::vector<std::uint16_t> ScreenTest::DriverCallsSinceMark() const {
  const auto& log = MouseDriverCallLog();
  return {log.begin() + static_cast<std::ptrdiff_t>(mark_), log.end()};
}

std::vector<std::uint16_t> ScreenTest::DriverRequestsSinceMark() const {
  std::vector<std::uint16_t> requests;
  for (std::uint16_t call : DriverCallsSinceMark()) {
    if (call != 3) requests.push_back(call);
  }
  return requests;
}
