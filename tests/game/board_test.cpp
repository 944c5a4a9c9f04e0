// The board type and the placement rule.
#include "game/board.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/board_positions.h"

namespace {

// Checks the board's data layout, the placement rule, the end-of-round test, the piece counts and
// board copying. The fixture empties the global GameBoard and clears FirstMove before each test
// that uses it, because the rule reads its neighbours from that global. Tests then place pieces
// singly with SetOwner or as a whole with SetPosition, and ask IsLegalMove, GetNeighbourSet,
// RoundOver or CountPieces. The two tables run one position per case through the same fixture.
// Play happens on columns and rows 1 to 5 of a 7 by 7 array, whose outer ring is a border.
class BoardRules : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBoard.InitBoard();
    FirstMove = false;
  }
};

// The static_asserts stop the build if a field changes size or type, while the order and the
// enumerator values are checked at run time. Nobody has to be 0 here, with Human 1 and Computer 2.
TEST(CellLayout, FieldsAreOwnerColRowInThatOrder) {
  static_assert(sizeof(Owner) == 1);
  static_assert(std::is_same_v<decltype(Cell::Col), std::int16_t>);
  static_assert(std::is_same_v<decltype(Cell::Row), std::int16_t>);
  EXPECT_LT(offsetof(Cell, Owner), offsetof(Cell, Col));
  EXPECT_LT(offsetof(Cell, Col), offsetof(Cell, Row));
  EXPECT_EQ(static_cast<int>(Nobody), 0);
  EXPECT_EQ(static_cast<int>(Human), 1);
  EXPECT_EQ(static_cast<int>(Computer), 2);
}

TEST_F(BoardRules, InitBoardEmptiesAll49CellsAndGivesEachItsOwnCoordinates) {
  // Start from rubbish so that every field has to be written.
  std::memset(static_cast<void*>(&GameBoard), 0x7f, sizeof GameBoard);
  // With every byte at 0x7f, a coordinate that InitBoard skipped would read 0x7f7f, or 32639, and
  // so could not pass for a value from 0 to 6.
  GameBoard.InitBoard();
  // Indices 0 and 6 are the border, so the loop covers all 7 * 7 = 49 cells and not just the 25
  // playable ones.
  for (int col = 0; col <= 6; ++col)
    for (int row = 0; row <= 6; ++row) {
      const Cell& cell = GameBoard.Cells[col][row];
      EXPECT_EQ(cell.Col, col);
      EXPECT_EQ(cell.Row, row);
      EXPECT_EQ(cell.GetOwner(), Nobody) << col << "," << row;
    }
}

TEST_F(BoardRules, SetOwnerStoresWithoutAnyLegalityTest) {
  Cell& cell = GameBoard.Cells[2][2];
  cell.SetOwner(Human);
  EXPECT_EQ(cell.GetOwner(), Human);
  // Next to a human piece the computer may not move, yet SetOwner places it.
  GameBoard.Cells[2][3].SetOwner(Computer);
  EXPECT_EQ(GameBoard.Cells[2][3].GetOwner(), Computer);
  // Storing an owner must leave the coordinates alone, since IsLegalMove finds the neighbours
  // through them.
  EXPECT_EQ(cell.Col, 2);
  EXPECT_EQ(cell.Row, 2);
}

TEST_F(BoardRules, FreshBoardEverySquareLegalForBothNoPiecesNotOver) {
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      EXPECT_TRUE(GameBoard.Cells[col][row].IsLegalMove(Human)) << col << "," << row;
      EXPECT_TRUE(GameBoard.Cells[col][row].IsLegalMove(Computer)) << col << "," << row;
    }
  EXPECT_FALSE(RoundOver());
  EXPECT_EQ(CountPieces(Human), 0);
  EXPECT_EQ(CountPieces(Computer), 0);
  // The count is 25 and not 49 because the empty border cells are left out.
  EXPECT_EQ(CountPieces(Nobody), 25);
}

