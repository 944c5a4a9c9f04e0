// The game screen: board, battle heading, score scale and score columns.
#include "screen/game_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "screen/messages.h"
#include "support/screen_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Sets the game's global state, calls DrawGameScreen and reads the result back as pixels and as
// mouse driver requests. Columns are checked against computed box edges, while the heading and the
// scale are compared with the same text drawn by the graphics library. That reference uses the
// same screen, so it has to be drawn and copied before the game screen is.
constexpr int Black = 0, Blue = 1, Cyan = 3, Red = 4, LightGrey = 7, DarkGrey = 8, White = 15, Brown = 6,
              LightRed = 12;
// The edges are the outline's own pixels, so the fill lies between them: 39 to 65 for the human
// column, 77 to 103 for the computer's.
constexpr int HumanLeft = 38, HumanRight = 66, ComputerLeft = 76, ComputerRight = 104;

// Neighbouring boxes share an outline row: BoxBottom(1) is 479 - 33 = 446, which is also
// BoxTop(0).
int BoxBottom(int i) { return 479 - 33 * i; }
int BoxTop(int i) { return 446 - 33 * i; }

using GameScreenTest = ScreenTest;

struct ScoreCase {
  std::uint16_t human, computer;
  friend void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.human << ":" << c.computer; }
};

class ScoreColumnTest : public ScreenTest, public ::testing::WithParamInterface<ScoreCase> {};

// Checks one column from both sides: samples in each box show that it is filled or empty, then the
// bounds of the ink show that nothing sticks out. Score 0 still means one box, since boxes 0 to
// `score` are expected.
void ExpectColumn(int left, int right, int fill, int score) {
  const int middle = (left + right) / 2;
  for (int i = 0; i <= 7; ++i) {
    const int inside = (BoxTop(i) + BoxBottom(i)) / 2;
    if (i <= score) {
      EXPECT_EQ(PixelAt(middle, inside), fill) << "box " << i;
      EXPECT_EQ(PixelAt(left, inside), LightGrey) << "box " << i;
      EXPECT_EQ(PixelAt(right, inside), LightGrey) << "box " << i;
      EXPECT_EQ(PixelAt(middle, BoxTop(i)), LightGrey) << "box " << i;
      EXPECT_EQ(PixelAt(middle, BoxBottom(i)), LightGrey) << "box " << i;
      // Solid 1-pixel outline: the fill reaches the pixel next to it.
      EXPECT_EQ(PixelAt(left + 1, inside), fill) << "box " << i;
      EXPECT_EQ(PixelAt(middle, BoxTop(i) + 1), fill) << "box " << i;
    } else {
      EXPECT_EQ(PixelAt(middle, inside), Black) << "box " << i;
    }
  }
  // The fill ends one pixel inside the outline, hence 478 at the bottom, where row 479 is the
  // outline itself.
  const Ink column = FindInk(fill, left, 0, right, 479);
  EXPECT_EQ(column.Left, left + 1);
  EXPECT_EQ(column.Right, right - 1);
  EXPECT_EQ(column.Top, BoxTop(score) + 1);
  EXPECT_EQ(column.Bottom, 478);
  // Outlines of the column span exactly its boxes.
  const Ink outline = FindInk(LightGrey, left - 1, 0, right + 1, 479);
  // The search reached one pixel beyond the column on both sides, so a line drawn too wide would
  // show up here as left - 1 or right + 1.
  EXPECT_EQ(outline.Left, left);
  EXPECT_EQ(outline.Right, right);
  EXPECT_EQ(outline.Top, BoxTop(score));
  EXPECT_EQ(outline.Bottom, 479);
}

TEST_P(ScoreColumnTest, OneBoxPerLevelFromZeroToTheScore) {
  HumanScore = GetParam().human;
  ComputerScore = GetParam().computer;
  // The screen must not depend on the line style left by earlier screens.
  setlinestyle(0, 0, 3);
  DrawGameScreen();
  ExpectColumn(HumanLeft, HumanRight, Blue, HumanScore);
  ExpectColumn(ComputerLeft, ComputerRight, Red, ComputerScore);
  // Nothing between the columns.
  EXPECT_EQ(FindInk(Black, HumanRight + 1, 200, ComputerLeft - 1, 479).Count,
            (ComputerLeft - HumanRight - 1) * 280);
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoreColumnTest,
                         ::testing::Values(ScoreCase{0, 0}, ScoreCase{3, 0}, ScoreCase{0, 5}, ScoreCase{7, 6},
                                           ScoreCase{7, 7}));

TEST_F(GameScreenTest, SevenReachesUpToY215) {
  HumanScore = 7;
  DrawGameScreen();
  // The search starts at row 0, so it also shows that no grey lies above the top box in these
  // columns.
  EXPECT_EQ(FindInk(LightGrey, HumanLeft, 0, HumanRight, 479).Top, 215);
}

// A reference drawing of `text` by the library itself, in a style, on black.
std::vector<std::uint8_t> Reference(int colour, int direction, int hj, int vj, int x, int y,
                                    const std::string& text) {
  // Draws over whatever is on the screen and leaves colour, style and justification changed. The
  // result is a copy, so it survives the drawing that follows.
  setbkcolor(0);
  cleardevice();
  setcolor(colour);
  settextstyle(1, direction, 4);
  settextjustify(hj, vj);
  outtextxy(x, y, text);
  return CopyPixels();
}

