// Lines, rectangles, bars, clipping, colours and the frame's generation.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "support/graph_fixture.h"

namespace {

// Adds nothing to GraphicsTest; it gives these tests a suite name and LineTest a base.
class DrawTest : public GraphicsTest {};

// Both ends are included, so Row(100, 0, 639) holds 640 points. With from greater than to the set
// is empty.
std::set<Point> Row(int y, int from, int to) {
  std::set<Point> s;
  for (int x = from; x <= to; ++x) s.insert({x, y});
  return s;
}
std::set<Point> Column(int x, int from, int to) {
  std::set<Point> s;
  for (int y = from; y <= to; ++y) s.insert({x, y});
  return s;
}

TEST_F(DrawTest, ScreenMetricsOfTheVgaMode) {
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  int xasp = 0, yasp = 0;
  // Equal factors for x and y mean square pixels.
  getaspectratio(xasp, yasp);
  EXPECT_EQ(xasp, 10000);
  EXPECT_EQ(yasp, 10000);
  EXPECT_EQ(CountColour(0), ScreenWidth * ScreenHeight);
}

// --- lines -------------------------------------------------------------------

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  // Compared as a set, so the order of the points does not matter.
  std::vector<Point> expected;  // every pixel, nothing else
};

// DrawTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LineTest : public DrawTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, DrawsExactlyThePixelsOfTheLineInEitherDirection) {
  const LineCase& c = GetParam();
  const std::set<Point> expected(c.expected.begin(), c.expected.end());
  setcolor(14);
  line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(InkPoints(), expected);
  // The set compares positions only; the count adds that each of them was drawn in colour 14.
  EXPECT_EQ(CountColour(14), static_cast<int>(expected.size()));
  cleardevice();
  // Swapping the ends must not move a pixel, so ties have to break by position on the screen and
  // not by drawing direction: in ShallowSlope, y = 1.5 at x = 5 goes to row 1 both ways.
  line(c.x2, c.y2, c.x1, c.y1);
  EXPECT_EQ(InkPoints(), expected) << "drawn backwards";
}

