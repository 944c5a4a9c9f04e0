// Gamepads on every kind of screen: each control of the one mapping
// (platform/pad_mapping.h) pressed on a board turn, a yes/no question, a
// "Press a key" prompt and the quit question, and what the game did with it;
// then a held direction's repeats to the microsecond on the virtual clock,
// the stick's dead zone, and releases across pads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "input/human_turn.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "platform/pad_mapping.h"
#include "platform/services.h"
#include "screen/game_screen.h"
#include "screen/messages.h"
#include "support/headless_run.h"
#include "support/pad_facts.h"
#include "support/scenario.h"

namespace {

constexpr char kQuitQuestion[] = "Do you really want to quit (Y/N)?";

enum class Kind { Board, YesNo, PressAKey, Quit };

// One control, worked the way a player does: a button pressed and let go,
// or the stick pushed and let back.
struct Control {
  const char* name;
  std::optional<PadButton> button;
  int x = 0, y = 0;  // the stick, when no button
};

const Control kSouth{"South", PadButton::South};
const Control kEast{"East", PadButton::East};
const Control kStart{"Start", PadButton::Start};
const Control kDpadUp{"DpadUp", PadButton::Up};
const Control kDpadDown{"DpadDown", PadButton::Down};
const Control kDpadLeft{"DpadLeft", PadButton::Left};
const Control kDpadRight{"DpadRight", PadButton::Right};
const Control kStickUp{"StickUp", std::nullopt, 0, -30000};
const Control kStickLeft{"StickLeft", std::nullopt, -30000, 2000};
const Control kStickInDeadZone{"StickInDeadZone", std::nullopt, 12000, -15000};

struct ScreenCase {
  Kind kind;
  Control control;
  // Board: "placed C,R", "highlight C,R" or "asks to quit"; a question:
  // "yes", "no" or "waits"; a prompt: "ends", "asks to quit" or "waits".
  std::string outcome;
};

std::string CaseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  static const char* const kinds[] = {"Board", "YesNo", "PressAKey", "Quit"};
  return std::string(kinds[static_cast<int>(info.param.kind)]) + info.param.control.name;
}

class PadOnScreens : public ::testing::TestWithParam<ScreenCase> {
 protected:
  PadOnScreens() { scenario::PrepareTextReading(); }
};

