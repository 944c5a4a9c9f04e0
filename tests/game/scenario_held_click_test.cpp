// A button that answers a question is still down when the human's turn
// goes on: the click that ends the next-battle prompt (the human opening the
// next battle), and the right button that answers no to the quit question
// asked in the turn. Neither places a piece; the next choice does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<Square> HumanSquares() {
  std::vector<Square> out;
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col)
      if (GameBoard.Cells[col][row].Owner == Human) out.push_back({col, row});
  return out;
}

TEST(ScenarioHeldClick, TheClickEndingTheNextBattlePromptPlacesNothingTheNextClickDoes) {
  // A tied first battle at the easy level, so that a second one follows.
  const auto tie =
      FindEasyBattle(true, [](const BattleTrace& t) { return t.humanPieces == t.computerPieces; });
  ASSERT_TRUE(tie.has_value());
  Scenario s;
  PlayerFn standard = StandardPlayer({.humanFirst = true, .quit = true}, PlannedSquares({tie->humanMoves}));
  int prompts = 0;
  int turnsInBattle2 = 0;
  std::vector<Square> atFirstTurn, atSecondTurn;
  std::uint64_t promptClickMs = 0;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::NextBattlePrompt && prompts++ == 0) {
      // Over a square that the next battle's first move may take; the
      // harness lets the button go only once the program waits again, in
      // the human's turn.
      promptClickMs = sc.NowMs();
      sc.ClickSquare({1, 1});
      return;
    }
    if (screen == Screen::HumanTurn && BattleNumber == 2) {
      if (++turnsInBattle2 == 1) {
        atFirstTurn = HumanSquares();
        sc.ClickSquare({2, 2});
      } else {
        atSecondTurn = HumanSquares();
        sc.Type("\x1b");  // and yes to the quit question
      }
      return;
    }
    standard(sc, screen);
  };
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_GT(promptClickMs, 0u) << "battle 1 did not end with the prompt";
  ASSERT_FALSE(s.battles.empty());
  EXPECT_EQ(s.battles[0].result, "We tied this battle!");
  ASSERT_EQ(turnsInBattle2, 2);
  EXPECT_THAT(atFirstTurn, IsEmpty()) << "the prompt's click placed a piece";
  EXPECT_THAT(atSecondTurn, ElementsAre(Square{2, 2}));
  for (const Message& m : s.messages) {
    if (m.battle == 2) ADD_FAILURE() << "a message in battle 2: " << m.text;
  }
  ExpectOrderlyEnd(s);
}

TEST(ScenarioHeldClick, TheButtonThatAnswersNoToQuitInATurnChoosesNothingTheNextChoiceDoes) {
  Scenario s;
  PlayerFn standard = StandardPlayer({.humanFirst = true, .quit = true}, PlannedSquares({{{2, 2}}}));
  enum class Step { Esc, Answer, Held, Chosen, Done } step = Step::Esc;
  int heldX = 0, heldY = 0;
  std::vector<Square> whileHeld, afterChoice;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::HumanTurn && step == Step::Esc) {
      // The highlight on an allowed square, then Esc.
      sc.ChooseByKeys({4, 4}, false);
      sc.Type("\x1b");
      step = Step::Answer;
      return;
    }
    if (screen == Screen::QuitQuestion && step == Step::Answer) {
      // No, by the right button over that square, held on into the turn.
      SquareCentre({4, 4}, heldX, heldY);
      sc.ClickAt(heldX, heldY, 2);
      step = Step::Held;
      return;
    }
    if (screen == Screen::HumanTurn && step == Step::Held) {
      // The turn waits with the button still down: it chose nothing.
      whileHeld = HumanSquares();
      sc.Io().MouseAt(sc.NowMs(), 0, heldX, heldY);
      sc.ChooseByKeys({2, 2});
      step = Step::Chosen;
      return;
    }
    if (screen == Screen::HumanTurn && step == Step::Chosen) {
      afterChoice = HumanSquares();
      sc.Type("\x1b");  // and yes to the quit question
      step = Step::Done;
      return;
    }
    standard(sc, screen);
  };
  // The harness lets a button go at the program's next wait (the answer's
  // pause): the person keeps it down.
  s.WaitWatcher = [&](Scenario& sc, std::uint32_t) {
    if (step == Step::Held) sc.Io().MouseAt(sc.NowMs(), 2, heldX, heldY);
  };
  ASSERT_EQ(s.Run(), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_EQ(step, Step::Done) << "the turn did not come back with the button held";
  EXPECT_THAT(whileHeld, IsEmpty()) << "the button that answered no placed a piece";
  EXPECT_THAT(afterChoice, ElementsAre(Square{2, 2}));
  for (const Message& m : s.messages) ADD_FAILURE() << "a message: " << m.text;
  ExpectOrderlyEnd(s);
}

}  // namespace
