// The battle solver: its rules against the board's own, its values against a
// plain minimax on many random positions, and small positions worked out by
// hand.
#include "game/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/board.h"
#include "support/board_positions.h"

namespace {

// 'H', 'C' or '.' per square, row 1 first (as board_positions.h draws them).
BattlePosition FromDiagram(const Diagram& rows, bool humanToMove, bool firstMove) {
  BattlePosition position;
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      const char c = rows[static_cast<std::size_t>(row - 1)][col - 1];
      if (c == 'H') position.HumanSquares |= 1u << SquareOf(col, row);
      if (c == 'C') position.ComputerSquares |= 1u << SquareOf(col, row);
    }
  position.HumanToMove = humanToMove;
  position.FirstMove = firstMove;
  return position;
}

std::string Show(const BattlePosition& position) {
  std::string text;
  for (int square = 0; square < SquareCount; ++square) {
    const std::uint32_t bit = 1u << square;
    text += (position.HumanSquares & bit) ? 'H' : (position.ComputerSquares & bit) ? 'C' : '.';
    if (square % 5 == 4) text += '\n';
  }
  text += position.HumanToMove ? "human to move" : "computer to move";
  if (position.FirstMove) text += ", first move";
  return text;
}

// Each square's orthogonal neighbours, from its column and row.
const std::array<std::uint32_t, SquareCount> Neighbours = [] {
  std::array<std::uint32_t, SquareCount> around{};
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      std::uint32_t mask = 0;
      if (col > 1) mask |= 1u << SquareOf(col - 1, row);
      if (col < 5) mask |= 1u << SquareOf(col + 1, row);
      if (row > 1) mask |= 1u << SquareOf(col, row - 1);
      if (row < 5) mask |= 1u << SquareOf(col, row + 1);
      around[static_cast<std::size_t>(SquareOf(col, row))] = mask;
    }
  return around;
}();

// The rules square by square, as plainly as they read: empty, no opponent
// next to it, not the centre on the battle's first turn.
bool MayPlace(const BattlePosition& position, bool human, bool firstMove, int col, int row) {
  const int square = SquareOf(col, row);
  const std::uint32_t opponent = human ? position.ComputerSquares : position.HumanSquares;
  if (((position.HumanSquares | position.ComputerSquares) >> square) & 1u) return false;
  if (firstMove && col == 3 && row == 3) return false;
  return (Neighbours[static_cast<std::size_t>(square)] & opponent) == 0;
}

bool HasMove(const BattlePosition& position, bool human, bool firstMove) {
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col)
      if (MayPlace(position, human, firstMove, col, row)) return true;
  return false;
}

// Every line of play, no pruning, no table: the reference the solver must
// agree with. A blocked side passes; the battle ends when neither can move.
int Minimax(const BattlePosition& position) {
  const bool human = position.HumanToMove;
  int moves[SquareCount];
  int count = 0;
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col)
      if (MayPlace(position, human, position.FirstMove, col, row)) moves[count++] = SquareOf(col, row);
  if (count == 0) {
    if (!HasMove(position, !human, false) && !HasMove(position, human, false))
      return std::popcount(position.HumanSquares) - std::popcount(position.ComputerSquares);
    BattlePosition passed = position;
    passed.HumanToMove = !human;
    passed.FirstMove = false;
    return Minimax(passed);
  }
  int best = human ? -100 : 100;
  for (int i = 0; i < count; ++i) {
    BattlePosition next = position;
    (human ? next.HumanSquares : next.ComputerSquares) |= 1u << moves[i];
    next.HumanToMove = !human;
    next.FirstMove = false;
    const int value = Minimax(next);
    best = human ? std::max(best, value) : std::min(best, value);
  }
  return best;
}

// A position reached by random legal play from the empty board, stopped at
// `empties` empty squares or at the battle's end, whichever comes first.
// The generator's raw output alone picks moves, so every library draws the
// same positions.
BattlePosition RandomPosition(std::mt19937& random, int empties, bool humanFirst) {
  BattlePosition position;
  position.HumanToMove = humanFirst;
  position.FirstMove = true;
  while (SquareCount - std::popcount(position.HumanSquares | position.ComputerSquares) > empties &&
         !BattleOver(position)) {
    std::vector<int> squares;
    for (int row = 1; row <= 5; ++row)
      for (int col = 1; col <= 5; ++col)
        if (MayPlace(position, position.HumanToMove, position.FirstMove, col, row))
          squares.push_back(SquareOf(col, row));
    if (squares.empty()) {
      position = AfterPass(position);
      continue;
    }
    position = AfterMove(position, squares[random() % squares.size()]);
  }
  return position;
}

