// The board view: geometry, colours, highlight, flash, hit test, pointer.
#include "screen/board_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "support/screen_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Draws squares on the headless screen and checks the pixels, the waits and the calls to the mouse
// driver that result. DrawCell takes its input from shared state, so a test sets the owner in
// GameBoard, CursorCol and CursorRow, FlashMove or MousePresent, draws, and then looks with
// PixelAt and FindInk. What is on the screen only during a flash is caught by an OnWait callback.
// The tests count on starting with an empty board, no highlight and a black screen, and those that
// raise FlashMove lower it straight after drawing. These constants are the palette numbers the
// pixels are compared with.
constexpr int Black = 0, Blue = 1, Red = 4, LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightRed = 12,
              White = 15;

using BoardViewTest = ScreenTest;

TEST_F(BoardViewTest, GeometryFollowsTheScreenHeight) {
  const BoardGeometry g = ComputeBoardGeometry();
  EXPECT_EQ(g.SquareHeight, 31);
  EXPECT_EQ(g.SquareWidth, 31);
  // Twice the square width. A face covers 32 pixels, from its left edge to left + 31, so 30 pixels
  // remain between one face and the next.
  EXPECT_EQ(g.ColumnPitch, 62);
  EXPECT_EQ(g.RowPitch, 62);
  EXPECT_EQ(g.BarDepth, 7);
  EXPECT_EQ(g.BoardLeft, 186);
  EXPECT_EQ(g.BoardTop, 93);
}

// Left..Right and Top..Bottom of the face of column/row 1..5 in 640x480.
constexpr int FaceStart[6] = {0, 186, 248, 310, 372, 434};
// Squares count from 1, so entry 0 is a filler. The others are written out as numbers and not
// taken from ComputeBoardGeometry, so a mistake there cannot hide itself. Row 4, for example, is
// 93 + 3 * 62 = 279.
constexpr int RowStart[6] = {0, 93, 155, 217, 279, 341};

struct FaceCase {
  std::int16_t col, row;
  friend void PrintTo(const FaceCase& c, std::ostream* os) { *os << "(" << c.col << ", " << c.row << ")"; }
};

// ScreenTest is a test fixture already, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BoardFaceTest : public ScreenTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(BoardFaceTest, FaceIs32By32AtItsPlaceWithTheRaisedSideBeyondIt) {
  const auto [col, row] = GetParam();
  const int left = FaceStart[col], top = RowStart[row];
  // Both edges belong to the face, so + 31 makes 32 pixels.
  const int right = left + 31, bottom = top + 31;
  GameBoard.Cells[col][row].DrawCell();

  // Filled face with its 1-pixel light grey border, corners included.
  EXPECT_EQ(FindInk(DarkGrey, left, top, right, bottom).Count, 30 * 30);
  for (int x = left; x <= right; ++x) {
    EXPECT_EQ(PixelAt(x, top), LightGrey) << x;
    EXPECT_EQ(PixelAt(x, bottom), LightGrey) << x;
  }
  for (int y = top; y <= bottom; ++y) {
    EXPECT_EQ(PixelAt(left, y), LightGrey) << y;
    EXPECT_EQ(PixelAt(right, y), LightGrey) << y;
  }
  // Nothing left of or below the face.
  EXPECT_TRUE(FindInk(LightGrey, 0, 0, left - 1, 479).Empty());
  EXPECT_TRUE(FindInk(LightGrey, 0, bottom + 1, 639, 479).Empty());
  // The raised side and top: right of the face and above it, within BarDepth.
  EXPECT_FALSE(FindInk(LightGrey, right + 1, top - 7, right + 7, bottom).Empty());
  EXPECT_FALSE(FindInk(LightGrey, left, top - 7, right + 7, top - 1).Empty());
  // Without a rectangle the search covers the whole screen, so these bounds show that the raised
  // part is exactly 7 pixels deep and nothing lies beyond it.
  const Ink all = FindInk(LightGrey);
  EXPECT_EQ(all.Right, right + 7);
  EXPECT_EQ(all.Top, top - 7);
}

// The four corners, the centre, and one square whose column and row differ without being at the
// edge, so that swapped indexes would show.
INSTANTIATE_TEST_SUITE_P(Corners, BoardFaceTest,
                         ::testing::Values(FaceCase{1, 1}, FaceCase{5, 1}, FaceCase{3, 3}, FaceCase{1, 5},
                                           FaceCase{5, 5}, FaceCase{2, 4}));