// One row of the placement table: a position, one square in it, and the expected answer for each
// player.
struct LegalCase {
  const char* Name;
  // Five strings, one for each playable row from the top, with one character for each column: H is
  // human, C is computer and a dot is empty. An H that starts the second string is therefore the
  // piece at column 1, row 2.
  Diagram Position;
  // Counted from 1 like the playable indices of Cells, so the centre is (3, 3).
  int Col;
  int Row;
  bool HumanMay;
  bool ComputerMay;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const LegalCase& c, std::ostream* os) { *os << c.Name; }

// Deriving from BoardRules as well makes SetUp run before every case, so no case sees the pieces
// of another.
class IsLegalMoveTable : public BoardRules, public ::testing::WithParamInterface<LegalCase> {};

// A square is legal for a player when it is empty and no orthogonal neighbour belongs to the
// opponent. In InteriorBothColoursAdjacent the human at (3, 2) shuts out the computer and the
// computer at (2, 3) shuts out the human, so (3, 3) is open to neither.
TEST_P(IsLegalMoveTable, AnswersForBothPlayers) {
  const LegalCase& c = GetParam();
  SetPosition(c.Position);
  const Cell& cell = GameBoard.Cells[c.Col][c.Row];
  EXPECT_EQ(cell.IsLegalMove(Human), c.HumanMay);
  EXPECT_EQ(cell.IsLegalMove(Computer), c.ComputerMay);
}

// The square under test is (Col, Row); the diagram holds the pieces around it.
const LegalCase kLegalCases[] = {
    {"CornerEmptyBoard", {".....", ".....", ".....", ".....", "....."}, 1, 1, true, true},
    {"CornerBelowHuman", {".....", "H....", ".....", ".....", "....."}, 1, 1, true, false},
    {"CornerRightComputer", {".C...", ".....", ".....", ".....", "....."}, 1, 1, false, true},
    {"CornerDiagonalOnly", {".....", ".H...", ".....", ".....", "....."}, 1, 1, true, true},
    {"CornerTwoAwayDoesNotCount", {"..C..", ".....", "H....", ".....", "....."}, 1, 1, true, true},
    {"OppositeCornerBothNeighbours", {".....", ".....", ".....", "....C", "...C."}, 5, 5, false, true},
    {"EdgeThreeNeighbours", {"H.H..", "..H..", ".....", ".....", "....."}, 2, 1, true, false},
    {"InteriorComputerAboveOnly", {".....", "..C..", ".....", ".....", "....."}, 3, 3, false, true},
    {"InteriorHumanLeftOnly", {".....", ".....", ".H...", ".....", "....."}, 3, 3, true, false},
    {"InteriorHumanOnAllFour", {".....", "..H..", ".H.H.", "..H..", "....."}, 3, 3, true, false},
    {"InteriorBothColoursAdjacent", {".....", "..H..", ".C...", ".....", "....."}, 3, 3, false, false},
    {"InteriorFourDiagonalsMixed", {".....", ".H.C.", ".....", ".C.H.", "....."}, 3, 3, true, true},
    {"OccupiedByHuman", {".....", ".....", "..H..", ".....", "....."}, 3, 3, false, false},
    {"OccupiedByComputer", {".....", ".....", ".....", ".....", "C...."}, 1, 5, false, false},
    {"OccupiedAmongOwnPieces", {".....", "..C..", ".CCC.", "..C..", "....."}, 3, 3, false, false},
    {"RightEdgeHumanTwoBelow", {".....", ".....", ".....", "....H", "....."}, 5, 2, true, true},
    {"RightEdgeHumanBelowTouching", {".....", ".....", ".....", "....H", "....."}, 5, 5, true, false},
};

// GoogleTest builds the test names from Name, so each must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Squares, IsLegalMoveTable, ::testing::ValuesIn(kLegalCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(BoardRules, OccupiedSquareStaysIllegalForItsOwnerToo) {
  for (Owner owner : {Human, Computer}) {
    // Clears the previous owner's piece. The piece then stands alone, so only the occupied square
    // itself can cause the refusal.
    GameBoard.InitBoard();
    GameBoard.Cells[4][2].SetOwner(owner);
    EXPECT_FALSE(GameBoard.Cells[4][2].IsLegalMove(owner));
  }
}