// SteepSlope follows x = 20 + y/2: row 1 gives 20.5 and stays at 20, row 3 gives 21.5 and stays at
// 21. WhollyOutside ends at x = -1, so it passes the full height of the screen without touching
// column 0. The last argument builds test names from the name field, which must therefore be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"Horizontal", 10, 20, 14, 20, {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}},
        LineCase{"Vertical", 7, 3, 7, 6, {{7, 3}, {7, 4}, {7, 5}, {7, 6}}},
        LineCase{"SinglePoint", 5, 5, 5, 5, {{5, 5}}},
        LineCase{"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"AntiDiagonal", 3, 10, 0, 13, {{3, 10}, {2, 11}, {1, 12}, {0, 13}}},
        // y = 3x/10 rounded; x = 5 gives 1.5, a tie, taken toward the left end.
        LineCase{"ShallowSlope",
                 0,
                 0,
                 10,
                 3,
                 {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        // Ties taken toward the upper end.
        LineCase{"SteepSlope", 20, 0, 22, 4, {{20, 0}, {20, 1}, {21, 2}, {21, 3}, {22, 4}}},
        // Clipped at each edge of the screen.
        LineCase{"LeftEdge", -5, 9, 2, 9, {{0, 9}, {1, 9}, {2, 9}}},
        LineCase{"RightEdge", 637, 9, 700, 9, {{637, 9}, {638, 9}, {639, 9}}},
        LineCase{"TopEdge", 4, -100, 4, 1, {{4, 0}, {4, 1}}},
        LineCase{"BottomEdge", 4, 478, 4, 10000, {{4, 478}, {4, 479}}},
        LineCase{"BottomRightCorner", 636, 476, 660, 500, {{636, 476}, {637, 477}, {638, 478}, {639, 479}}},
        LineCase{"WhollyOutside", -50, -50, -1, 479, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DrawTest, HugeCoordinatesAreClippedWithoutWrapping) {
  setcolor(15);
  // The distance between the ends is 2^32 - 1, which does not fit an int, so lengths and slopes
  // must be worked out in a wider type.
  line(INT_MIN, 100, INT_MAX, 100);
  EXPECT_EQ(InkPoints(), Row(100, 0, 639));
  cleardevice();
  line(200, INT_MAX, 200, INT_MIN);
  EXPECT_EQ(InkPoints(), Column(200, 0, 479));
  cleardevice();
  // The main diagonal of a square far larger than the screen.
  line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // With slope 1 every visible pixel has x equal to y, and the line leaves through the bottom at
  // row 479 before it reaches the right edge.
  std::set<Point> diagonal;
  for (int i = 0; i < ScreenHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(InkPoints(), diagonal);
  cleardevice();
  rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  bar(INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX - 5);
  // The receding corner is the hard part. Its x is INT_MIN + 1 + INT_MAX = 0, a visible column,
  // while its y is INT_MIN - INT_MAX, which would wrap in 32 bits. Computed without wrapping it
  // lies far above the screen and nothing is drawn.
  bar3d(INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1, INT_MAX, 1);
  EXPECT_TRUE(InkPoints().empty());
}

TEST_F(DrawTest, ThickLinesAreThreePixelsWideAroundTheIdealLine) {
  setcolor(4);
  setlinestyle(0, 0, 3);
  // Thickness adds one pixel on either side across the line but does not lengthen it: rows 49 to
  // 51, still columns 100 to 104.
  line(100, 50, 104, 50);
  std::set<Point> expected;
  for (int y = 49; y <= 51; ++y) expected.merge(Row(y, 100, 104));
  EXPECT_EQ(InkPoints(), expected);

  cleardevice();
  line(300, 200, 300, 203);
  // merge adds to what the set holds, so the points of the previous line have to go first.
  expected.clear();
  for (int x = 299; x <= 301; ++x) expected.merge(Column(x, 200, 203));
  EXPECT_EQ(InkPoints(), expected);

  cleardevice();
  line(0, 0, 639, 0);  // along the top edge: the row above is off screen
  expected = Row(0, 0, 639);
  expected.merge(Row(1, 0, 639));
  EXPECT_EQ(InkPoints(), expected);

  cleardevice();
  // cleardevice leaves the line style alone, as the thick lines after each clearing show, so
  // thickness 1 must be set explicitly.
  setlinestyle(0, 0, 1);
  line(100, 50, 104, 50);
  EXPECT_EQ(InkPoints(), Row(50, 100, 104)) << "back to one pixel";
}

TEST_F(DrawTest, LineStyleRejectsThicknessesOtherThanOneAndThree) {
  setlinestyle(0, 0, 3);
  EXPECT_EQ(graphresult(), grOk);
  setlinestyle(0, 0, 2);
  EXPECT_EQ(graphresult(), grError);
  setcolor(1);
  line(10, 10, 20, 10);
  // Columns 10 to 20 are 11 pixels, times 3 rows gives 33. Had the refused call changed the
  // thickness to 1, the count would be 11.
  EXPECT_EQ(CountColour(1), 33) << "thickness 3 still in force";
}

// --- rectangles ----------------------------------------------------------------

TEST_F(DrawTest, RectangleOutlinesAllFourEdgesInclusive) {
  setcolor(7);
  rectangle(10, 20, 14, 23);
  std::set<Point> expected = Row(20, 10, 14);
  expected.merge(Row(23, 10, 14));
  expected.merge(Column(10, 20, 23));
  expected.merge(Column(14, 20, 23));
  EXPECT_EQ(InkPoints(), expected);
  cleardevice();
  rectangle(14, 23, 10, 20);
  EXPECT_EQ(InkPoints(), expected) << "corners given the other way round";
}

TEST_F(DrawTest, ThickRectangleHasSquareCornersAndAnOpenInside) {
  setcolor(15);
  setlinestyle(0, 0, 3);
  rectangle(268, 267, 370, 323);  // the answer box of the yes/no question
  const Bounds b = BoundsOf(InkPoints());
  // The outline runs along 268..370 and 267..323; thickness 3 pushes each side out by one pixel.
  EXPECT_EQ(b, (Bounds{267, 266, 371, 324}));
  for (auto [x, y] : std::vector<Point>{{267, 266}, {371, 266}, {267, 324}, {371, 324}})
    EXPECT_EQ(PixelAt(x, y), 15) << x << "," << y;
  // Multiplying by the condition expects 15 for points on the innermost row or column of the
  // outline and 0 elsewhere, here only at the centre point (319, 295).
  for (auto [x, y] : std::vector<Point>{{269, 268}, {369, 322}, {319, 295}, {269, 300}})
    EXPECT_EQ(PixelAt(x, y), 15 * (x == 269 || y == 268 || x == 369 || y == 322)) << x << "," << y;
  // These are opposite corners of the hole: columns 270 to 368 are 99 wide and rows 269 to 321 are
  // 53 high.
  EXPECT_EQ(PixelAt(270, 269), 0);
  EXPECT_EQ(PixelAt(368, 321), 0);
  // Outline area: outer 105 x 59 box minus the inner 99 x 53 hole.
  EXPECT_EQ(CountColour(15), 105 * 59 - 99 * 53);
}

TEST_F(DrawTest, ThickBorderAlongTheScreenEdgesKeepsItsInnerTwoRows) {
  setcolor(15);
  setlinestyle(0, 0, 3);
  rectangle(0, 0, getmaxx(), getmaxy());
  for (auto [x, y] :
       std::vector<Point>{{0, 0}, {639, 0}, {0, 479}, {639, 479}, {1, 1}, {638, 478}, {320, 1}, {1, 240}})
    EXPECT_EQ(PixelAt(x, y), 15) << x << "," << y;
  // One of the three border pixels falls off the screen on each side, so the border takes two. The
  // hole then spans 2..637 by 2..477, which is 636 x 476.
  EXPECT_EQ(PixelAt(2, 2), 0);
  EXPECT_EQ(PixelAt(637, 477), 0);
  EXPECT_EQ(CountColour(15), 640 * 480 - 636 * 476);
}

// --- bars ------------------------------------------------------------------------

TEST_F(DrawTest, BarFillsEdgesIncludedWithoutOutline) {
  // The drawing colour differs from the fill colour so that an outline, if one were drawn, would
  // show up in the count of 15 below.
  setcolor(15);
  setfillstyle(1, 4);
  bar(30, 40, 20, 35);  // corners in the other order
  std::set<Point> expected;
  for (int y = 35; y <= 40; ++y) expected.merge(Row(y, 20, 30));
  EXPECT_EQ(InkPoints(), expected);
  // 11 columns by 6 rows, both edges counted.
  EXPECT_EQ(CountColour(4), 66);
  EXPECT_EQ(CountColour(15), 0);
}

TEST_F(DrawTest, BarClipsAtEveryEdge) {
  setfillstyle(1, 2);
  bar(-10, -10, 9, 4);
  bar(630, 470, 700, 900);
  // The first bar keeps columns 0..9 and rows 0..4, the second columns 630..639 and rows 470..479.
  // They don't overlap, so the areas simply add up to 150.
  EXPECT_EQ(CountColour(2), 10 * 5 + 10 * 10);
  EXPECT_EQ(PixelAt(0, 0), 2);
  EXPECT_EQ(PixelAt(639, 479), 2);
  EXPECT_EQ(PixelAt(629, 479), 0);
  EXPECT_EQ(PixelAt(0, 5), 0);
}

TEST_F(DrawTest, EmptyFillPaintsBackground) {
  setfillstyle(1, 5);
  bar(0, 0, 99, 99);
  // Style 0 ignores the colour passed with it: the 5 given here is not painted, and the bar cuts a
  // 10 x 10 hole of colour 0.
  setfillstyle(0, 5);
  bar(10, 10, 19, 19);
  EXPECT_EQ(CountColour(5), 100 * 100 - 100);
  EXPECT_EQ(PixelAt(15, 15), 0);
}

TEST_F(DrawTest, Bar3dDrawsFaceOutlineAndRecedingTopAndSide) {
  // A board square: face 186..217 x 93..124, depth 7.
  setlinestyle(0, 0, 1);
  setcolor(7);
  setfillstyle(1, 8);
  // The last argument, when not 0, asks for the top edges. Depth moves the back edges right and up
  // by the same amount, so (217, 93) recedes to (224, 86), and (220, 90) lies three steps along
  // that edge.
  bar3d(186, 93, 217, 124, 7, 1);
  // The face: filled inside, outlined on its edges.
  EXPECT_EQ(PixelAt(200, 110), 8);
  EXPECT_EQ(PixelAt(187, 94), 8);
  for (auto [x, y] : std::vector<Point>{{186, 93}, {217, 93}, {186, 124}, {217, 124}, {200, 93}, {186, 110}})
    EXPECT_EQ(PixelAt(x, y), 7) << x << "," << y;
  // The receding edges, 7 right and 7 up.
  for (auto [x, y] : std::vector<Point>{
           {193, 86}, {224, 86}, {224, 117}, {224, 100}, {200, 86}, {190, 89}, {220, 90}, {220, 121}})
    EXPECT_EQ(PixelAt(x, y), 7) << x << "," << y;
  // Side and top are not filled; nothing beyond the block.
  EXPECT_EQ(PixelAt(221, 105), 0);
  EXPECT_EQ(PixelAt(200, 90), 0);
  EXPECT_EQ(BoundsOf(InkPoints()), (Bounds{186, 86, 224, 124}));
  // The outline covers the edge of the face, which leaves columns 187..216 and rows 94..123 in the
  // fill colour.
  EXPECT_EQ(CountColour(8), 30 * 30);
}

TEST_F(DrawTest, Bar3dWithoutTopLeavesTheTopOpen) {
  setcolor(7);
  setfillstyle(1, 1);
  bar3d(100, 100, 120, 130, 5, 0);
  // The front corner (120, 100) moved by the depth of 5. The side is drawn even without a top, so
  // its back edge runs down column 125.
  EXPECT_EQ(PixelAt(125, 95), 7) << "back corner of the side";
  EXPECT_EQ(PixelAt(110, 95), 0) << "no top edge";
  EXPECT_EQ(PixelAt(102, 98), 0) << "no left receding edge";
  EXPECT_EQ(PixelAt(125, 115), 7);
}

TEST_F(DrawTest, Bar3dFollowsTheLineStyle) {
  setcolor(15);
  setfillstyle(1, 1);
  setlinestyle(0, 0, 3);
  bar3d(100, 100, 120, 130, 5, 1);
  // The left edge is centred on column 100 and covers 99 to 101, so the fill first shows at 102.
  // The back edges widen likewise: column 125 reaches 126 and row 95 reaches 94.
  EXPECT_EQ(PixelAt(99, 115), 15);
  EXPECT_EQ(PixelAt(101, 115), 15);
  EXPECT_EQ(PixelAt(102, 115), 1);
  EXPECT_EQ(PixelAt(126, 115), 15);
  EXPECT_EQ(PixelAt(110, 94), 15);
}

// --- position, clearing, colours -------------------------------------------------

TEST_F(DrawTest, CurrentPositionAndClearing) {
  moveto(123, 45);
  EXPECT_EQ(getx(), 123);
  EXPECT_EQ(gety(), 45);
  setfillstyle(1, 3);
  bar(0, 0, 639, 479);
  // Clearing does two things: it fills the frame with index 0 and sends the current position back
  // to the origin.
  cleardevice();
  EXPECT_EQ(CountColour(0), ScreenWidth * ScreenHeight);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
}

TEST_F(DrawTest, ColoursOutsideThePaletteAreRefused) {
  setcolor(12);
  // Valid colours are 0 to 15. A refused value is reported through graphresult and the earlier
  // setting stays in force.
  setcolor(16);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(getcolor(), 12);
  setbkcolor(-1);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(getbkcolor(), 0);
  setfillstyle(1, 99);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(DrawTest, BackgroundColourRecoloursEverythingDrawnInColourZero) {
  setfillstyle(1, 4);
  bar(0, 0, 9, 9);
  setfillstyle(1, 0);
  // Pixels painted in 0 are stored just like untouched ones, so both must follow the background
  // colour later.
  bar(5, 5, 9, 9);  // drawn in 0 after the fact
  std::vector<std::uint32_t> pixels(ScreenWidth * ScreenHeight);
  ConvertFrame(CurrentFrame(), pixels.data());
  EXPECT_EQ(pixels[0], 0xFFAA0000u);
  EXPECT_EQ(pixels[9 * ScreenWidth + 9], 0xFF000000u);
  EXPECT_EQ(pixels[479 * ScreenWidth + 639], 0xFF000000u);

  // Only the colour shown for index 0 changes. The frame stores indices, and ConvertFrame looks
  // colours up each time it runs, so no pixel has to be redrawn.
  setbkcolor(1);
  EXPECT_EQ(getbkcolor(), 1);
  ConvertFrame(CurrentFrame(), pixels.data());
  EXPECT_EQ(pixels[0], 0xFFAA0000u) << "colour 4 stays red";
  EXPECT_EQ(pixels[9 * ScreenWidth + 9], 0xFF0000AAu);
  EXPECT_EQ(pixels[479 * ScreenWidth + 639], 0xFF0000AAu);
  EXPECT_EQ(PixelAt(9, 9), 0) << "the frame keeps index 0";

  // The background colour outlives the clearing, so the former red corner now turns blue.
  cleardevice();
  ConvertFrame(CurrentFrame(), pixels.data());
  EXPECT_EQ(pixels[0], 0xFF0000AAu) << "a cleared screen shows the background";
}

TEST_F(DrawTest, ConvertsToCanvasBytesTooWithTheBackgroundForIndexZero) {
  setbkcolor(1);
  setfillstyle(1, 14);
  bar(0, 0, 0, 0);
  std::vector<std::uint32_t> pixels(ScreenWidth * ScreenHeight);
  ConvertFrame(CurrentFrame(), pixels.data(), PixelLayout::RgbaBytes);
  // Copies the pixel out byte by byte in memory order, so the check holds whatever the byte order
  // of the machine.
  const auto bytes = [&](int x, int y) {
    std::array<std::uint8_t, 4> rgba{};
    std::memcpy(rgba.data(), &pixels[static_cast<std::size_t>(y * ScreenWidth + x)], 4);
    return rgba;
  };
  EXPECT_EQ(bytes(0, 0), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0x55, 0xFF}));  // yellow
  EXPECT_EQ(bytes(1, 0), (std::array<std::uint8_t, 4>{0x00, 0x00, 0xAA, 0xFF}));  // blue
  EXPECT_EQ(bytes(639, 479), (std::array<std::uint8_t, 4>{0x00, 0x00, 0xAA, 0xFF}));
}

TEST_F(DrawTest, ConvertsOnlyTheRectangleAskedForHeldToTheScreen) {
  setfillstyle(1, 4);
  bar(0, 0, 639, 479);
  // 7 marks pixels that were not written; the converted ones here are 0xFFAA0000.
  std::vector<std::uint32_t> pixels(ScreenWidth * ScreenHeight, 7u);
  // A rectangle over the right edge: only its part on the screen is written.
  ConvertFrameRect(CurrentFrame(), PixelRect{630, 10, 20, 2}, pixels.data());
  // The rectangle covers rows 10 and 11, and its columns 630..649 are cut at 639. Rows 9 and 12
  // are looked at to catch writes just outside it. Pixels land at their screen position in a
  // full-size buffer and are not packed together.
  for (int y = 9; y <= 12; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const bool inside = x >= 630 && y >= 10 && y < 12;
      EXPECT_EQ(pixels[static_cast<std::size_t>(y * ScreenWidth + x)], inside ? 0xFFAA0000u : 7u)
          << x << "," << y;
    }
  }
  std::vector<std::uint32_t> whole(ScreenWidth * ScreenHeight);
  ConvertFrame(CurrentFrame(), whole.data());
  // The same buffer is used again, so equality also shows that no marker value is left.
  ConvertFrameRect(CurrentFrame(), WholeScreen, pixels.data());
  EXPECT_EQ(pixels, whole);
  ConvertFrameRect(CurrentFrame(), PixelRect{}, pixels.data());
  EXPECT_EQ(pixels, whole) << "an empty rectangle writes nothing";
}

TEST(PaletteTest, IsTheStandardSixteenColours) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Entries are plain red, green, blue values without alpha; the conversions set the alpha byte to
  // 0xFF.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(EgaPalette[i], expected[i]) << i;
}

TEST_F(DrawTest, GenerationChangesOnlyWhenTheFrameChanges) {
  // Asks for the current frame on every call, so each comparison sees the latest number.
  const auto generation = [] { return CurrentFrame().Generation; };
  std::uint64_t before = generation();
  setfillstyle(1, 6);
  bar(10, 10, 20, 20);
  EXPECT_NE(generation(), before);

  before = generation();
  bar(10, 10, 20, 20);       // the same again
  line(-10, -10, -20, -20);  // wholly off screen
  setcolor(6);
  line(10, 10, 20, 20);  // over pixels that already are 6
  EXPECT_EQ(generation(), before);

  // No stored index changes here, but the picture shown does, so a new background counts as a
  // change while setting the same one again does not.
  setbkcolor(2);
  EXPECT_NE(generation(), before);
  before = generation();
  setbkcolor(2);
  EXPECT_EQ(generation(), before);

  // The bar drawn above is still there, so this clearing has pixels to change.
  cleardevice();
  EXPECT_NE(generation(), before);
}

// What the platform hands the backend: every changed pixel lies in the
// rectangle, and nothing that changed no pixel adds to it.
TEST_F(DrawTest, FrameChangesCoverWhatEachOperationChanged) {
  // Drops whatever was gathered before the first case, which would otherwise be joined to its
  // rectangle.
  TakeFrameChanges();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; they share state
    // only through the screen and the drawing settings.
    void (*draw)();
    PixelRect changed;
  };
  // The cases run in this order on one screen and each depends on what the earlier ones left. The
  // half-over bar covers rows 150 to 160, but rows up to 154 already hold colour 6, so only 155 to
  // 160 are reported: 6 rows, 62 columns wide. The thick line is cut to columns 0..10 and rows
  // 199..201.
  const Case cases[] = {
      {"bar",
       [] {
         setfillstyle(1, 6);
         bar(186, 93, 247, 154);
       },
       {186, 93, 62, 62}},
      {"the same bar again",
       [] {
         setfillstyle(1, 6);
         bar(186, 93, 247, 154);
       },
       {}},
      {"a bar half over the same colour",
       [] {
         setfillstyle(1, 6);
         bar(186, 150, 247, 160);
       },
       {186, 155, 62, 6}},
      {"a pixel far away",
       [] {
         setfillstyle(1, 4);
         // Reported as a single pixel: the rectangles taken after the earlier cases no longer
         // count.
         bar(400, 300, 400, 300);
       },
       {400, 300, 1, 1}},
      {"a line off the screen", [] { line(-10, -10, -20, -20); }, {}},
      {"a clipped thick line",
       [] {
         setcolor(14);
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         line(-5, 200, 10, 200);
       },
       {0, 199, 11, 3}},
      {"a rectangle",
       [] {
         setcolor(2);
         // The thick style of the previous case is still in force; without this the outline would
         // spread past the 3 x 4 rectangle expected.
         setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
         rectangle(5, 6, 7, 9);
       },
       {5, 6, 3, 4}},
      {"a new background", [] { setbkcolor(1); }, WholeScreen},
      {"the same background", [] { setbkcolor(1); }, {}},
      {"clearing", [] { cleardevice(); }, WholeScreen},
      {"clearing a clear screen", [] { cleardevice(); }, {}},
  };
  for (const Case& c : cases) {
    c.draw();
    EXPECT_EQ(TakeFrameChanges(), c.changed) << c.name;
    // Taking empties the record, so a second take right after the first finds nothing.
    EXPECT_TRUE(TakeFrameChanges().Empty()) << c.name << ": taken";
  }
}

