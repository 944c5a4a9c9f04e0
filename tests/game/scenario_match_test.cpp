// Whole matches on the headless backend, from the sound question to the exit
// code, with a simulated player; the computer's every move is checked against
// an independent model of the rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "game/state.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// What every finished match must show, whoever played it how.
void ExpectConsistentMatch(const Scenario& s, std::size_t firstBattle, std::size_t battles) {
  unsigned human = 0, computer = 0;
  for (std::size_t i = firstBattle; i < firstBattle + battles; ++i) {
    const BattleRecord& b = s.battles[i];
    SCOPED_TRACE(Text("battle ", b.battle));
    EXPECT_EQ(b.battle, static_cast<int>(i - firstBattle + 1));
    EXPECT_EQ(b.heading, Text("Battle #", b.battle));
    // The score columns were drawn with the scores before this battle.
    EXPECT_EQ(b.humanBoxes, static_cast<int>(human) + 1);
    EXPECT_EQ(b.computerBoxes, static_cast<int>(computer) + 1);
    if (b.humanPieces > b.computerPieces) {
      EXPECT_EQ(b.result, "You won this battle!");
      human += static_cast<unsigned>(b.humanPieces - b.computerPieces);
    } else if (b.computerPieces > b.humanPieces) {
      EXPECT_EQ(b.result, "I won this battle!");
      computer += static_cast<unsigned>(b.computerPieces - b.humanPieces);
    } else {
      EXPECT_EQ(b.result, "We tied this battle!");
    }
    EXPECT_EQ(b.humanScore, human);
    EXPECT_EQ(b.computerScore, computer);
    EXPECT_LT(human, 7u);
    EXPECT_LT(computer, 7u);
  }
}

void ExpectFinalScreen(const FinalScreenRecord& f) {
  EXPECT_EQ(f.heading, "Game Over!");
  EXPECT_FALSE(f.anyHighlight);
  EXPECT_EQ(f.cursorCol, 0);
  EXPECT_EQ(f.cursorRow, 0);
  EXPECT_TRUE((f.humanScore == 7) != (f.computerScore == 7)) << f.humanScore << ":" << f.computerScore;
  EXPECT_EQ(f.result, f.humanScore == 7 ? "You win!" : "I win!");
  EXPECT_EQ(f.humanBoxes, static_cast<int>(f.humanScore) + 1);
  EXPECT_EQ(f.computerBoxes, static_cast<int>(f.computerScore) + 1);
}

TEST(ScenarioMatch, EasyMatchByKeyboardRunsFromTheSoundQuestionToExitCodeZero) {
  Scenario s;
  s.Player = StandardPlayer({.sound = false, .humanFirst = true});
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());

  const std::vector<Screen> seq = s.Sequence();
  ASSERT_GE(seq.size(), 6u);
  EXPECT_THAT(
      std::vector<Screen>(seq.begin(), seq.begin() + 4),
      ElementsAre(Screen::SoundQuestion, Screen::Instructions, Screen::FirstMoveQuestion, Screen::HumanTurn));
  EXPECT_THAT(std::vector<Screen>(seq.end() - 2, seq.end()),
              ElementsAre(Screen::GameOverPrompt, Screen::PlayAgainQuestion));
  EXPECT_THAT(seq, Not(Contains(Screen::QuitQuestion)));

  EXPECT_FALSE(s.computerMoves.empty());
  ASSERT_EQ(s.finals.size(), 1u);
  ExpectConsistentMatch(s, 0, s.battles.size());
  ExpectFinalScreen(s.finals[0]);
  EXPECT_EQ(s.finals[0].battle, static_cast<int>(s.battles.size()) + 1);
  // The human opens every battle: the computer never makes a first move.
  for (const ComputerMoveRecord& m : s.computerMoves) EXPECT_FALSE(m.firstMove);

  const std::string& console = s.Io().ConsoleOutput();
  EXPECT_EQ(CountOf(console, FarewellLine), 1);
  EXPECT_FALSE(s.Io().DisplayOpen());
}