TEST_F(BoardRules, SnapshotCellIsJudgedByGameBoardNeighbours) {
  Board snapshot;
  snapshot.InitBoard();
  // The snapshot has a computer piece beside (1, 1); GameBoard does not.
  snapshot.Cells[2][1].SetOwner(Computer);
  // If neighbours were read from the snapshot, the computer piece at (2, 1) would forbid this
  // move.
  EXPECT_TRUE(snapshot.Cells[1][1].IsLegalMove(Human));

  // GameBoard has a human piece beside (1, 1); the snapshot does not.
  snapshot.InitBoard();
  GameBoard.Cells[1][2].SetOwner(Human);
  EXPECT_FALSE(snapshot.Cells[1][1].IsLegalMove(Computer));
  EXPECT_TRUE(snapshot.Cells[1][1].IsLegalMove(Human));

  // The cell's own owner comes from the cell itself, not from GameBoard.
  snapshot.Cells[1][1].SetOwner(Human);
  EXPECT_FALSE(snapshot.Cells[1][1].IsLegalMove(Human));
  // The square is still empty in GameBoard and its one neighbouring piece, at (1, 2), is the
  // human's own.
  EXPECT_TRUE(GameBoard.Cells[1][1].IsLegalMove(Human));
}

// The cell is a local outside any board, so neighbours found by stepping from its address would be
// unrelated memory. Its stored (4, 4) leads to the computer piece at (4, 5) instead.
TEST_F(BoardRules, LooseCellUsesItsOwnCoordinatesNotItsAddress) {
  Cell loose;
  loose.InitCell(4, 4);
  GameBoard.Cells[4][5].SetOwner(Computer);
  EXPECT_FALSE(loose.IsLegalMove(Human));
  EXPECT_TRUE(loose.IsLegalMove(Computer));
}

// A border cell has no four neighbours inside the array. Nobody may play there,
// and asking must not read outside the board.
TEST_F(BoardRules, BorderCellsAreNeverLegal) {
  // Pieces fill the outer playable ring, and none is the computer's. No neighbour can thus refuse
  // the human, and a false answer for the human must come from the border rule itself.
  SetPosition({"HHHHH", "H...H", "H...H", "H...H", "HHHHH"});
  // Each pass visits one cell on each of the four sides; the corners come up twice, which does no
  // harm.
  for (int i = 0; i <= 6; ++i) {
    for (const Cell* cell :
         {&GameBoard.Cells[0][i], &GameBoard.Cells[6][i], &GameBoard.Cells[i][0], &GameBoard.Cells[i][6]}) {
      EXPECT_FALSE(cell->IsLegalMove(Human)) << cell->Col << "," << cell->Row;
      EXPECT_FALSE(cell->IsLegalMove(Computer)) << cell->Col << "," << cell->Row;
    }
  }
}

TEST_F(BoardRules, NeighbourSetReadsOnlyTheFourOrthogonalSquares) {
  SetPosition({".H...", "C.C..", ".....", ".....", "....."});
  // Square (2, 2) has the human above it at (2, 1) and the computer on both sides, at (1, 2) and
  // (3, 2).
  NeighbourSet set = GetNeighbourSet(GameBoard.Cells[2][2]);
  EXPECT_TRUE(set.HasHuman);
  EXPECT_TRUE(set.HasComputer);
  set = GetNeighbourSet(GameBoard.Cells[2][3]);  // (1, 2) and (3, 2) are diagonal
  EXPECT_FALSE(set.HasHuman);
  EXPECT_FALSE(set.HasComputer);
}

struct RoundOverCase {
  const char* Name;
  Diagram Position;
  bool Over;
};

void PrintTo(const RoundOverCase& c, std::ostream* os) { *os << c.Name; }

class RoundOverTable : public BoardRules, public ::testing::WithParamInterface<RoundOverCase> {};

