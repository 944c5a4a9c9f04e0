// The computer's evaluation and its choice of move.
#include "game/opponent.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "game/board.h"
#include "support/board_positions.h"
#include "support/scenario_oracle.h"

namespace {

// These tests check the computer's play from the bottom up: the value of a single square, the sum
// over the board, the tie-break pick, the candidate list and the finished move. The Opponent
// fixture gives each test an empty GameBoard, the default weights, PickFirst and FirstMove off.
// All of this is global state, so a test sets the level, rule and FirstMove it needs before it
// asks for a move. The small positions have values worked out by hand, while the random games at
// the end compare each computer move with the independent model of the rules in the scenario
// namespace.
const Diagram kEmpty = {".....", ".....", ".....", ".....", "....."};

// Each test starts from an empty GameBoard at the default level and leaves the
// run-wide settings as it found them.
class Opponent : public ::testing::Test {
 protected:
  // The settings are saved before anything is changed; saving them later would make TearDown hand
  // this fixture's own values to the next test.
  void SetUp() override {
    // The values are matched to the fields of Saved by position, so this list and the struct must
    // keep the same order.
    saved_ = {HumanCellWeight, ComputerCellWeight, EasyLevel, TieBreak, FirstMove};
    SetDefaultLevel();
    TieBreak = PickFirst;
    FirstMove = false;
    GameBoard.InitBoard();
  }
  // GoogleTest runs this even after a failed ASSERT in the test body, so a test may return early
  // without leaking its level or rule. GameBoard itself is not put back; SetUp clears it instead.
  void TearDown() override {
    HumanCellWeight = saved_.HumanWeight;
    ComputerCellWeight = saved_.ComputerWeight;
    EasyLevel = saved_.Easy;
    TieBreak = saved_.Rule;
    FirstMove = saved_.First;
  }

  // The three globals belong together: the weights decide what a square is worth, and EasyLevel
  // decides whether the tie-break rule counts. Changing only some of them gives a mixture of the
  // two levels.
  static void SetDefaultLevel() {
    HumanCellWeight = -1;
    ComputerCellWeight = 2;
    EasyLevel = false;
  }
  static void SetEasyLevel() {
    HumanCellWeight = -2;
    ComputerCellWeight = 1;
    EasyLevel = true;
  }

  // Calls ChooseComputerMove and checks that GameBoard came back cell for cell.
  static std::optional<Square> Choose() {
    Board before;
    CopyBoard(before, GameBoard);
    const std::optional<Square> move = ChooseComputerMove();
    // This is an EXPECT because ASSERT macros return without a value and so can't be used in a
    // function that returns the move.
    EXPECT_TRUE(SameCells(before, GameBoard)) << "GameBoard changed:\n" << Describe(GameBoard);
    return move;
  }

  // Copies just the first Count entries, in list order, so that a comparison checks the order as
  // well as the squares.
  static std::vector<Square> Candidates(const CandidateList& list) {
    return {list.Squares, list.Squares + list.Count};
  }