TEST(ScenarioMatch, TheEasyMatchIsTheSameOnEveryRunWhateverTheSeed) {
  auto play = [](std::vector<Square>& moves, std::vector<BattleRecord>& battles, std::uint64_t& endMs) {
    Scenario s;
    s.Player = StandardPlayer({.humanFirst = false});
    ASSERT_EQ(s.Run({"easy"}), 0);
    ASSERT_THAT(s.faults, IsEmpty());
    for (const auto& m : s.computerMoves) moves.push_back(m.square);
    battles = s.battles;
    endMs = s.NowMs();
  };
  std::vector<Square> a, b;
  std::vector<BattleRecord> ba, bb;
  std::uint64_t ea = 0, eb = 0;
  play(a, ba, ea);
  play(b, bb, eb);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  ASSERT_EQ(ba.size(), bb.size());
  for (std::size_t i = 0; i < ba.size(); ++i) {
    EXPECT_EQ(ba[i].humanScore, bb[i].humanScore);
    EXPECT_EQ(ba[i].computerScore, bb[i].computerScore);
  }
  EXPECT_EQ(ea, eb) << "same waits, same virtual end time";
}

TEST(ScenarioMatch, DefaultLevelByMouseComputerOpensEveryBattleWithBestSquaresNeverTheCentre) {
  Scenario s;
  s.Player = StandardPlayer({.humanFirst = false, .mouse = true});
  ASSERT_EQ(s.Run(), 0);
  EXPECT_THAT(s.faults, IsEmpty()) << "every computer move is among the model's best";
  EXPECT_FALSE(EasyLevel);

  int openings = 0;
  for (const ComputerMoveRecord& m : s.computerMoves) {
    if (!m.firstMove) continue;
    ++openings;
    EXPECT_FALSE(m.square == (Square{3, 3}));
    // On the empty board the eight interior squares other than the centre tie.
    EXPECT_EQ(m.best.size(), 8u);
  }
  ASSERT_EQ(s.finals.size(), 1u);
  EXPECT_EQ(openings, s.finals[0].battle);
  ExpectConsistentMatch(s, 0, s.battles.size());
  ExpectFinalScreen(s.finals[0]);
}

TEST(ScenarioMatch, TheTieBreakRuleIsDrawnAtRandomForEveryBattle) {
  // The computer opens every battle; on the empty board at the default level
  // the first, middle and last of its eight best squares are these.
  const Square opening[3] = {{2, 2}, {2, 3}, {4, 4}};
  std::set<int> rulesSeen;
  int openings = 0;
  // Missing one of the three rules in 45 fair draws: about 1 in 25 million.
  // A match opens one to three battles, as the draws fall: play as many
  // matches as it takes to see 45 openings (the cap only stops a runaway).
  for (int run = 0; run < 300 && openings < 45; ++run) {
    Scenario s;
    s.Player = StandardPlayer({.humanFirst = false});
    s.WaitWatcher = [&](Scenario& sc, std::uint32_t ms) {
      if (ms != 100 || !FlashMove || !FirstMove) return;
      ++openings;
      rulesSeen.insert(TieBreak);
      EXPECT_EQ(sc.computerMoves.back().square, opening[TieBreak]);
    };
    ASSERT_EQ(s.Run(), 0);
    ASSERT_THAT(s.faults, IsEmpty());
  }
  EXPECT_GE(openings, 45);
  EXPECT_EQ(rulesSeen.size(), 3u);
}

TEST(ScenarioMatch, KeyboardOnlyWithoutAMouseDriver) {
  HeadlessBackend::Options noMouse;
  noMouse.mouse = false;
  Scenario s(noMouse);
  s.Player = StandardPlayer({});
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  EXPECT_FALSE(MousePresent);
  ASSERT_EQ(s.finals.size(), 1u);
  ExpectFinalScreen(s.finals[0]);
}

TEST(ScenarioMatch, PlayAgainWithYesStartsAFreshMatch) {
  Scenario s;
  s.Player = StandardPlayer({.humanFirst = true, .playAgain = 1});
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());

  const std::vector<Screen> seq = s.Sequence();
  std::vector<std::size_t> again;
  for (std::size_t i = 0; i < seq.size(); ++i)
    if (seq[i] == Screen::PlayAgainQuestion) again.push_back(i);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(seq.at(again[0] + 1), Screen::FirstMoveQuestion) << "the new match asks who goes first";
  EXPECT_EQ(again[1], seq.size() - 1);

  ASSERT_EQ(s.finals.size(), 2u);
  ExpectFinalScreen(s.finals[0]);
  ExpectFinalScreen(s.finals[1]);
  // The same deterministic match twice: scores from 0 to 0 and battle 1
  // again, with the same battles as the first time.
  const std::size_t perMatch = static_cast<std::size_t>(s.finals[0].battle - 1);
  ASSERT_EQ(s.battles.size(), 2 * perMatch);
  ExpectConsistentMatch(s, 0, perMatch);
  ExpectConsistentMatch(s, perMatch, perMatch);
  EXPECT_EQ(s.finals[1].battle, s.finals[0].battle);
}

}  // namespace