// fill is expected to depend on the owner alone and outline on the highlight alone, which is why
// each owner appears with and without it.
struct ColourCase {
  std::string name;
  Owner owner;
  bool highlighted;
  int fill, outline;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

class BoardColourTest : public ScreenTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(BoardColourTest, FillByOwnerOutlineByHighlight) {
  const ColourCase& c = GetParam();
  GameBoard.Cells[2][4].Owner = c.owner;
  // There is no highlight argument: a square is highlighted when the cursor variables name it.
  if (c.highlighted) {
    CursorCol = 2;
    CursorRow = 4;
  }
  GameBoard.Cells[2][4].DrawCell();
  const int left = FaceStart[2], top = RowStart[4];
  // One pixel in from each edge, so that the outline is left out: 30 by 30 remain.
  EXPECT_EQ(FindInk(c.fill, left + 1, top + 1, left + 30, top + 30).Count, 30 * 30);
  EXPECT_EQ(PixelAt(left, top), c.outline);
  EXPECT_EQ(PixelAt(left + 31, top + 31), c.outline);
  // The other of the two outline colours must not appear anywhere, so the raised part has to
  // follow the highlight as well.
  EXPECT_TRUE(FindInk(c.outline == White ? LightGrey : White).Empty());
  // The drawing state left behind: solid fill in the ordinary colour.
  bar(0, 0, 3, 3);
  // The bar sets no style of its own, so it shows what DrawCell left in force.
  EXPECT_EQ(PixelAt(1, 1), c.fill);
}

INSTANTIATE_TEST_SUITE_P(Owners, BoardColourTest,
                         ::testing::Values(ColourCase{"Empty", Nobody, false, DarkGrey, LightGrey},
                                           ColourCase{"EmptyHighlighted", Nobody, true, DarkGrey, White},
                                           ColourCase{"Human", Human, false, Blue, LightGrey},
                                           ColourCase{"HumanHighlighted", Human, true, Blue, White},
                                           ColourCase{"Computer", Computer, false, Red, LightGrey},
                                           ColourCase{"ComputerHighlighted", Computer, true, Red, White}),
                         [](const auto& p) { return p.param.name; });

TEST_F(BoardViewTest, DrawCellLeavesSolidOnePixelLines) {
  // A thick line set beforehand, which DrawCell must not leave behind.
  setlinestyle(0, 0, 3);
  GameBoard.Cells[1][1].DrawCell();
  setcolor(White);
  rectangle(20, 20, 40, 40);
  EXPECT_EQ(PixelAt(20, 30), White);
  // A line three pixels wide at x = 20 would cover 19 to 21, so its two neighbours tell the widths
  // apart.
  EXPECT_EQ(PixelAt(19, 30), Black);
  EXPECT_EQ(PixelAt(21, 30), Black);
}

TEST_F(BoardViewTest, OrdinaryDrawingDoesNotWait) {
  // An owned square, as an empty one would look the same with or without a flash.
  GameBoard.Cells[3][3].Owner = Computer;
  GameBoard.Cells[3][3].DrawCell();
  EXPECT_THAT(Backend().Waits(), IsEmpty());
  EXPECT_EQ(Backend().NowUs(), 0u);
}

// flash is the face's colour while the wait lasts, settled the one it has afterwards.
struct FlashCase {
  std::string name;
  Owner owner;
  int flash, settled;
  friend void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }
};

class BoardFlashTest : public ScreenTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(BoardFlashTest, LightColourFor100MsThenTheOrdinaryOne) {
  const FlashCase& c = GetParam();
  GameBoard.Cells[4][2].Owner = c.owner;
  // The middle of the face, well away from the outline.
  const int cx = FaceStart[4] + 15, cy = RowStart[2] + 15;
  std::vector<int> seenDuringWaits;
  // Reads the screen between the two drawings; once DrawCell is back only the settled colour is
  // left to see.
  Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) { seenDuringWaits.push_back(PixelAt(cx, cy)); };
  FlashMove = true;
  GameBoard.Cells[4][2].DrawCell();
  FlashMove = false;

  ASSERT_EQ(Backend().Waits().size(), 1u);
  EXPECT_EQ(Backend().Waits()[0].ms, 100u);
  EXPECT_THAT(seenDuringWaits, ElementsAre(c.flash));
  EXPECT_EQ(PixelAt(cx, cy), c.settled);
  EXPECT_EQ(Backend().NowUs(), 100'000u);
}

