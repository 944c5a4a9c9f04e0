/*
 * Runs a test against a headless backend: starting replaces the backend and resets the shared game
 * globals, then the backend's idle callback hands over queued inputs one at a time. The mouse
 * driver's call log serves twice, pacing mouse inputs by its status reads and answering queries
 * about calls since a mark. Inputs must be queued after starting, because starting empties the
 * queue.
 */
#include "support/screen_fixture.h"

#include <algorithm>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"
#include "support/headless_run.h"

UserInput Typed(std::string keys) { return UserInput{std::move(keys), std::nullopt}; }

UserInput Buttons(std::uint16_t buttons, int x, int y) { return UserInput{"", MouseSample{buttons, x, y}}; }

namespace {
// Nobody answers faster than this; the program polls in the meantime.
constexpr std::uint64_t ReactionUs = 50'000;

// Counts over the whole log, not from the mark, so moving the mark cannot disturb input pacing.
std::size_t StatusReads() {
  const auto& log = MouseDriverCallLog();
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), 3));
}
}  // namespace

void ScreenTest::Start(HeadlessBackend::Options options) {
  Stop();
  backend_ = std::make_unique<HeadlessBackend>(options);
  AttachHeadless(*backend_);
  pending_.clear();
  backend_->OnIdle = [this](HeadlessBackend& backend) { OnIdle(backend); };

  StartAsProgramDoes(false);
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
  // Marked last, so driver calls made during start-up stay out of later queries.
  MarkDriverLog();
}

void ScreenTest::ActWhenWaited(std::vector<UserInput> inputs, bool atOnce) {
  // With `atOnce`, the first input still waits until the backend clock reaches 50,000 us.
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
  // The first input after a screen change skips this delay; one given at 200,000 us holds the next
  // until 250,000.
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
  // Detaching comes first, while the backend still exists.
  DetachHeadless();
  backend_.reset();
}

void ScreenTest::MarkDriverLog() { mark_ = MouseDriverCallLog().size(); }

std::vector<std::uint16_t> ScreenTest::DriverCallsSinceMark() const {
  const auto& log = MouseDriverCallLog();
  // With a mark of 5 and 8 entries logged, this copies the last 3.
  return {log.begin() + static_cast<std::ptrdiff_t>(mark_), log.end()};
}

std::vector<std::uint16_t> ScreenTest::DriverRequestsSinceMark() const {
  std::vector<std::uint16_t> requests;
  for (std::uint16_t call : DriverCallsSinceMark()) {
    if (call != 3) requests.push_back(call);
  }
  return requests;
}
