// The board told to the backend as facts (for a page's grid for screen
// readers), over whole matches. The scenario harness checks the facts
// handed over last at every waiting moment, every computer move and every
// message: each square as the game's board holds it, open or blocked by the
// rules' model, and the highlight where the frame shows it, none outside a
// human turn (Scenario::CheckBoardFacts). Here: matches of every kind, one
// whose player moves the highlight a key at a time, and the facts handed
// over only when they change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/state.h"
#include "platform/key_codes.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::IsEmpty;

struct BoardMatch {
  const char* name;
  Answers answers;
  bool easy;
  bool mouseDriver;
};

const BoardMatch kMatches[] = {
    {"KeysHumanFirst", {.humanFirst = true}, true, true},
    {"KeysComputerFirst", {.humanFirst = false}, true, true},
    {"MouseHumanFirst", {.humanFirst = true, .mouse = true}, false, true},
    {"MouseComputerFirstTwice", {.humanFirst = false, .playAgain = 1, .mouse = true}, false, true},
    {"NoMouseDriver", {.humanFirst = true}, true, false},
};

class BoardFactsMatch : public ::testing::TestWithParam<BoardMatch> {};

// Every handed-over fact differs from the one before: the backend hears of
// the board only when something changed.
void ExpectEachAChange(Scenario& s) {
  const auto& boards = s.Io().Boards();
  for (std::size_t i = 1; i < boards.size(); ++i)
    EXPECT_FALSE(boards[i].facts == boards[i - 1].facts) << "told twice the same, at " << i;
}

TEST_P(BoardFactsMatch, TheBoardToldEqualsTheGamesAfterEveryMove) {
  const BoardMatch& m = GetParam();
  HeadlessBackend::Options options;
  options.mouse = m.mouseDriver;
  Scenario s(options);
  s.Player = StandardPlayer(m.answers);
  ASSERT_EQ(s.Run(m.easy ? std::vector<std::string>{"EASY"} : std::vector<std::string>{}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_FALSE(s.finals.empty());

  // Checked at every computer move and every human turn at least.
  const auto turns = std::count(s.decisions.begin(), s.decisions.end(), Screen::HumanTurn);
  EXPECT_GT(turns, 0);
  EXPECT_GE(s.highlightChecks, turns + static_cast<long>(s.computerMoves.size()));
  EXPECT_GE(s.boardChecks, s.highlightChecks);
  ExpectEachAChange(s);
  // A piece placed is a change told: at least one telling for each.
  int pieces = 0;
  for (const BattleRecord& b : s.battles) pieces += b.humanPieces + b.computerPieces;
  EXPECT_GE(static_cast<int>(s.Io().Boards().size()), pieces);
}

INSTANTIATE_TEST_SUITE_P(Matches, BoardFactsMatch, ::testing::ValuesIn(kMatches),
                         [](const ::testing::TestParamInfo<BoardMatch>& p) {
                           return std::string(p.param.name);
                         });

// One key at a time: the harness checks the highlight after every move of
// it. On each battle's first move the player tries the centre first (a
// refusal, inside the turn), and once in the match asks to quit and answers
// no.
TEST(BoardFactsStepwise, TheHighlightToldFollowsEveryKey) {
  Scenario s;
  const PlayerFn standard = StandardPlayer({.humanFirst = true, .quit = false});
  int arrows = 0;
  int refusals = 0;
  bool askedToQuit = false;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen != Screen::HumanTurn) return standard(sc, screen);
    if (!askedToQuit && BattleNumber == 1 && CountPieces(Human) == 2) {
      askedToQuit = true;
      sc.Type("\x1b");
      return;
    }
    Square target =
        FirstMove && CountPieces(Human) == 0 && refusals < BattleNumber ? Square{3, 3} : VariedSquare(sc);
    std::string key;
    if (CursorCol != target.Col) {
      key = {'\0', static_cast<char>(CursorCol < target.Col ? KeyRight : KeyLeft)};
    } else if (CursorRow != target.Row) {
      key = {'\0', static_cast<char>(CursorRow < target.Row ? KeyDown : KeyUp)};
    } else {
      if (target == Square{3, 3} && FirstMove) ++refusals;
      key = "\r";
    }
    if (key.size() == 2) ++arrows;
    sc.Type(key);
  };
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ASSERT_EQ(s.finals.size(), 1u);
  EXPECT_TRUE(askedToQuit);
  EXPECT_GE(refusals, 2);
  int refusalMessages = 0;
  for (const Message& m : s.messages)
    refusalMessages += m.text == "You are not allowed to move there." ? 1 : 0;
  EXPECT_EQ(refusalMessages, refusals);
  EXPECT_GT(arrows, 10);
  // Every arrow is followed by a waiting moment in the turn, where the
  // highlight told is checked against the frame.
  EXPECT_GE(s.highlightChecks, arrows + refusals);
  ExpectEachAChange(s);
}

}  // namespace