 private:
  struct Saved {
    std::int16_t HumanWeight;
    std::int16_t ComputerWeight;
    bool Easy;
    TieBreakRule Rule;
    bool First;
  } saved_{};
};

// --- CellValue and EvaluateBoard ---------------------------------------------

struct ValueCase {
  const char* Name;
  Diagram Position;
  // Column and row count from 1, as in the diagrams, whose first string is row 1 and whose first
  // character is column 1.
  int Col;
  int Row;
  int DefaultValue;
  int EasyValue;
};

// GoogleTest finds this by argument type and prints the case's name in a failure in place of its
// raw contents.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.Name; }

class CellValueTable : public Opponent, public ::testing::WithParamInterface<ValueCase> {};

// The position is set once and valued twice, so the second result also shows that a change of
// weights needs no new board.
TEST_P(CellValueTable, AtBothLevels) {
  const ValueCase& c = GetParam();
  SetPosition(c.Position);
  EXPECT_EQ(GameBoard.Cells[c.Col][c.Row].CellValue(), c.DefaultValue);
  SetEasyLevel();
  EXPECT_EQ(GameBoard.Cells[c.Col][c.Row].CellValue(), c.EasyValue);
}

// An empty square touching one colour has that colour's weight, one touching neither has 1, and
// one touching both has 0. TouchingBothColours shows that the weights are not added: at the
// default level -1 + 2 would give 1. Diagonal neighbours do not count, and a taken square is worth
// 0 whatever surrounds it.
const ValueCase kValueCases[] = {
    {"OccupiedByHuman", {".....", ".....", "..H..", ".....", "....."}, 3, 3, 0, 0},
    {"OccupiedByComputerAmongOwn", {".....", "..C..", ".CCC.", ".....", "....."}, 3, 3, 0, 0},
    {"TouchingBothColours", {".....", "..H..", "...C.", ".....", "....."}, 3, 3, 0, 0},
    {"TouchingHumanOnly", {".....", ".....", "..H..", "..H..", "....."}, 3, 2, -1, -2},
    {"CornerTouchingHumanOnly", {".H...", ".....", ".....", ".....", "....."}, 1, 1, -1, -2},
    {"TouchingComputerOnly", {".....", ".....", ".....", ".....", "...CC"}, 5, 4, 2, 1},
    {"DiagonalPiecesOnly", {".....", ".H.C.", ".....", ".C.H.", "....."}, 3, 3, 1, 1},
    {"NothingAround", kEmpty, 2, 4, 1, 1},
};

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Squares, CellValueTable, ::testing::ValuesIn(kValueCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// The weights used here belong to neither level, so fixed values for the two levels could not
// pass.
TEST_F(Opponent, CellValueReadsTheWeightsWhenAsked) {
  SetPosition({"H....", ".....", ".....", ".....", "....C"});
  HumanCellWeight = -7;
  ComputerCellWeight = 5;
  EXPECT_EQ(GameBoard.Cells[2][1].CellValue(), -7);
  EXPECT_EQ(GameBoard.Cells[4][5].CellValue(), 5);
}

TEST_F(Opponent, CellValueOfASnapshotCellLooksAtGameBoardNeighbours) {
  Board snapshot;
  snapshot.InitBoard();
  snapshot.Cells[2][2].SetOwner(Human);  // beside (2, 3) in the snapshot only
  GameBoard.Cells[2][4].SetOwner(Computer);
  // On GameBoard the cell (2, 3) touches only the computer's piece at (2, 4), which gives 2.
  // Neighbours read from the snapshot would give -1, for the human piece at (2, 2).
  EXPECT_EQ(snapshot.Cells[2][3].CellValue(), 2);
  // On GameBoard this square is empty with nothing beside it and would be worth 1; the 0 comes
  // from the snapshot cell's owner.
  EXPECT_EQ(snapshot.Cells[2][2].CellValue(), 0);  // its own owner counts
}

struct EvaluateCase {
  const char* Name;
  Diagram Position;
  int DefaultValue;
  int EasyValue;
};

void PrintTo(const EvaluateCase& c, std::ostream* os) { *os << c.Name; }

class EvaluateBoardTable : public Opponent, public ::testing::WithParamInterface<EvaluateCase> {};

TEST_P(EvaluateBoardTable, SumsTheEmptySquares) {
  SetPosition(GetParam().Position);
  EXPECT_EQ(GameBoard.EvaluateBoard(), GetParam().DefaultValue);
  SetEasyLevel();
  EXPECT_EQ(GameBoard.EvaluateBoard(), GetParam().EasyValue);
}

// Each value is the sum over the empty squares. HumanCorner is 22 - 2 = 20 at the default level
// and 22 - 4 = 18 at the easy one; ComputerCentre is 20 + 4 * 2 = 28 and 20 + 4 * 1 = 24. The two
// one-colour boards have 15 empty squares each, hence 15 times the weight.
const EvaluateCase kEvaluateCases[] = {
    {"Empty", kEmpty, 25, 25},
    // (1, 2) and (2, 1) human-only, 22 free squares.
    {"HumanCorner", {"H....", ".....", ".....", ".....", "....."}, 20, 18},
    // Four computer-only squares around the centre, 20 free.
    {"ComputerCentre", {".....", ".....", "..C..", ".....", "....."}, 28, 24},
    // Rows 2 and 4 touch both colours, row 1 and 5 are taken: nothing left.
    {"Blocked", {"HHHHH", ".....", "CCCCC", ".....", "HHHHH"}, 0, 0},
    {"Full", {"HCHCH", "CHCHC", "HCHCH", "CHCHC", "HCHCH"}, 0, 0},
    // Every empty square touches only the human.
    {"AllHumanOnly", {".....", "HHHHH", ".....", "HHHHH", "....."}, -15, -30},
    // Every empty square touches only the computer.
    {"AllComputerOnly", {".....", "CCCCC", ".....", "CCCCC", "....."}, 30, 15},
};

INSTANTIATE_TEST_SUITE_P(Positions, EvaluateBoardTable, ::testing::ValuesIn(kEvaluateCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// --- the pick table ------------------------------------------------------------

struct PickCase {
  // The number of tied candidates, then the pick expected from each rule. Picks count from 1, not
  // from 0.
  std::uint16_t Count;
  std::uint16_t First;
  std::uint16_t Middle;
  std::uint16_t Last;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << "n=" << c.Count; }

class PickTable : public Opponent, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTable, ByRuleAndAlwaysFirstAtTheEasyLevel) {
  const PickCase& c = GetParam();
  TieBreak = PickFirst;
  EXPECT_EQ(PickCandidate(c.Count), c.First);
  TieBreak = PickMiddle;
  EXPECT_EQ(PickCandidate(c.Count), c.Middle);
  TieBreak = PickLast;
  EXPECT_EQ(PickCandidate(c.Count), c.Last);
  SetEasyLevel();
  // At the easy level the rule must make no difference, so each one is tried again and must give
  // 1.
  for (TieBreakRule rule : {PickFirst, PickMiddle, PickLast}) {
    TieBreak = rule;
    EXPECT_EQ(PickCandidate(c.Count), 1) << "rule " << static_cast<int>(rule);
  }
}

// Even counts show how the middle is rounded: 2 gives 1 and 8 gives 4, the lower of the two middle
// places, while 9 gives 5. The largest count, 25, is the whole board.
INSTANTIATE_TEST_SUITE_P(Counts, PickTable,
                         ::testing::Values(PickCase{1, 1, 1, 1}, PickCase{2, 1, 1, 2}, PickCase{3, 1, 2, 3},
                                           PickCase{4, 1, 2, 4}, PickCase{8, 1, 4, 8}, PickCase{9, 1, 5, 9},
                                           PickCase{24, 1, 12, 24}, PickCase{25, 1, 13, 25}),
                         [](const auto& p) { return "Count" + std::to_string(p.param.Count); });

// --- the worked positions --------------------------------------------------------

const std::vector<Square> kInteriorButCentre = {{2, 2}, {3, 2}, {4, 2}, {2, 3},
                                                {4, 3}, {2, 4}, {3, 4}, {4, 4}};
// Squares are listed row by row with the column running fastest. The order matters, because the
// middle and last picks depend on it.
const std::vector<Square> kInterior = {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3},
                                       {4, 3}, {2, 4}, {3, 4}, {4, 4}};

TEST_F(Opponent, EmptyBoardInteriorScores28EdgeScores27Corner26) {
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      // Counts the sides of the board the square lies on: 0 inside, 1 on an edge, 2 in a corner.
      // An interior piece leaves 20 free squares and 4 worth 2, so 28. On an edge it is 21 + 3 * 2
      // = 27, in a corner 22 + 2 * 2 = 26.
      const int onEdge = (col == 1 || col == 5) + (row == 1 || row == 5);
      EXPECT_EQ(TrialValue(col, row), 28 - onEdge) << col << "," << row;
    }
}

TEST_F(Opponent, EmptyBoardFirstMoveCandidatesAreTheEightInteriorSquaresButTheCentre) {
  FirstMove = true;
  const CandidateList list = FindComputerCandidates();
  EXPECT_EQ(list.BestValue, 28);
  EXPECT_EQ(Candidates(list), kInteriorButCentre);
}

struct RuleCase {
  TieBreakRule Rule;
  Square Expected;
};

const char* RuleName(TieBreakRule rule) {
  return rule == PickFirst ? "PickFirst" : rule == PickMiddle ? "PickMiddle" : "PickLast";
}
void PrintTo(const RuleCase& c, std::ostream* os) { *os << RuleName(c.Rule); }
std::string RuleCaseName(const ::testing::TestParamInfo<RuleCase>& info) { return RuleName(info.param.Rule); }

class EmptyBoardFirstMove : public Opponent, public ::testing::WithParamInterface<RuleCase> {};

// With eight candidates the middle pick is (8 + 1) / 2 = 4, the fourth in row order, which is (2,
// 3).
TEST_P(EmptyBoardFirstMove, PlaysByTheTieBreakRule) {
  FirstMove = true;
  TieBreak = GetParam().Rule;
  EXPECT_EQ(Choose(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, EmptyBoardFirstMove,
                         ::testing::Values(RuleCase{PickFirst, {2, 2}}, RuleCase{PickMiddle, {2, 3}},
                                           RuleCase{PickLast, {4, 4}}),
                         RuleCaseName);

TEST_F(Opponent, EmptyBoardAfterTheFirstMoveTheCentreIsACandidate) {
  FirstMove = false;
  // The centre also scores 28, so once FirstMove is off it joins the tie as the fifth of nine,
  // which is just where PickMiddle lands.
  EXPECT_EQ(Candidates(FindComputerCandidates()), kInterior);
  TieBreak = PickMiddle;
  EXPECT_EQ(Choose(), (Square{3, 3}));
}

TEST_F(Opponent, EasyEmptyBoardAll24TieAndTheCornerIsPlayedWhateverTheRule) {
  SetEasyLevel();
  FirstMove = true;
  const CandidateList list = FindComputerCandidates();
  // At the easy level a square beside the computer's piece is worth 1, the same as a free one. A
  // first piece therefore costs only its own square, 25 - 1 = 24, wherever it goes.
  EXPECT_EQ(list.BestValue, 24);
  ASSERT_EQ(list.Count, 24);
  for (const Square& sq : Candidates(list)) EXPECT_FALSE(sq == (Square{3, 3}));
  for (TieBreakRule rule : {PickFirst, PickMiddle, PickLast}) {
    TieBreak = rule;
    EXPECT_EQ(Choose(), (Square{1, 1})) << "rule " << static_cast<int>(rule);
  }
}

class HumanOnCorner : public Opponent, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(HumanOnCorner, BestIs23SharedByTheNineInteriorSquares) {
  SetPosition({"H....", ".....", ".....", ".....", "....."});
  const CandidateList list = FindComputerCandidates();
  // A piece on (3, 3) leaves 17 free squares, four worth 2 and two worth -1: 17 + 8 - 2 = 23. On
  // (2, 2) it turns both human-only squares to 0 and gains just two of its own: 19 + 4 = 23.
  EXPECT_EQ(list.BestValue, 23);
  EXPECT_EQ(Candidates(list), kInterior);
  TieBreak = GetParam().Rule;
  EXPECT_EQ(Choose(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, HumanOnCorner,
                         ::testing::Values(RuleCase{PickFirst, {2, 2}}, RuleCase{PickMiddle, {3, 3}},
                                           RuleCase{PickLast, {4, 4}}),
                         RuleCaseName);

TEST_F(Opponent, EasyHumanOnCornerOnlyTheNearInteriorSquareReaches21) {
  SetEasyLevel();
  SetPosition({"H....", ".....", ".....", ".....", "....."});
  const CandidateList list = FindComputerCandidates();
  // On (2, 2) the two squares worth -2 become 0, giving 19 + 2 * 1 = 21. A piece on (3, 3) leaves
  // them as they are and reaches only 17 + 4 - 4 = 17.
  EXPECT_EQ(list.BestValue, 21);
  EXPECT_EQ(Candidates(list), (std::vector<Square>{{2, 2}}));
  EXPECT_EQ(Choose(), (Square{2, 2}));
}

// --- the centre rule, passing, restoring -------------------------------------------

// Not a position the game reaches on a first move, but the rule must hold even
// when the centre alone would be best: the list starts over without it.
TEST_F(Opponent, CentreNeverChosenOnAFirstMoveEvenWhenItAloneIsBest) {
  // Before the move 21 squares are empty and 10 of them touch a computer piece, so the board is
  // worth 31. The centre uses up one free square but brings four new squares up to 2: 20 + 14 =
  // 34.
  SetPosition({"C..C.", ".....", ".....", "C....", "....C"});
  FirstMove = false;
  CandidateList list = FindComputerCandidates();
  EXPECT_EQ(list.BestValue, 34);
  EXPECT_EQ(Candidates(list), (std::vector<Square>{{3, 3}}));

  FirstMove = true;
  list = FindComputerCandidates();
  // The best value must drop along with the centre. Were 34 kept as the mark to beat, no other
  // square would reach it and the list would stay empty. Each of (4, 3) and (3, 4) has one
  // neighbour already counted, so they gain three squares: 20 + 13 = 33.
  EXPECT_EQ(list.BestValue, 33);
  EXPECT_EQ(Candidates(list), (std::vector<Square>{{4, 3}, {3, 4}}));
  for (TieBreakRule rule : {PickFirst, PickMiddle, PickLast}) {
    TieBreak = rule;
    const std::optional<Square> move = Choose();
    ASSERT_TRUE(move);
    EXPECT_FALSE(*move == (Square{3, 3}));
  }
}

TEST_F(Opponent, OnlyTheCentreLeftOnAFirstMoveIsAPass) {
  // Not reachable in play (a first move is made on an empty board), but the
  // centre stays out of the list even when nothing else is legal.
  SetPosition({"CCCCC", "CCCCC", "CC.CC", "CCCCC", "CCCCC"});
  FirstMove = true;
  EXPECT_EQ(Choose(), std::nullopt);
  // The same board with the flag off shows that the centre is legal here and that only the
  // first-move rule led to the pass.
  FirstMove = false;
  EXPECT_EQ(Choose(), (Square{3, 3}));
}

struct PassCase {
  const char* Name;
  Diagram Position;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.Name; }

class PassTable : public Opponent, public ::testing::WithParamInterface<PassCase> {};

// In these positions each empty square, if there is one, touches a human piece, which bars the
// computer from it. The pass must come from an empty candidate list, whatever the rule.
TEST_P(PassTable, NoLegalSquareMeansAPassAndAnUnchangedBoard) {
  SetPosition(GetParam().Position);
  for (TieBreakRule rule : {PickFirst, PickMiddle, PickLast}) {
    TieBreak = rule;
    EXPECT_EQ(Choose(), std::nullopt);
    EXPECT_EQ(FindComputerCandidates().Count, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PassTable,
    ::testing::Values(PassCase{"HumanRowsBlockEverySquare", {".....", "HHHHH", ".....", "HHHHH", "....."}},
                      PassCase{"BlockedBoard", {"HHHHH", ".....", "CCCCC", ".....", "HHHHH"}},
                      PassCase{"FullBoard", {"HCHCH", "CHCHC", "HCHCH", "CHCHC", "HCHCH"}}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(Opponent, OneLegalSquareLeftIsPlayedByEveryRule) {
  // Six empty squares; the five in row 2 touch the human.
  SetPosition({"HHHHH", ".....", "HHHHH", "HHHHC", "HHHC."});
  for (TieBreakRule rule : {PickFirst, PickMiddle, PickLast}) {
    TieBreak = rule;
    EXPECT_EQ(Choose(), (Square{5, 5}));
  }
}

TEST_F(Opponent, KeepsNothingBetweenCalls) {
  SetPosition({"H....", ".....", "..C..", ".....", "....H"});
  TieBreak = PickLast;
  const std::optional<Square> first = Choose();
  ASSERT_TRUE(first);
  // Choose only asks for a move and places nothing, so the position stays the same and each
  // further call must give the same answer as the first.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Choose(), first);
}

// --- many random games -----------------------------------------------------------

// The 1-based pick by the rule table, written out again for the check below.
int ExpectedPick(int n, bool easy, TieBreakRule rule) {
  if (easy || rule == PickFirst) return 1;
  // Integer division rounds down, so n = 4 gives 5 / 2 = 2 and n = 9 gives 10 / 2 = 5.
  return rule == PickMiddle ? (n + 1) / 2 : n;
}

TEST_F(Opponent, RandomGamesEveryComputerMoveIsLegalBestAndLeavesTheBoardAlone) {
  // The fixed seed makes every execution play the same games, so a failure can be repeated from
  // the game number in its message.
  std::mt19937 rng(20240611);
  constexpr int kGames = 2000;
  int computerMoves = 0;
  int computerPasses = 0;
  int firstMovesByComputer = 0;

  for (int game = 0; game < kGames; ++game) {
    if (rng() % 2)
      SetEasyLevel();
    else
      SetDefaultLevel();
    // The remainder is 0, 1 or 2, one for each of the three rules; a rule added to the enum would
    // not be played until this number grew too.
    TieBreak = static_cast<TieBreakRule>(rng() % 3);
    bool humanToMove = rng() % 2;
    GameBoard.InitBoard();
    FirstMove = true;
    int turns = 0;

    while (!RoundOver()) {
      // A turn places at most one piece on the 25 squares, so 60 turns leave ample room for
      // passes, and a game that never ends fails here instead of hanging the test.
      ASSERT_LT(++turns, 60) << "game " << game << " does not end";
      if (humanToMove) {
        const std::vector<Square> legal =
            scenario::AllowedHumanSquares(scenario::Position::Of(GameBoard), FirstMove);
        // With no legal square the human passes: nothing is placed, but the turn still changes
        // hands below.
        if (!legal.empty()) {
          const Square sq = legal[rng() % legal.size()];
          GameBoard.Cells[sq.Col][sq.Row].SetOwner(Human);
        }
      } else {
        // The squares the computer may play that reach the best evaluation,
        // worked out by the independent model of the rules.
        const std::vector<Square> best = scenario::BestComputerSquares(
            scenario::Position::Of(GameBoard), FirstMove, scenario::Weights::ForLevel(EasyLevel));

        Board before;
        // The copy must be taken before the call, since ChooseComputerMove works on the global
        // board and is expected to leave it as it was.
        CopyBoard(before, GameBoard);
        const std::optional<Square> move = ChooseComputerMove();
        ASSERT_TRUE(SameCells(before, GameBoard)) << "game " << game << "\n" << Describe(GameBoard);

        if (best.empty()) {
          ASSERT_EQ(move, std::nullopt) << "game " << game;
          ++computerPasses;
        } else {
          ASSERT_TRUE(move) << "game " << game << ": passed with a legal square left";
          const Square sq = *move;
          ASSERT_TRUE(IsPlayableSquare(sq.Col, sq.Row));
          ASSERT_TRUE(GameBoard.Cells[sq.Col][sq.Row].IsLegalMove(Computer)) << sq.Col << "," << sq.Row;
          if (FirstMove) {
            ASSERT_FALSE(sq.Col == 3 && sq.Row == 3) << "game " << game << ": centre on the first move";
            ++firstMovesByComputer;
          }
          // The pick counts from 1 and the vector from 0, hence the - 1. This also needs the model
          // to list its best squares in the same order as the candidate list; the same set in
          // another order would fail.
          const std::size_t k =
              static_cast<std::size_t>(ExpectedPick(static_cast<int>(best.size()), EasyLevel, TieBreak) - 1);
          ASSERT_EQ(sq, best[k]) << "game " << game << ", " << best.size() << " best squares";
          // ChooseComputerMove only names the square, so the test has to place the piece for the
          // game to go on.
          GameBoard.Cells[sq.Col][sq.Row].SetOwner(Computer);
          ++computerMoves;
        }
      }
      // Cleared after every turn, whichever side had it, so the centre is barred only on the first
      // turn of a game.
      FirstMove = false;
      humanToMove = !humanToMove;
    }
  }
  // The games must have exercised what they claim to.
  EXPECT_GT(computerMoves, kGames * 3);
  // Without a single pass in all the games, the branch that expects no move would never have been
  // tested.
  EXPECT_GT(computerPasses, 0);
  // The side to begin is drawn evenly, so about 1000 of the 2000 games should open with the
  // computer; the bound of 500 leaves a wide margin.
  EXPECT_GT(firstMovesByComputer, kGames / 4);
}

}  // namespace