// The pixels of one colour in a region, as a list of positions.
std::vector<int> PixelsOf(const std::vector<std::uint8_t>& pixels, int colour, int left, int top, int right,
                          int bottom) {
  // Positions are y * 640 + x, collected row by row, so two lists are equal exactly when the same
  // pixels have the colour. Pixel (120, 2) becomes 1400.
  std::vector<int> found;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (pixels[static_cast<std::size_t>(y * 640 + x)] == colour) found.push_back(y * 640 + x);
    }
  }
  return found;
}

struct HeadingCase {
  std::int16_t battle;
  std::string heading;
  friend void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.heading; }
};

class HeadingTest : public ScreenTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingTest, BattleNumberInDecimalCentredAtTheTop) {
  const std::vector<std::uint8_t> expected = Reference(LightGrey, 0, 1, 2, 319, 0, GetParam().heading);
  BattleNumber = GetParam().battle;
  DrawGameScreen();
  // The heading stays above the board's top (93 - 7).
  const std::vector<int> want = PixelsOf(expected, LightGrey, 0, 0, 639, 479);
  // Two empty lists would compare equal, so the reference must have drawn something.
  ASSERT_FALSE(want.empty());
  // The region leaves out the score columns, which end at x = 104 and have outlines in the same
  // grey. The reference was searched over the whole screen, so a match also means that the heading
  // fits inside this region.
  EXPECT_EQ(PixelsOf(CopyPixels(), LightGrey, 120, 0, 639, 80), want);
  // textheight measures in the current style, so the heading's style is set again before it is
  // used below.
  settextstyle(1, 0, 4);
  const Ink heading = FindInk(LightGrey, 120, 0, 639, 80);
  EXPECT_NEAR(heading.CenterX(), 319, 3);
  EXPECT_GE(heading.Top, 0);
  EXPECT_LE(heading.Bottom, textheight("B"));
}

INSTANTIATE_TEST_SUITE_P(Battles, HeadingTest,
                         ::testing::Values(HeadingCase{1, "Battle #1"}, HeadingCase{12, "Battle #12"},
                                           HeadingCase{305, "Battle #305"}));

TEST_F(GameScreenTest, ScaleReadsUpwardFromTheBottomLeftCorner) {
  // Direction 1 writes upward; the text is anchored by its left and bottom edges at (0, 479).
  const std::vector<std::uint8_t> expected = Reference(Cyan, 1, 0, 0, 0, 479, " 0 1 2 3 4 5 6 7");
  DrawGameScreen();
  const std::vector<int> want = PixelsOf(expected, Cyan, 0, 0, 639, 479);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(PixelsOf(CopyPixels(), Cyan, 0, 0, 639, 479), want);
  // It stays left of the human column, and digit n stands beside box n.
  const Ink scale = FindInk(Cyan);
  EXPECT_GE(scale.Left, 0);
  EXPECT_LT(scale.Right, HumanLeft);
  // Digit n is looked for in the rows of box n, for example 215 to 248 for 7, left of the human
  // column.
  for (int n = 0; n <= 7; ++n) {
    EXPECT_FALSE(FindInk(Cyan, 0, BoxTop(n), HumanLeft - 1, BoxBottom(n)).Empty()) << n;
  }
  EXPECT_GE(scale.Top, BoxTop(7));
}

TEST_F(GameScreenTest, ClearsToBlackAndDrawsTheBoardWithItsHighlight) {
  // Leaves another background and a covered screen behind, so that the drawing has something to
  // clear.
  setbkcolor(Brown);
  setcolor(LightRed);
  bar(0, 0, 639, 479);
  CursorCol = 3;
  CursorRow = 3;
  GameBoard.Cells[2][2].Owner = Human;
  DrawGameScreen();
  EXPECT_EQ(CurrentFrame().Background, Black);
  EXPECT_TRUE(FindInk(LightRed).Empty());
  EXPECT_EQ(PixelAt(310, 217), White);
  EXPECT_EQ(PixelAt(248 + 15, 155 + 15), Blue);
  // One of the 25 squares belongs to the human, which leaves 24 dark grey areas of 30 by 30, or
  // 21600 pixels.
  EXPECT_EQ(FindInk(DarkGrey).Count, 24 * 30 * 30);
}

TEST_F(GameScreenTest, FinalScreenWithoutCursorHasNoWhiteOutline) {
  // Column and row 0 stand for no cursor, so no square gets the highlight.
  CursorCol = 0;
  CursorRow = 0;
  HumanScore = 7;
  ComputerScore = 7;
  DrawGameScreen();
  EXPECT_TRUE(FindInk(White).Empty());
}

TEST_F(GameScreenTest, PointerComesBackAfterAQuestionHidIt) {
  Mouse.MouseShow();
  ActWhenWaited({Typed("n")});
  AskYesNo("Do you really want to quit (Y/N)?", LightRed, Brown);
  ASSERT_FALSE(Backend().PointerVisible());
  // Marked after the question, so that its own hide request is not counted below.
  MarkDriverLog();

  DrawGameScreen();
  EXPECT_TRUE(Backend().PointerVisible());
  // One level of hiding: requests alternate show/hide and end on a show.
  const std::vector<std::uint16_t> requests = DriverRequestsSinceMark();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), 1);
  EXPECT_EQ(requests.back(), 1);
  // The driver counts hides, so two in a row would need two shows before the pointer came back.
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_NE(requests[i], requests[i - 1]);
  // 25 squares show it, each but the first hides it first; the texts hide it
  // once more and the end shows it.
  EXPECT_EQ(requests.size(), 1u + 24u * 2u + 2u);
}

TEST_F(GameScreenTest, WithoutAMouseNoPointerRequestIsMade) {
  MousePresent = false;
  DrawGameScreen();
  EXPECT_THAT(DriverCallsSinceMark(), IsEmpty());
}

}  // namespace