// One legal square for either side is enough to keep the round going, so a position can be over
// with empty squares left, and a single hole can keep it open.
TEST_P(RoundOverTable, TrueOnlyWhenNeitherSideCanMove) {
  SetPosition(GetParam().Position);
  EXPECT_EQ(RoundOver(), GetParam().Over);
}

const RoundOverCase kRoundOverCases[] = {
    {"Fresh", {".....", ".....", ".....", ".....", "....."}, false},
    {"FullBoard", {"HCHCH", "CHCHC", "HCHCH", "CHCHC", "HCHCH"}, true},
    // Ten empty squares left, each touching both colours.
    {"BlockedNotFull", {"HHHHH", ".....", "CCCCC", ".....", "HHHHH"}, true},
    // One empty square, touching both colours.
    {"OneBlockedHole", {"HHHHH", "HHHHH", "HH.CC", "CCCCC", "CCCCC"}, true},
    // The computer is blocked everywhere, the human still has squares.
    {"OnlyComputerBlocked", {".....", "HHHHH", ".....", "HHHHH", "....."}, false},
    // The human is blocked everywhere, the computer may still take (5, 5).
    {"OnlyHumanBlocked", {"CCCCC", "CCCCC", "CCCCC", "CCCC.", "CCCC."}, false},
    // The last hole is legal for the human only.
    {"LastHoleForOneSide", {"HHHHH", "HHHHH", "HH.HH", "HHHHH", "HHHHH"}, false},
};

INSTANTIATE_TEST_SUITE_P(Positions, RoundOverTable, ::testing::ValuesIn(kRoundOverCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(BoardRules, RoundOverIgnoresTheCentreRule) {
  // Only the centre is left, and only the human may take it.
  SetPosition({"HHHHH", "HHHHH", "HH.HH", "HHHHH", "HHHHH"});
  // If RoundOver took FirstMove into account and ruled out (3, 3), no move would be left and it
  // would return true.
  FirstMove = true;
  EXPECT_FALSE(RoundOver());
}

TEST_F(BoardRules, CountPiecesCountsEachOwnerOnThePlayableSquares) {
  SetPosition({"H...C", ".H...", "..C..", "C..HH", "....C"});
  EXPECT_EQ(CountPieces(Human), 4);
  EXPECT_EQ(CountPieces(Computer), 4);
  // The three counts add up to the 25 playable squares: 4 + 4 + 17.
  EXPECT_EQ(CountPieces(Nobody), 17);
  SetPosition({"HCHCH", "CHCHC", "HCHCH", "CHCHC", "HCHCH"});
  EXPECT_EQ(CountPieces(Human), 13);
  EXPECT_EQ(CountPieces(Computer), 12);
  EXPECT_EQ(CountPieces(Nobody), 0);
}

TEST_F(BoardRules, CopyBoardCopiesAllFieldsOfAll49Cells) {
  SetPosition({"H...C", ".H...", "..C..", "C..HH", "....C"});
  Board dest;
  // The filler makes a field that CopyBoard missed stand out: an uncopied coordinate would read
  // 0x5555, or 21845.
  std::memset(static_cast<void*>(&dest), 0x55, sizeof dest);
  CopyBoard(dest, GameBoard);
  EXPECT_TRUE(SameCells(dest, GameBoard)) << Describe(dest);
}

TEST_F(BoardRules, SnapshotPlaceAndCopyBackRestoresEveryCell) {
  SetPosition({"H....", ".....", "..C..", ".....", "....H"});
  // A second copy that is never written back serves as the reference, so the result is not
  // compared with the very board it was restored from.
  Board before;
  CopyBoard(before, GameBoard);
  Board snapshot;
  CopyBoard(snapshot, GameBoard);
  GameBoard.Cells[2][4].SetOwner(Computer);
  GameBoard.Cells[5][1].SetOwner(Human);
  // Makes sure the two placements really changed the board; otherwise the final comparison would
  // pass even if copying back did nothing.
  ASSERT_FALSE(SameCells(before, GameBoard));
  CopyBoard(GameBoard, snapshot);
  EXPECT_TRUE(SameCells(before, GameBoard)) << Describe(GameBoard);
}

}  // namespace
