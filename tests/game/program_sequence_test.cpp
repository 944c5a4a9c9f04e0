// The program from start to exit: the level argument, quitting at the
// different prompts, closing the window at any screen, and no display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/opponent.h"
#include "game/state.h"
#include "platform/mouse_driver.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The standard player, except that the first time `where` comes up it
// presses Esc and answers the quit question with `confirm`.
PlayerFn EscAt(Screen where, bool confirm) {
  // Esc is the only key this player adds. The quit question it brings up arrives as a later call
  // with another screen, and `normal` answers that with `confirm`.
  PlayerFn normal = StandardPlayer({.quit = confirm});
  bool done = false;
  // Captured by value, since the player runs long after EscAt has returned and references to its
  // locals would dangle. `mutable` lets `done` keep its new value from one call to the next.
  return [=](Scenario& s, Screen screen) mutable {
    // Without `done`, answering no would lead to another Esc each time `where` came up again, and
    // the match might never finish.
    if (screen == where && !done) {
      done = true;
      s.Type("\x1b");
      return;
    }
    normal(s, screen);
  };
}

// --- quitting ----------------------------------------------------------------------

TEST(ProgramQuit, EscAndYesInTheHumansTurnGoesStraightToTheFarewellPage) {
  Scenario s;
  s.Player = EscAt(Screen::HumanTurn, true);
  s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  // The human's turn comes up once, directly before the quit question, so Esc is pressed before
  // any piece can be placed.
  EXPECT_THAT(s.Sequence(), ElementsAre(Screen::SoundQuestion, Screen::Instructions,
                                        Screen::FirstMoveQuestion, Screen::HumanTurn, Screen::QuitQuestion));
  EXPECT_EQ(std::count(s.decisions.begin(), s.decisions.end(), Screen::QuitQuestion), 1)
      << "nothing waits for input after the quit";
  EXPECT_EQ(CountPieces(Human), 0) << "no move was made";
  EXPECT_THAT(s.battles, IsEmpty());
  EXPECT_THAT(s.finals, IsEmpty());
  ExpectOrderlyEnd(s);
}

TEST(ProgramQuit, EscAndYesAtTheNextBattlePromptEndsTheMatchAtOnce) {
  Scenario s;
  s.Player = EscAt(Screen::NextBattlePrompt, true);
  s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  const std::vector<Screen> seq = s.Sequence();
  // With fewer than two entries, `size() - 2` would wrap round to a huge unsigned index, so the
  // test has to stop here.
  ASSERT_GE(seq.size(), 2u);
  EXPECT_EQ(seq[seq.size() - 2], Screen::NextBattlePrompt);
  EXPECT_EQ(seq.back(), Screen::QuitQuestion);
  EXPECT_EQ(std::count(s.decisions.begin(), s.decisions.end(), Screen::QuitQuestion), 1);
  // Battle 1 was over when its prompt came up, so it is on record even though the match is not
  // finished.
  EXPECT_EQ(s.battles.size(), 1u);
  EXPECT_THAT(s.finals, IsEmpty()) << "no game-over screen";
  ExpectOrderlyEnd(s);
}

TEST(ProgramQuit, EscAndNoAtTheNextBattlePromptGoesOnWithTheNextBattle) {
  Scenario s;
  s.Player = EscAt(Screen::NextBattlePrompt, false);
  s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  const std::vector<Screen> seq = s.Sequence();
  const auto quit = std::find(seq.begin(), seq.end(), Screen::QuitQuestion);
  // Both assertions must come before the dereference below: the first makes `quit + 1` valid, the
  // second makes it point at a real entry.
  ASSERT_NE(quit, seq.end());
  ASSERT_NE(quit + 1, seq.end());
  // After the no, the prompt is not shown a second time; the next screen is already a turn in the
  // new battle.
  EXPECT_EQ(*(quit + 1), Screen::HumanTurn);
  ASSERT_EQ(s.finals.size(), 1u);
  // The match cannot have ended in battle 1, because Esc was pressed at the prompt that follows a
  // battle which did not decide it.
  EXPECT_GE(s.finals[0].battle, 2);
  EXPECT_EQ(seq.back(), Screen::PlayAgainQuestion);
  ExpectOrderlyEnd(s);
}

TEST(ProgramQuit, EscAndYesAtTheGameOverPromptSkipsThePlayAgainQuestion) {
  Scenario s;
  s.Player = EscAt(Screen::GameOverPrompt, true);
  s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  EXPECT_EQ(s.Sequence().back(), Screen::QuitQuestion);
  EXPECT_THAT(s.Sequence(), Not(Contains(Screen::PlayAgainQuestion)));
  // The game-over screen was reached before Esc, so unlike the earlier quits this one leaves a
  // final record.
  EXPECT_EQ(s.finals.size(), 1u);
  ExpectOrderlyEnd(s);
}

