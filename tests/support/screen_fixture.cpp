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

UserInput Typed(std::string keys) { return UserInput{std::move(keys), std::nullopt}; }

UserInput Buttons(std::uint16_t buttons, int x, int y) {
  return UserInput{"", MouseSample{buttons, x, y}};
}

namespace {
// Nobody answers faster than this; the program polls in the meantime.
constexpr std::uint64_t ReactionUs = 50'000;

std::size_t StatusReads() {
  const auto& log = MouseDriverCallLog();
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), 3));
}
}  // namespace

void ScreenTest::Start(HeadlessBackend::Options options) {
  Stop();
  backend_ = std::make_unique<HeadlessBackend>(options);
  // A run that ends at once puts every piece of platform state back to its
  // start (key buffer, pointer, graphics library, driver); the test then
  // drives the platform directly.
  RunProgram(*backend_, 0, nullptr, [] {});
  InstallBackend(backend_.get());
  pending_.clear();
  backend_->OnIdle = [this](HeadlessBackend& backend) { OnIdle(backend); };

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

void ScreenTest::ActWhenWaited(std::vector<UserInput> inputs, bool atOnce) {
  lastInputUs_ = 0;
  pending_.assign(inputs.begin(), inputs.end());
  waitForChange_ = !atOnce;
  generationAtStart_ = CurrentFrame().Generation;
  lastWasMouse_ = false;
}

void ScreenTest::OnIdle(HeadlessBackend& backend) {
  if (pending_.empty()) return;
  if (waitForChange_ && CurrentFrame().Generation == generationAtStart_) return;
  if (backend.BufferedKeyCodes() != 0) return;
  if (lastWasMouse_ && StatusReads() == statusReadsAtLastInput_) return;
  if (!waitForChange_ && backend.NowUs() < lastInputUs_ + ReactionUs) return;
  waitForChange_ = false;
  const UserInput input = pending_.front();
  pending_.pop_front();
  if (!input.Keys.empty()) backend.Keys(input.Keys);
  if (input.Mouse) backend.Mouse(input.Mouse->Buttons, input.Mouse->X, input.Mouse->Y);
  lastWasMouse_ = input.Mouse.has_value();
  lastInputUs_ = backend.NowUs();
  statusReadsAtLastInput_ = StatusReads();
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