// The control is worked once the screen waits, held for 50 ms; a screen
// still waiting a good while after it has taken its keys is closed from
// outside.
TEST_P(PadOnScreens, TheControlDoesWhatItsKeyDoes) {
  const ScreenCase& c = GetParam();
  HeadlessBackend io;
  int quiet = 0;
  bool worked = false;
  io.OnIdle = [&](HeadlessBackend& b) {
    if (b.BufferedKeyCodes() != 0 || ++quiet < 3) return;
    quiet = 0;
    const std::uint64_t ms = b.NowUs() / 1000;
    if (worked) {
      if (b.PendingSteps() == 0) b.CloseAt(ms + 500);
      return;
    }
    worked = true;
    if (c.control.button) {
      b.PadAt(ms, 1, *c.control.button, true);
      b.PadAt(ms + 50, 1, *c.control.button, false);
    } else {
      b.StickAt(ms, 1, c.control.x, c.control.y);
      b.StickAt(ms + 50, 1, 0, 0);
    }
  };

  std::string outcome = "waits";
  RunScreens(io, {}, [&] {
    QuitRequested = false;
    switch (c.kind) {
      case Kind::Board:
        FlashMove = false;
        BattleNumber = 1;
        HumanScore = ComputerScore = 0;
        GameBoard.InitBoard();
        FirstMove = false;
        HumanCanMove = true;
        CursorCol = 2;
        CursorRow = 2;
        DrawGameScreen();
        HumanTurn();
        break;
      case Kind::YesNo:
        outcome = AskYesNo("Do you want to play again (Y/N)?", LIGHTGREEN, CYAN) ? "yes" : "no";
        break;
      case Kind::PressAKey:
        WaitForKey("Press a key to continue.");
        outcome = QuitRequested ? "quits" : "ends";
        break;
      case Kind::Quit: outcome = AskQuit() ? "yes" : "no"; break;
    }
  });
  if (c.kind == Kind::Board) {
    outcome = scenario::Text("highlight ", CursorCol, ",", CursorRow);
    if (GameBoard.Cells[CursorCol][CursorRow].Owner == Human)
      outcome = scenario::Text("placed ", CursorCol, ",", CursorRow);
  }
  if ((c.kind == Kind::Board || c.kind == Kind::PressAKey) &&
      scenario::QuestionText(CurrentFrame()) == kQuitQuestion)
    outcome = "asks to quit";
  EXPECT_EQ(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PadOnScreens,
    ::testing::Values(
        ScreenCase{Kind::Board, kSouth, "placed 2,2"}, ScreenCase{Kind::Board, kEast, "highlight 2,2"},
        ScreenCase{Kind::Board, kStart, "asks to quit"}, ScreenCase{Kind::Board, kDpadUp, "highlight 2,1"},
        ScreenCase{Kind::Board, kDpadDown, "highlight 2,3"},
        ScreenCase{Kind::Board, kDpadLeft, "highlight 1,2"},
        ScreenCase{Kind::Board, kDpadRight, "highlight 3,2"},
        ScreenCase{Kind::Board, kStickUp, "highlight 2,1"},
        ScreenCase{Kind::Board, kStickLeft, "highlight 1,2"},
        ScreenCase{Kind::Board, kStickInDeadZone, "highlight 2,2"}, ScreenCase{Kind::YesNo, kSouth, "yes"},
        ScreenCase{Kind::YesNo, kEast, "no"}, ScreenCase{Kind::YesNo, kStart, "waits"},
        ScreenCase{Kind::YesNo, kDpadUp, "waits"}, ScreenCase{Kind::YesNo, kStickLeft, "waits"},
        ScreenCase{Kind::Quit, kSouth, "yes"}, ScreenCase{Kind::Quit, kEast, "no"},
        ScreenCase{Kind::Quit, kStart, "waits"}, ScreenCase{Kind::PressAKey, kSouth, "ends"},
        ScreenCase{Kind::PressAKey, kEast, "ends"}, ScreenCase{Kind::PressAKey, kStart, "asks to quit"},
        ScreenCase{Kind::PressAKey, kDpadDown, "ends"},
        ScreenCase{Kind::PressAKey, kStickInDeadZone, "waits"}),
    CaseName);

// --- repeats, on the virtual clock ----------------------------------------------------

// Reads key codes until `untilUs`, with the program time each came at.
std::vector<std::pair<std::uint64_t, std::string>> KeysUntil(HeadlessBackend& io, std::uint64_t untilUs) {
  std::vector<std::pair<std::uint64_t, std::string>> keys;
  RunOnHeadless(io, [&] {
    while (io.NowUs() < untilUs) {
      if (!KeyWaiting()) continue;
      std::string codes(1, static_cast<char>(ReadKeyCode()));
      if (codes[0] == '\0') codes += static_cast<char>(ReadKeyCode());
      keys.emplace_back(io.NowUs(), codes);
    }
  });
  return keys;
}

const std::string kRight("\0M", 2);
const std::string kUp("\0H", 2);

TEST(PadRepeat, AHeldDirectionRepeatsAtTheKeyboardsDelayAndRate) {
  HeadlessBackend io;
  io.PadAt(100, 1, PadButton::Right, true);
  io.PadAt(1000, 1, PadButton::Right, false);
  const auto keys = KeysUntil(io, 3000000);
  const std::vector<std::pair<std::uint64_t, std::string>> want = {{100000, kRight}, {600000, kRight},
                                                                   {691743, kRight}, {783486, kRight},
                                                                   {875229, kRight}, {966972, kRight}};
  EXPECT_EQ(keys, want);
}

TEST(PadRepeat, TheStickRepeatsLikeTheDpadAndTheLastDirectionDownRepeats) {
  HeadlessBackend io;
  io.StickAt(0, 1, 0, -20000);
  io.StickAt(550, 1, 0, -32768);               // still up: no new press
  io.PadAt(700, 2, PadButton::Right, true);    // another pad, another direction
  io.PadAt(1250, 2, PadButton::Right, false);  // its release ends the repeats
  io.StickAt(1400, 1, 100, 100);
  const auto keys = KeysUntil(io, 2500000);
  const std::vector<std::pair<std::uint64_t, std::string>> want = {
      {0, kUp}, {500000, kUp}, {591743, kUp}, {683486, kUp}, {700000, kRight}, {1200000, kRight}};
  EXPECT_EQ(keys, want);
}

TEST(PadRepeat, AProgramBusyPastSeveralRepeatsGetsOneNotAPile) {
  HeadlessBackend io;
  io.PadAt(0, 1, PadButton::Down, true);
  io.PadAt(2050, 1, PadButton::Down, false);
  std::vector<std::uint64_t> at;
  RunOnHeadless(io, [&] {
    while (!KeyWaiting()) {
    }
    ReadKeyCode();
    ReadKeyCode();
    WaitMs(2000);  // many repeats' worth
    while (KeyWaiting()) {
      ReadKeyCode();
      at.push_back(io.NowUs());
    }
  });
  EXPECT_EQ(at, (std::vector<std::uint64_t>{2000000, 2000000})) << "one arrow key: two codes";
}

// --- the dead zone ----------------------------------------------------------------------

struct StickCase {
  int x, y;
  PadDirection direction;
};

class PadStickDirection : public ::testing::TestWithParam<StickCase> {};

TEST_P(PadStickDirection, TheFartherAxisWinsOutsideTheDeadZone) {
  EXPECT_EQ(StickDirection(GetParam().x, GetParam().y), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, PadStickDirection,
    ::testing::Values(StickCase{0, 0, PadDirection::None}, StickCase{16384, 0, PadDirection::None},
                      StickCase{-16384, 16384, PadDirection::None}, StickCase{16385, 0, PadDirection::Right},
                      StickCase{-16385, 0, PadDirection::Left}, StickCase{0, -16385, PadDirection::Up},
                      StickCase{0, 32767, PadDirection::Down}, StickCase{-32768, -32768, PadDirection::Left},
                      StickCase{20000, -25000, PadDirection::Up},
                      StickCase{30000, 29999, PadDirection::Right}));

// --- what the journal is told: the pads as one, each change once --------------------------

TEST(PadFacts, AControlHeldOnAnyPadIsHeldAndAPadGoneLetsGoOfItsOwn) {
  HeadlessBackend io;
  pad_test::PadFactsHeard heard;
  io.PadAt(0, 1, PadButton::South, true);
  io.PadAt(10, 2, PadButton::South, true);   // held already: nothing new
  io.PadAt(20, 1, PadButton::South, false);  // pad 2 holds it still
  io.StickAt(30, 2, 30000, 0);
  io.StickAt(40, 2, 15000, 0);  // back in the dead zone
  io.StickAt(50, 1, 0, 10000);  // within it: nothing
  io.PadAt(60, 1, PadButton::Start, true);
  io.PadAt(70, 1, PadButton::Start, true);  // a repeated report: nothing
  io.StickAt(80, 2, 0, 30000);
  io.PadRemovedAt(90, 2);  // its South and its stick let go
  io.PadRemovedAt(95, 7);  // a pad never seen: nothing
  std::string keys;
  RunOnHeadless(io, [&] {
    CurrentBackend().ListenToInput(&heard);
    while (io.NowUs() < 200000)
      if (KeyWaiting()) keys += static_cast<char>(ReadKeyCode());
    CurrentBackend().ListenToInput(nullptr);
  });
  const std::vector<std::string> want = {"down 0",  "stick 4", "stick 0", "down 2",
                                         "stick 2", "up 0",    "stick 0"};
  EXPECT_EQ(heard.facts, want);
  EXPECT_EQ(keys, std::string("\rY") + std::string("\0M", 2) + "\x1b" + std::string("\0P", 2));
}

}  // namespace