TEST(SolverRules, LegalMovesAreTheBoardsOwnOnRandomPositions) {
  std::mt19937 random(20270104u);
  for (int trial = 0; trial < 2000; ++trial) {
    const int empties = static_cast<int>(random() % 26);
    const BattlePosition position = RandomPosition(random, empties, (random() & 1u) != 0);
    GameBoard.InitBoard();
    for (int square = 0; square < SquareCount; ++square) {
      Cell& cell = GameBoard.Cells[ColOf(square)][RowOf(square)];
      if ((position.HumanSquares >> square) & 1u) cell.SetOwner(Human);
      if ((position.ComputerSquares >> square) & 1u) cell.SetOwner(Computer);
    }
    for (const bool first : {false, true}) {
      BattlePosition asked = position;
      asked.FirstMove = first;
      std::uint32_t expected = 0;
      for (int square = 0; square < SquareCount; ++square) {
        const bool centre = ColOf(square) == 3 && RowOf(square) == 3;
        if (GameBoard.Cells[ColOf(square)][RowOf(square)].IsLegalMove(asked.HumanToMove ? Human : Computer) &&
            !(first && centre))
          expected |= 1u << square;
      }
      ASSERT_EQ(LegalMoves(asked), expected) << Show(asked);
    }
    ASSERT_EQ(BattleOver(position), RoundOver()) << Show(position);
  }
}

TEST(SolverRules, MoveAndPassHandTheTurnOverAndEndTheFirstMove) {
  BattlePosition start;
  start.FirstMove = true;
  const BattlePosition moved = AfterMove(start, SquareOf(2, 4));
  EXPECT_EQ(moved.HumanSquares, 1u << SquareOf(2, 4));
  EXPECT_EQ(moved.ComputerSquares, 0u);
  EXPECT_FALSE(moved.HumanToMove);
  EXPECT_FALSE(moved.FirstMove);
  const BattlePosition passed = AfterPass(moved);
  EXPECT_EQ(passed.HumanSquares, moved.HumanSquares);
  EXPECT_TRUE(passed.HumanToMove);
  EXPECT_EQ(PieceDifference(AfterMove(passed, 0)), 2);
}

TEST(SolverAgainstMinimax, TenThousandRandomPositionsWithAtMostTwelveEmpty) {
  std::mt19937 random(5551212u);
  BattleSolver solver(16);  // small, so that entries are replaced often
  int checked = 0;
  int bothCanMove = 0;
  while (checked < 10000) {
    const int empties = 4 + static_cast<int>(random() % 9);  // 4..12
    const BattlePosition position = RandomPosition(random, empties, (random() & 1u) != 0);
    // Battles still going only: a finished board has nothing to solve.
    if (SquareCount - std::popcount(position.HumanSquares | position.ComputerSquares) > 12 ||
        BattleOver(position))
      continue;
    ASSERT_EQ(solver.Value(position), Minimax(position)) << Show(position);
    ++checked;
    if (HasMove(position, true, false) && HasMove(position, false, false)) ++bothCanMove;
  }
  // Most of the sample is searched, not settled by a side being blocked.
  EXPECT_GT(bothCanMove, 5000) << bothCanMove;
}

// Fewer, deeper positions: the search's shortcuts (blocked sides, squares
// only one side can ever fill) on longer lines of play.
TEST(SolverAgainstMinimax, RandomPositionsWithThirteenToSixteenEmpty) {
  std::mt19937 random(4242u);
  BattleSolver solver(14);
  for (int trial = 0; trial < 100; ++trial) {
    const BattlePosition position = RandomPosition(random, 13 + static_cast<int>(random() % 4), true);
    ASSERT_EQ(solver.Value(position), Minimax(position)) << Show(position);
  }
}

TEST(SolverAgainstMinimax, EveryMovesValueOnRandomPositions) {
  std::mt19937 random(8675309u);
  BattleSolver solver;
  for (int trial = 0; trial < 1000; ++trial) {
    const BattlePosition position = RandomPosition(random, 11, (random() & 1u) != 0);
    const std::vector<MoveValue> values = solver.MoveValues(position);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(std::popcount(LegalMoves(position)))) << Show(position);
    for (const MoveValue& move : values)
      ASSERT_EQ(move.Value, Minimax(AfterMove(position, move.Square)))
          << Show(position) << "\nmove " << ColOf(move.Square) << "," << RowOf(move.Square);
  }
}

// Deeper positions than minimax can reach: a table too small to keep much
// must still give the same values as a large one.
TEST(SolverTable, ATinyTableAgreesWithALargeOneOnDeeperPositions) {
  std::mt19937 random(31337u);
  BattleSolver tiny(6);
  BattleSolver large(20);
  for (int trial = 0; trial < 300; ++trial) {
    const BattlePosition position = RandomPosition(random, 15 + static_cast<int>(random() % 6), true);
    ASSERT_EQ(tiny.Value(position), large.Value(position)) << Show(position);
  }
  BattlePosition empty;
  empty.FirstMove = true;
  EXPECT_EQ(tiny.Value(empty), large.Value(empty));
}

TEST(SolverTable, ClearForgetsAndGivesTheSameValueAgain) {
  BattleSolver solver(18);
  BattlePosition empty;
  empty.FirstMove = true;
  const int first = solver.Value(empty);
  EXPECT_GT(solver.Nodes(), 0u);
  solver.Clear();
  EXPECT_EQ(solver.Nodes(), 0u);
  EXPECT_EQ(solver.Value(empty), first);
  EXPECT_EQ(solver.TableBytes(), (std::size_t{1} << 18) * 8);
}