TEST(ProgramQuit, NoToPlayAgainEndsWithTheFarewellPage) {
  Scenario s;
  s.Player = StandardPlayer({});
  s.Run({"EASY"});
  EXPECT_EQ(s.Sequence().back(), Screen::PlayAgainQuestion);
  ExpectOrderlyEnd(s);
}

// --- closing the window at any screen ---------------------------------------------

class CloseAtScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(CloseAtScreen, WritesTheFarewellPageOnceAndExitsWithZero) {
  const Screen where = GetParam();
  Scenario s;
  PlayerFn normal = StandardPlayer({.humanFirst = true});
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == where) {
      // Closes at the current virtual time and types nothing, so the program's wait for input can
      // end only through the closing itself.
      sc.Io().CloseAt(sc.NowMs());
      return;
    }
    normal(sc, screen);
  };
  // The quit question never comes up in ordinary play, so this case needs its own player, which
  // presses Esc in the human's turn to bring it up and closes the window there.
  if (where == Screen::QuitQuestion)
    s.Player = [&](Scenario& sc, Screen screen) {
      if (screen == Screen::HumanTurn)
        sc.Type("\x1b");
      else if (screen == Screen::QuitQuestion)
        sc.Io().CloseAt(sc.NowMs());
      else
        normal(sc, screen);
    };
  s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_FALSE(s.decisions.empty());
  // The screen that was closed is also the last one to ask for input: no further question follows.
  EXPECT_EQ(s.decisions.back(), where);
  ExpectOrderlyEnd(s);
}

INSTANTIATE_TEST_SUITE_P(Screens, CloseAtScreen,
                         ::testing::Values(Screen::SoundQuestion, Screen::Instructions,
                                           Screen::FirstMoveQuestion, Screen::HumanTurn, Screen::QuitQuestion,
                                           Screen::NextBattlePrompt, Screen::GameOverPrompt,
                                           Screen::PlayAgainQuestion),
                         [](const auto& p) { return std::string(ScreenName(p.param)); });

struct WaitCase {
  const char* name;
  std::uint32_t ms;   // close during the first wait of this length
  bool onGameScreen;  // ... that happens on the black game screen
};

class CloseDuringWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CloseDuringWait, EndsTheSameWay) {
  Scenario s;
  // The first Enter falls on the centre square on the battle's first move:
  // refused, so a message comes up.
  PlayerFn normal = StandardPlayer({.humanFirst = true});
  // Only the first turn gets the bare Enter. Later turns go to `normal`, so the match can carry on
  // if the wait being looked for has not come yet.
  bool firstTurn = true;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::HumanTurn && firstTurn) {
      firstTurn = false;
      sc.Type("\r");
      return;
    }
    normal(sc, screen);
  };
  bool sent = false;
  s.WaitWatcher = [&](Scenario& sc, std::uint32_t ms) {
    // A black frame counts only once a question has been asked, which rules out anything shown
    // before the sound question.
    const bool gameScreen = CurrentFrame().Background == 0 && !sc.decisions.empty();
    // The length must match exactly. `sent` limits the closing to the first matching wait, as the
    // same length can come up many times in a match.
    if (ms == GetParam().ms && (!GetParam().onGameScreen || gameScreen) && !sent) {
      sent = true;
      // Halfway through the wait, for example 50 ms into a flash of 100 ms, so the closing falls
      // inside the wait and not on its edge.
      sc.Io().CloseAt(sc.NowMs() + ms / 2);
    }
  };
  s.Run({"EASY"});
  // Guards against an empty pass: if no wait had the expected length, the window would never be
  // closed and the case would prove nothing.
  EXPECT_TRUE(sent);
  EXPECT_THAT(s.finals, IsEmpty());
  ExpectOrderlyEnd(s);
}

// AnswerPause and ComputersPause are both 500 ms long. The first takes whichever such wait comes
// first, while the second has to skip those that are not on the game screen.
INSTANTIATE_TEST_SUITE_P(Waits, CloseDuringWait,
                         ::testing::Values(WaitCase{"EasyBanner", 750, false},
                                           WaitCase{"TitleHold", 3000, false},
                                           WaitCase{"AnswerPause", 500, false},
                                           WaitCase{"ComputersPause", 500, true},
                                           WaitCase{"Message", 1500, true}, WaitCase{"Flash", 100, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- no display --------------------------------------------------------------------------

TEST(ProgramStart, WithoutGraphicsHardwareTheErrorLineAndExitCodeOne) {
  HeadlessBackend::Options none;
  none.adapter = Adapter::None;
  Scenario s(none);
  s.Player = StandardPlayer({});
  EXPECT_EQ(s.Run({"EASY"}), 1);
  // The whole console output is compared, so the bell and this one line must be all that is
  // written.
  EXPECT_EQ(s.Io().ConsoleOutput(), "\aError: Graphics hardware not detected\n");
  EXPECT_THAT(s.decisions, IsEmpty()) << "no question is asked";
  EXPECT_THAT(s.Io().Waits(), IsEmpty()) << "not even the banner";
}

}  // namespace