// An empty square has no light colour, so both values are the same, yet the 100 ms wait still
// takes place.
INSTANTIATE_TEST_SUITE_P(Owners, BoardFlashTest,
                         ::testing::Values(FlashCase{"Computer", Computer, LightRed, Red},
                                           FlashCase{"Human", Human, LightBlue, Blue},
                                           FlashCase{"EmptyOnlyPauses", Nobody, DarkGrey, DarkGrey}),
                         [](const auto& p) { return p.param.name; });

TEST_F(BoardViewTest, FlashKeepsTheOutlineColourInBothDrawings) {
  GameBoard.Cells[3][3].Owner = Computer;
  CursorCol = 3;
  CursorRow = 3;
  std::vector<int> outlineDuringWait;
  // The final picture alone could not show an outline that turned grey for the length of the
  // flash.
  Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) {
    outlineDuringWait.push_back(PixelAt(FaceStart[3], RowStart[3]));
  };
  FlashMove = true;
  GameBoard.Cells[3][3].DrawCell();
  FlashMove = false;
  EXPECT_THAT(outlineDuringWait, ElementsAre(White));
  EXPECT_EQ(PixelAt(FaceStart[3], RowStart[3]), White);
}

struct ProbeCase {
  int x, y;
  bool inside;
  friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }
};

class CellContainsTest : public ScreenTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(CellContainsTest, OnlyTheFrontFaceOfSquareOneOneCounts) {
  const ProbeCase& c = GetParam();
  // The probes are kept as int and narrowed here, so 65535 reaches the function as the largest
  // coordinate it can take.
  EXPECT_EQ(
      GameBoard.Cells[1][1].CellContains(static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y)),
      c.inside);
}

// The face runs from 186 to 186 + 31 = 217 across and from 93 to 124 down, edges included. The
// first probes are its corners, the next ones lie just outside.
INSTANTIATE_TEST_SUITE_P(Probes, CellContainsTest,
                         ::testing::Values(ProbeCase{186, 93, true}, ProbeCase{217, 124, true},
                                           ProbeCase{186, 124, true}, ProbeCase{217, 93, true},
                                           ProbeCase{185, 100, false}, ProbeCase{218, 100, false},
                                           ProbeCase{200, 125, false}, ProbeCase{200, 92, false},
                                           ProbeCase{220, 100, false},  // on the raised right side
                                           ProbeCase{230, 100, false},  // in the gap to column 2
                                           ProbeCase{65535, 65535, false}, ProbeCase{0, 0, false}));

TEST_F(BoardViewTest, EveryScreenPointLiesOnAtMostOneSquareAndEachFaceIs32By32) {
  // Six by six because columns and rows are used from 1 to 5 directly.
  int pointsOn[6][6] = {};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int hits = 0;
      for (int col = 1; col <= 5; ++col) {
        for (int row = 1; row <= 5; ++row) {
          if (GameBoard.Cells[col][row].CellContains(static_cast<std::uint16_t>(x),
                                                     static_cast<std::uint16_t>(y))) {
            ++hits;
            ++pointsOn[col][row];
            // Together with the exact count below, this ties the hit area to the face: 1024
            // points, none left of or above its corner.
            EXPECT_GE(x, FaceStart[col]);
            EXPECT_GE(y, RowStart[row]);
          }
        }
      }
      // Stops at the first overlap; two squares under one point would make a click ambiguous.
      ASSERT_LE(hits, 1) << x << "," << y;
    }
  }
  for (int col = 1; col <= 5; ++col) {
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(pointsOn[col][row], 32 * 32);
  }
}

TEST_F(BoardViewTest, BoardWithCentreHighlightedShowsOneWhiteOutline) {
  CursorCol = 3;
  CursorRow = 3;
  GameBoard.DrawBoard();
  const Ink white = FindInk(White);
  // White must not lie left of the centre face. The other three bounds are exact: the raised part
  // adds 7 pixels on the right and at the top.
  EXPECT_GE(white.Left, FaceStart[3]);
  EXPECT_EQ(white.Right, FaceStart[3] + 31 + 7);
  EXPECT_EQ(white.Top, RowStart[3] - 7);
  EXPECT_EQ(white.Bottom, RowStart[3] + 31);
  for (int col = 1; col <= 5; ++col) {
    for (int row = 1; row <= 5; ++row) {
      EXPECT_EQ(PixelAt(FaceStart[col] + 15, RowStart[row] + 15), DarkGrey);
      const int outline = col == 3 && row == 3 ? White : LightGrey;
      // The bottom left corner belongs to the outline and is out of reach of the raised part.
      EXPECT_EQ(PixelAt(FaceStart[col], RowStart[row] + 31), outline) << col << row;
    }
  }
}