// Worked out by hand. X (1,1) is open to both sides, W (2,1) to the computer
// alone, Y (5,5) to both; every other empty square touches both colours.
// Human 5, computer 10.
constexpr Diagram Pocket = {"..CCC", ".CCCC", "H.C.C", "HH.H.", "H.C.."};

struct HandCase {
  const char* name;
  Diagram rows;
  bool humanToMove;
  bool firstMove;
  int value;
  // Each legal move's value; a square absent here must not be legal.
  std::vector<std::pair<int, int>> moves;  // {square, value}
};

std::ostream& operator<<(std::ostream& os, const HandCase& c) { return os << c.name; }

class SolverByHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(SolverByHand, ValueAndEveryMovesValue) {
  const HandCase& c = GetParam();
  const BattlePosition position = FromDiagram(c.rows, c.humanToMove, c.firstMove);
  BattleSolver solver(12);
  EXPECT_EQ(solver.Value(position), c.value) << Show(position);
  std::vector<std::pair<int, int>> seen;
  for (const MoveValue& move : solver.MoveValues(position)) seen.emplace_back(move.Square, move.Value);
  EXPECT_EQ(seen, c.moves) << Show(position);
  EXPECT_EQ(Minimax(position), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolverByHand,
    ::testing::Values(
        // Taking X shuts the computer out of W; the computer then takes Y:
        // 6 to 11. Taking Y leaves X and W both to the computer: 6 to 12,
        // one point given away.
        HandCase{"HumanGivesAwayOnePointAtY",
                 Pocket,
                 true,
                 false,
                 -5,
                 {{SquareOf(1, 1), -5}, {SquareOf(5, 5), -6}}},
        // The computer keeps W by taking X or W first (the human gets Y):
        // 6 to 12; taking Y lets the human close W off with X: 6 to 11.
        HandCase{"ComputerGivesAwayOnePointAtY",
                 Pocket,
                 false,
                 false,
                 -6,
                 {{SquareOf(1, 1), -6}, {SquareOf(2, 1), -6}, {SquareOf(5, 5), -5}}},
        // The human has no square and passes; the computer takes W: 5 to 13.
        HandCase{"BlockedHumanPassesAndTheComputerFillsItsSquares",
                 {"C.CCC", ".CCCC", "H.C.C", "HH.H.", "H.C.C"},
                 true,
                 false,
                 -8,
                 {}},
        // Only the centre is open, to both. On the first turn the side to
        // move may not take it, passes, and the other side takes it.
        HandCase{"CentreOpenNoFirstMoveHuman",
                 {"HH.CC", "HH.CC", ".....", "CC.HH", "CC.HH"},
                 true,
                 false,
                 1,
                 {{CentreSquare, 1}}},
        HandCase{"CentreBarredOnTheFirstMoveHumanPasses",
                 {"HH.CC", "HH.CC", ".....", "CC.HH", "CC.HH"},
                 true,
                 true,
                 -1,
                 {}},
        HandCase{"CentreBarredOnTheFirstMoveComputerPasses",
                 {"HH.CC", "HH.CC", ".....", "CC.HH", "CC.HH"},
                 false,
                 true,
                 1,
                 {}},
        // A finished battle is worth its pieces.
        HandCase{"FinishedBattle", {"HH.CC", "HH.CC", "..C..", "CC.HH", "CC.HH"}, true, false, -1, {}}),
    [](const ::testing::TestParamInfo<HandCase>& param) { return std::string(param.param.name); });

TEST(SolverCentreRule, TheEmptyBoardsFirstMoveOffersEverySquareButTheCentre) {
  BattleSolver solver;
  BattlePosition empty;
  empty.FirstMove = true;
  const std::vector<MoveValue> values = solver.MoveValues(empty);
  ASSERT_EQ(values.size(), 24u);
  int best = -100;
  for (const MoveValue& move : values) {
    EXPECT_NE(move.Square, CentreSquare);
    best = std::max(best, move.Value);
  }
  EXPECT_EQ(solver.Value(empty), best);
  // The computer going first is the same battle with the colours swapped.
  BattlePosition computerFirst = empty;
  computerFirst.HumanToMove = false;
  EXPECT_EQ(solver.Value(computerFirst), -best);
}

TEST(SolverCentreRule, SymmetricSquaresOfTheEmptyBoardHaveEqualValues) {
  BattleSolver solver;
  BattlePosition empty;
  empty.FirstMove = true;
  std::vector<int> value(SquareCount, 0);
  for (const MoveValue& move : solver.MoveValues(empty))
    value[static_cast<std::size_t>(move.Square)] = move.Value;
  for (int square = 0; square < SquareCount; ++square) {
    if (square == CentreSquare) continue;
    const int col = ColOf(square);
    const int row = RowOf(square);
    const auto at = [&value](int c, int r) { return value[static_cast<std::size_t>(SquareOf(c, r))]; };
    EXPECT_EQ(at(col, row), at(6 - col, row));
    EXPECT_EQ(at(col, row), at(col, 6 - row));
    EXPECT_EQ(at(col, row), at(row, col));
  }
}

}  // namespace
