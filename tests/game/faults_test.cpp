// The program ended from outside (window closed, Ctrl+C, SIGTERM) at moments
// the screen tests do not reach: in the middle of every kind of sound, before
// the first screen, without a mouse, with requests piling up. Each time the
// end must be the orderly one: the farewell page once, exit code 0, the mouse
// driver reset by the exit routine, and the speaker silent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "game/state.h"
#include "input/mouse.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "support/headless_run.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::IsEmpty;

// --- ended in the middle of a sound --------------------------------------------------

struct SoundCase {
  const char* name;
  // True at the start of the wait that belongs to the sound to cut short;
  // `hz` is the pitch the speaker is sounding then.
  std::function<bool(Scenario&, std::uint32_t ms, std::uint16_t hz)> during;
  friend void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }
};

class CloseDuringSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(CloseDuringSound, SilencesTheSpeakerAndEndsInOrder) {
  Scenario s;
  // Sound on, the human's squares chosen by keys (Enter clicks).
  s.Player = StandardPlayer({.sound = true, .humanFirst = true});
  bool sent = false;
  std::uint16_t cutHz = 0;
  s.WaitWatcher = [&](Scenario& sc, std::uint32_t ms) {
    const std::uint16_t hz = SpeakerNow(sc);
    if (sent || hz == 0 || !GetParam().during(sc, ms, hz)) return;
    sent = true;
    cutHz = hz;
    sc.Io().CloseAt(sc.NowMs());
  };
  s.Run();
  ASSERT_TRUE(sent) << "the sound never came";
  SCOPED_TRACE(::testing::Message() << "cut short at " << cutHz << " Hz");
  EXPECT_THAT(s.faults, IsEmpty());
  ExpectOrderlyEnd(s);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, CloseDuringSound,
    ::testing::Values(
        // The title tune opens with 330 Hz, before any question of a match.
        SoundCase{"TitleTune",
                  [](Scenario& s, std::uint32_t ms, std::uint16_t hz) {
                    return hz == 330 && ms == 525 && s.battles.empty() && s.computerMoves.empty();
                  }},
        SoundCase{"AnswerBeep",
                  [](Scenario& s, std::uint32_t ms, std::uint16_t hz) {
                    return hz == 350 && ms == 10 && !s.decisions.empty() &&
                           s.decisions.back() == Screen::FirstMoveQuestion;
                  }},
        SoundCase{"KeyClick",
                  [](Scenario&, std::uint32_t ms, std::uint16_t hz) { return hz == 524 && ms == 7; }},
        SoundCase{"MoveBeep",
                  [](Scenario& s, std::uint32_t ms, std::uint16_t hz) {
                    return hz == 350 && ms == 10 && !s.computerMoves.empty() &&
                           s.decisions.back() == Screen::HumanTurn;
                  }},
        SoundCase{"BattleArpeggio", [](Scenario&, std::uint32_t, std::uint16_t hz) { return hz == 175; }},
        // 494 Hz sounds only in the game-over tune.
        SoundCase{"GameOverTune", [](Scenario&, std::uint32_t, std::uint16_t hz) { return hz == 494; }}),
    [](const auto& p) { return std::string(p.param.name); });

// --- ended at other moments --------------------------------------------------------------

TEST(CloseRequest, BeforeTheFirstScreenEndsBeforeAnyQuestion) {
  Scenario s;
  s.Player = StandardPlayer({});
  s.Io().Close();  // pending when the program first looks
  s.Run();
  EXPECT_THAT(s.decisions, IsEmpty()) << "no question waited for an answer";
  ExpectOrderlyEnd(s);
}

TEST(CloseRequest, WithoutAMouseEndsInOrderToo) {
  HeadlessBackend::Options noMouse;
  noMouse.mouse = false;
  Scenario s(noMouse);
  PlayerFn normal = StandardPlayer({});
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::HumanTurn) {
      sc.Io().Close();
      return;
    }
    normal(sc, screen);
  };
  s.Run();
  ASSERT_FALSE(s.decisions.empty());
  EXPECT_EQ(s.decisions.back(), Screen::HumanTurn);
  ExpectOrderlyEnd(s, /*mouse=*/false);
}

TEST(CloseRequest, ManyRequestsInARowWriteTheFarewellPageOnce) {
  Scenario s;
  PlayerFn normal = StandardPlayer({});
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::HumanTurn) {
      // Closing the window, then Ctrl+C, then SIGTERM, all before the
      // program has finished its farewell.
      for (int i = 0; i < 3; ++i) sc.Io().CloseAt(sc.NowMs() + static_cast<std::uint64_t>(i));
      sc.Type("\x1b");  // and the quit question on top
      return;
    }
    normal(sc, screen);
  };
  s.Run();
  EXPECT_THAT(s.faults, IsEmpty());
  ExpectOrderlyEnd(s);
}

TEST(CloseRequest, AConfirmedQuitFollowedByACloseEndsOnce) {
  Scenario s;
  PlayerFn normal = StandardPlayer({.quit = true});
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::HumanTurn) {
      sc.Type("\x1b");
      return;
    }
    if (screen == Screen::QuitQuestion) {
      sc.Type("y");
      sc.Io().CloseAt(sc.NowMs() + 100);  // arrives during the answer's pause
      return;
    }
    normal(sc, screen);
  };
  s.Run();
  EXPECT_THAT(s.faults, IsEmpty());
  ExpectOrderlyEnd(s);
}

}  // namespace

// --- a long session -----------------------------------------------------------------------

// A program polls the mouse status many times a second for as long as it
// runs; with the driver's call log off, as it is unless a test turns it on,
// nothing grows, and the driver still answers.
TEST(LongSession, WithTheDriverLogOffPollingKeepsNoRecord) {
  HeadlessBackend io;
  io.Mouse(1, 100, 200);
  const int code = RunOnHeadless(io, [] {
    MouseReset();
    for (int i = 0; i < 10000; ++i) {
      std::int16_t buttons = 0, y = 0, x = 0;
      Mouse.MouseStatus(buttons, y, x);
      if (i == 9999 && (buttons != 1 || x != 100 || y != 200)) ExitProgram(2);
    }
  });
  const std::size_t kept = MouseDriverCallLog().size();
  EXPECT_EQ(code, 0) << "the driver still reports the mouse";
  EXPECT_EQ(kept, 0u);
}
