// A click that ends the next-battle prompt, with the human opening the next
// battle: the button is still down when the human's turn begins, and that
// must not place a piece; the next click does.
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

}  // namespace
