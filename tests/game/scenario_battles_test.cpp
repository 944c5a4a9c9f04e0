// Particular battles, found by searching the model of the easy computer for a
// line of play that leads to them, then played on the whole program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/state.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kPass[] = "I have to pass on this turn.";
constexpr char kNoMoves[] = "You have no more legal moves.";

int CountIn(const std::vector<Message>& messages, const std::string& text, int battle) {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const Message& m) {
    return m.text == text && m.battle == battle;
  }));
}

// Plays `first` as battle 1 (at the easy level), then the rest of the match.
struct Planned {
  explicit Planned(const BattleTrace& first, bool humanFirst, bool sound = false) {
    s.Player = StandardPlayer({.sound = sound, .humanFirst = humanFirst}, PlannedSquares({first.humanMoves}));
    exitCode = s.Run({"EASY"});
  }
  Scenario s;
  int exitCode;
};

std::vector<Square> MovesIn(const Scenario& s, int battle) {
  std::vector<Square> out;
  for (const ComputerMoveRecord& m : s.computerMoves)
    if (m.battle == battle) out.push_back(m.square);
  return out;
}

TEST(ScenarioBattles, ATiedBattleScoresNothingAndTheNextBattleFollows) {
  const auto tie =
      FindEasyBattle(true, [](const BattleTrace& t) { return t.humanPieces == t.computerPieces; });
  ASSERT_TRUE(tie.has_value());
  Planned p(*tie, true);
  ASSERT_EQ(p.exitCode, 0);
  EXPECT_THAT(p.s.faults, IsEmpty());
  EXPECT_EQ(MovesIn(p.s, 1), tie->computerMoves) << "the program's easy computer follows the model";

  ASSERT_GE(p.s.battles.size(), 1u);
  const BattleRecord& b = p.s.battles[0];
  EXPECT_EQ(b.result, "We tied this battle!");
  EXPECT_EQ(b.humanScore, 0u);
  EXPECT_EQ(b.computerScore, 0u);
  EXPECT_EQ(b.humanPieces, tie->humanPieces);
  // The next battle is number 2 (the harness checks every heading against
  // BattleNumber) and starts from 0 to 0 again.
  ASSERT_TRUE(p.s.battles.size() >= 2 || p.s.finals.at(0).battle == 2);
  if (p.s.battles.size() >= 2) {
    EXPECT_EQ(p.s.battles[1].battle, 2);
    EXPECT_EQ(p.s.battles[1].humanBoxes, 1);
    EXPECT_EQ(p.s.battles[1].computerBoxes, 1);
  }
}

class DecidingBattle : public ::testing::TestWithParam<bool> {};

TEST_P(DecidingBattle, PastSevenEndsTheMatchAtOnceAndShowsSeven) {
  const bool humanWins = GetParam();
  // From 0 to 0, a battle won by 8 pieces or more.
  const auto landslide = FindEasyBattle(humanWins, [&](const BattleTrace& t) {
    return (humanWins ? t.humanPieces - t.computerPieces : t.computerPieces - t.humanPieces) >= 8;
  });
  ASSERT_TRUE(landslide.has_value());
  Planned p(*landslide, humanWins, /*sound=*/true);
  ASSERT_EQ(p.exitCode, 0);
  EXPECT_THAT(p.s.faults, IsEmpty());

  EXPECT_THAT(p.s.battles, IsEmpty()) << "no next-battle prompt after the deciding battle";
  EXPECT_THAT(p.s.Sequence(), Not(Contains(Screen::NextBattlePrompt)));
  ASSERT_EQ(p.s.finals.size(), 1u);
  const FinalScreenRecord& f = p.s.finals[0];
  EXPECT_EQ(f.battle, 1);
  EXPECT_EQ(f.result, humanWins ? "You win!" : "I win!");
  EXPECT_EQ(humanWins ? f.humanScore : f.computerScore, 7u) << "limited to 7";
  EXPECT_EQ(humanWins ? f.computerScore : f.humanScore, 0u);
  EXPECT_EQ(humanWins ? f.humanBoxes : f.computerBoxes, 8) << "levels 0 to 7, no more";
  // No arpeggio for the deciding battle: its lowest note never sounds.
  for (const auto& t : p.s.Io().Tones()) EXPECT_NE(t.hz, 87);
}

INSTANTIATE_TEST_SUITE_P(Winner, DecidingBattle, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "Human" : "Computer"); });

TEST(ScenarioBattles, TheComputerPassesWithAMessageOnEveryTurnWithoutASquare) {
  const auto passing = FindEasyBattle(true, [](const BattleTrace& t) { return t.computerPasses >= 2; });
  ASSERT_TRUE(passing.has_value());
  Planned p(*passing, true);
  ASSERT_EQ(p.exitCode, 0);
  EXPECT_THAT(p.s.faults, IsEmpty()) << "each pass happened with no legal square left";
  EXPECT_EQ(CountIn(p.s.messages, kPass, 1), passing->computerPasses);
  EXPECT_EQ(MovesIn(p.s, 1), passing->computerMoves);
}

TEST(ScenarioBattles, TheHumanIsToldOnceThatNoMoveIsLeftAndTheComputerPlaysOn) {
  const auto blocked =
      FindEasyBattle(false, [](const BattleTrace& t) { return t.computerMovesAfterHumanBlocked >= 2; });
  ASSERT_TRUE(blocked.has_value());
  Planned p(*blocked, false);
  ASSERT_EQ(p.exitCode, 0);
  EXPECT_THAT(p.s.faults, IsEmpty());
  EXPECT_EQ(CountIn(p.s.messages, kNoMoves, 1), 1);
  EXPECT_EQ(MovesIn(p.s, 1), blocked->computerMoves);
}

}  // namespace

namespace {

TEST(ScenarioBattles, WhenTheComputerTakesTheLastSquareTheHumanIsStillToldNoMoveIsLeft) {
  // The human could move until the computer's last piece: the human's turn
  // after it is the battle's last turn and shows the message.
  const auto lastMove = FindEasyBattle(false, [](const BattleTrace& t) {
    return t.humanBlockedTurns == 1 && t.computerMovesAfterHumanBlocked == 0 && t.computerPasses == 0;
  });
  ASSERT_TRUE(lastMove.has_value());
  Planned p(*lastMove, false);
  ASSERT_EQ(p.exitCode, 0);
  EXPECT_THAT(p.s.faults, IsEmpty());
  ASSERT_EQ(CountIn(p.s.messages, kNoMoves, 1), 1);
  const auto shown =
      std::find_if(p.s.messages.begin(), p.s.messages.end(), [](const Message& m) { return m.battle == 1; });
  std::uint64_t lastComputerMove = 0;
  for (const ComputerMoveRecord& m : p.s.computerMoves)
    if (m.battle == 1) lastComputerMove = m.atMs;
  EXPECT_GT(shown->atMs, lastComputerMove);
}

}  // namespace
