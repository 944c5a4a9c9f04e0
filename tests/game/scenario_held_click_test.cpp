// A button still down from a click that answered something: the click that
// ends the next-battle prompt, with the human opening the next battle, and
// the right button that answers no to the quit question, whether Esc brought
// it in the human's turn or at a prompt. Such a button must not choose a
// square or answer the next question; the next click does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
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

// Esc, then the right button held over a square to answer no: it is still
// down when the question's half-second pause after the answer ends, and is
// let go only once the program waits for input again.
struct HeldAnswerCase {
  const char* name;
  Screen escFrom;   // where Esc brings the quit question (the first time it comes)
  Square heldOver;  // the pointer's square while the button is down
  Screen after;     // what waits for input next
};

class ScenarioHeldAnswer : public ::testing::TestWithParam<HeldAnswerCase> {};

TEST_P(ScenarioHeldAnswer, TheRightButtonThatAnsweredNoIsNoChoiceAndNoAnswer) {
  const HeldAnswerCase& c = GetParam();
  constexpr Square kNextClick{2, 2};
  // A tied first battle at the easy level, so that a second one follows.
  const auto tie =
      FindEasyBattle(true, [](const BattleTrace& t) { return t.humanPieces == t.computerPieces; });
  ASSERT_TRUE(tie.has_value());
  Scenario s;
  PlayerFn standard = StandardPlayer({.humanFirst = true, .quit = true}, PlannedSquares({tie->humanMoves}));
  enum class Stage { Playing, Escaped, Answered, Looked, Placed } stage = Stage::Playing;
  bool heldThroughPause = false;
  Screen after = Screen::Unknown;
  int battleAfter = 0;
  std::vector<Square> piecesAfter{{0, 0}}, piecesPlaced;
  std::vector<std::string> messagesAfter;
  std::size_t messagesAtAnswer = 0;
  s.Player = [&](Scenario& sc, Screen screen) {
    switch (stage) {
      case Stage::Playing:
        if (screen != c.escFrom) break;
        sc.Type("\x1b");
        stage = Stage::Escaped;
        return;
      case Stage::Escaped:
        if (screen != Screen::QuitQuestion) break;
        messagesAtAnswer = sc.messages.size();
        sc.ClickSquare(c.heldOver, 2);
        stage = Stage::Answered;
        return;
      case Stage::Answered:
        stage = Stage::Looked;
        after = screen;
        battleAfter = BattleNumber;
        piecesAfter = HumanSquares();
        for (std::size_t i = messagesAtAnswer; i < sc.messages.size(); ++i)
          messagesAfter.push_back(sc.messages[i].text);
        if (screen != Screen::HumanTurn) break;
        sc.ClickSquare(kNextClick);
        return;
      case Stage::Looked:
        if (screen != Screen::HumanTurn) break;
        stage = Stage::Placed;
        piecesPlaced = HumanSquares();
        sc.Type("\x1b");  // and yes to the quit question
        return;
      case Stage::Placed: break;
    }
    standard(sc, screen);
  };
  s.WaitWatcher = [&](Scenario& sc, std::uint32_t ms) {
    // The harness has just let the button go, at the start of the answer's
    // pause; pressed again at once, it stays down through the pause.
    if (stage == Stage::Answered && ms == 500 && !heldThroughPause) {
      heldThroughPause = true;
      sc.ClickSquare(c.heldOver, 2);
    }
  };
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_NE(stage, Stage::Playing) << "no " << c.escFrom << " came";
  ASSERT_NE(stage, Stage::Escaped) << "Esc brought no quit question";
  EXPECT_TRUE(heldThroughPause) << "no pause after the answer";
  EXPECT_EQ(after, c.after);
  EXPECT_THAT(messagesAfter, IsEmpty()) << "the held button was refused as a choice";
  if (c.after == Screen::HumanTurn) {
    EXPECT_THAT(piecesAfter, IsEmpty()) << "the held button placed a piece";
    EXPECT_EQ(battleAfter, c.escFrom == Screen::HumanTurn ? 1 : 2);
    EXPECT_THAT(piecesPlaced, ElementsAre(kNextClick)) << "the next click placed no piece";
  }
  if (c.after == Screen::PlayAgainQuestion) {
    // The held button did not answer the question: it waited, and was
    // answered no by key, the run's last decision.
    ASSERT_FALSE(s.Sequence().empty());
    EXPECT_EQ(s.Sequence().back(), Screen::PlayAgainQuestion);
  }
  ExpectOrderlyEnd(s);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ScenarioHeldAnswer,
    ::testing::Values(
        // The centre, refused on the battle's first move.
        HeldAnswerCase{"EscInTheTurn", Screen::HumanTurn, {3, 3}, Screen::HumanTurn},
        HeldAnswerCase{"EscAtTheNextBattlePrompt", Screen::NextBattlePrompt, {1, 1}, Screen::HumanTurn},
        HeldAnswerCase{"EscAtTheGameOverPrompt", Screen::GameOverPrompt, {1, 1}, Screen::PlayAgainQuestion}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