TEST_F(DrawTest, FrameChangesAddUpUntilTaken) {
  TakeFrameChanges();
  setfillstyle(1, 3);
  bar(10, 20, 10, 20);
  bar(30, 5, 31, 6);
  const std::uint64_t generation = CurrentFrame().Generation;
  // The smallest rectangle around both bars: columns 10..31 and rows 5..20, so 22 by 16. It also
  // takes in pixels between them that did not change.
  EXPECT_EQ(TakeFrameChanges(), (PixelRect{10, 5, 22, 16}));
  EXPECT_EQ(CurrentFrame().Generation, generation) << "taking is not a change";
}

TEST_F(DrawTest, TextReportsTheStrokesItDrew) {
  TakeFrameChanges();
  setcolor(15);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(100, 100, "Kelmory");
  const PixelRect changed = TakeFrameChanges();
  ASSERT_FALSE(changed.Empty());
  const Ink ink = FindInk(15);
  // Right and Bottom name the last inked pixel, hence the + 1 for width and height. Exact equality
  // means the report fits the strokes tightly, with no margin.
  EXPECT_EQ(changed, (PixelRect{ink.Left, ink.Top, ink.Right - ink.Left + 1, ink.Bottom - ink.Top + 1}));
}

TEST(PixelRectTest, UnitedHoldsBothAndIgnoresEmpty) {
  const PixelRect a{10, 20, 5, 5}, b{0, 30, 2, 1}, none{};
  // a covers columns 10..14 and rows 20..24, b columns 0..1 and row 30, so together they span
  // 0..14 by 20..30, which is 15 by 11.
  EXPECT_EQ(a.United(b), (PixelRect{0, 20, 15, 11}));
  EXPECT_EQ(b.United(a), (PixelRect{0, 20, 15, 11}));
  // An empty rectangle still has a position, here (0, 0). If it were joined like the others, a
  // would be stretched to the top left corner.
  EXPECT_EQ(a.United(none), a);
  EXPECT_EQ(none.United(a), a);
  EXPECT_TRUE(none.United(none).Empty());
}

}  // namespace