TEST_F(BoardViewTest, BoardWithoutHighlightHasNoWhite) {
  GameBoard.Cells[1][2].Owner = Human;
  GameBoard.Cells[5][4].Owner = Computer;
  GameBoard.DrawBoard();
  EXPECT_TRUE(FindInk(White).Empty());
  EXPECT_EQ(PixelAt(FaceStart[1] + 15, RowStart[2] + 15), Blue);
  EXPECT_EQ(PixelAt(FaceStart[5] + 15, RowStart[4] + 15), Red);
}

TEST_F(BoardViewTest, BoardDrawsNothingBesidesTheBlocks) {
  GameBoard.DrawBoard();
  // Every square's block: its face plus the raised side and top.
  int inBlocks = 0;
  for (int col = 1; col <= 5; ++col) {
    for (int row = 1; row <= 5; ++row) {
      const int left = FaceStart[col], top = RowStart[row];
      for (int y = top - 7; y <= top + 31; ++y) {
        // A block is 39 pixels wide and high and the pitch is 62, so blocks do not overlap and no
        // pixel is counted twice. Each comparison adds 0 or 1.
        for (int x = left; x <= left + 31 + 7; ++x) inBlocks += PixelAt(x, y) != Black;
      }
    }
  }
  int everywhere = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) everywhere += PixelAt(x, y) != Black;
  }
  // Equal totals mean that no drawn pixel lies outside the blocks.
  EXPECT_EQ(everywhere, inBlocks);
  // A lower bound from the faces alone, 25 * 1024 = 25600, which keeps an empty screen from
  // passing with 0 equal to 0.
  EXPECT_GE(inBlocks, 25 * 32 * 32);
  EXPECT_EQ(FindInk(DarkGrey).Count, 25 * 30 * 30);
}

TEST_F(BoardViewTest, BoardIsDrawnRowByRowFromTheTop) {
  // With every square flashing, each wait shows which square is being drawn.
  for (int col = 1; col <= 5; ++col) {
    // The squares need an owner, because the flash of an empty one has no colour to recognise it
    // by.
    for (int row = 1; row <= 5; ++row) GameBoard.Cells[col][row].Owner = Human;
  }
  std::vector<std::string> order;
  Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) {
    for (int row = 1; row <= 5; ++row) {
      for (int col = 1; col <= 5; ++col) {
        // Only the square in its flash is light blue: earlier ones have settled to blue and later
        // ones are not drawn yet. A second light square would add an extra entry and fail the
        // comparison.
        if (PixelAt(FaceStart[col] + 15, RowStart[row] + 15) == LightBlue) {
          order.push_back(std::to_string(col) + std::to_string(row));
        }
      }
    }
  };
  FlashMove = true;
  GameBoard.DrawBoard();
  FlashMove = false;
  std::vector<std::string> expected;
  for (int row = 1; row <= 5; ++row) {
    // Column first, then row: the list begins 11, 21, 31, so the column runs fastest.
    for (int col = 1; col <= 5; ++col) expected.push_back(std::to_string(col) + std::to_string(row));
  }
  EXPECT_EQ(order, expected);
}

// Pointer requests, from a pointer shown or hidden before the call.
TEST_F(BoardViewTest, PointerIsHiddenWhileDrawingAndShownAfterwards) {
  GameBoard.Cells[2][2].DrawCell();  // from hidden: only the show reaches the driver
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAre(1));
  EXPECT_TRUE(Backend().PointerVisible());

  // Forgets the calls made so far; the pointer is now visible, which is the starting point for the
  // second half.
  MarkDriverLog();
  std::vector<bool> visibleDuringWait;
  Backend().OnWait = [&](HeadlessBackend& b, std::uint32_t) {
    visibleDuringWait.push_back(b.PointerVisible());
  };
  FlashMove = true;
  GameBoard.Cells[2][2].DrawCell();
  FlashMove = false;
  // 2 hides and 1 shows. A flash draws twice and each drawing has its own pair, so the pointer is
  // back on the screen during the wait.
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAre(2, 1, 2, 1));
  EXPECT_THAT(visibleDuringWait, ElementsAre(true));
  EXPECT_TRUE(Backend().PointerVisible());
}

TEST_F(BoardViewTest, WithoutAMouseNoPointerRequestIsMade) {
  MousePresent = false;
  // With the flash on, each of the 25 squares is drawn twice, so both drawings are covered by the
  // check for no requests.
  FlashMove = true;
  GameBoard.DrawBoard();
  FlashMove = false;
  EXPECT_THAT(DriverCallsSinceMark(), IsEmpty());
}

}  // namespace
