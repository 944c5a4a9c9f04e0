// Stroked text: metrics of the two fonts, sizes, justification in both
// directions, the pen, erasing, bytes without a glyph, and a font put in
// place of the Small one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_data.h"
#include "platform/graphics/surface.h"
#include "support/fixed_pitch_font.h"
#include "support/graph_fixture.h"

namespace {

// Adds nothing to the fixture, but gives these tests a suite name of their own and the
// parametrised suites a common base.
class TextTest : public GraphicsTest {};

// --- metrics -------------------------------------------------------------------

struct WidthCase {
  const char* name;
  int font, size;
  const char* text;
  int width;
};

class TextWidthTest : public TextTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TextWidthTest, MatchesTheLayoutFigures) {
  const WidthCase& c = GetParam();
  settextstyle(c.font, 0, c.size);
  EXPECT_EQ(textwidth(c.text), c.width);
  // Direction 1 turns the text upright. The width is measured along the writing, so it must not
  // change.
  settextstyle(c.font, 1, c.size);
  EXPECT_EQ(textwidth(c.text), c.width) << "the same along vertical text";
}

// At size 4 a blank is 16 and a zero 17, so the pair takes 33, and eight such pairs take 264. Size
// 7 doubles the font: 32 for the blank and 34.75, rounded to 35, for the zero make 67.
INSTANTIATE_TEST_SUITE_P(
    Figures, TextWidthTest,
    ::testing::Values(WidthCase{"TriplexBlank", 1, 4, " ", 16}, WidthCase{"TriplexZero", 1, 4, "0", 17},
                      WidthCase{"TriplexBlankZero", 1, 4, " 0", 33}, WidthCase{"TriplexYes", 1, 4, "Yes", 51},
                      WidthCase{"TriplexScale", 1, 4, " 0 1 2 3 4 5 6 7", 8 * 33},
                      WidthCase{"TriplexEmpty", 1, 4, "", 0}, WidthCase{"TriplexAtSize7", 1, 7, " 0", 67}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextTest, TriplexDigitsAreFifteenToEighteenWide) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  for (char d = '0'; d <= '9'; ++d) {
    const int w = textwidth(std::string(1, d));
    EXPECT_GE(w, 15) << d;
    EXPECT_LE(w, 18) << d;
  }
}

TEST_F(TextTest, CellHeightIsTheSameForEveryString) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  // The height is that of the font's cell, so descenders make no difference and even the empty
  // string has the full height.
  for (const char* s : {"", "Y", "D", "0", "gjpqy", "Battle #12"}) EXPECT_EQ(textheight(s), 28) << s;
  settextstyle(SMALL_FONT, 0, 7);
  for (const char* s : {"", "W", "A", "gjpqy"}) EXPECT_EQ(textheight(s), 16) << s;
}

TEST_F(TextTest, TriplexCapitalsStandAbout21PixelsHigh) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  // Justified to the top, the cell begins on row 100, so the first inked row shows how far down
  // the capitals start.
  settextjustify(0, 2);
  outtextxy(100, 100, "HEIM");
  const Bounds b = BoundsOf(InkPoints());
  EXPECT_EQ(b.top, 100) << "capitals reach the top of the cell";
  // The difference is one less than the number of rows, so 20 to 22 stands for 21 to 23 inked
  // rows.
  EXPECT_GE(b.bottom - b.top, 20);
  EXPECT_LE(b.bottom - b.top, 22);
}

TEST_F(TextTest, SmallCharactersAreAboutSixPixelsWideAtSizeFour) {
  const std::string text = "The rules are simple.  Each player takes turns";
  // The average is taken anew at each call from the style then in force, so one lambda serves both
  // sizes.
  const auto average = [&] {
    return static_cast<double>(textwidth(text)) / static_cast<double>(text.size());
  };
  settextstyle(SMALL_FONT, 0, 4);
  EXPECT_GT(average(), 4.5);
  EXPECT_LT(average(), 7.0);
  EXPECT_EQ(textheight("A"), 8);
  settextstyle(SMALL_FONT, 0, 7);
  EXPECT_GT(average(), 9.0);
  EXPECT_LT(average(), 14.0);
}

// Expected figures for one size, worked out from the unscaled 28 and 17.375. At size 8 the factor
// is 5/2: the height is 70, and the width 43.4375 rounds to 43.
struct SizeCase {
  int size;
  int triplexHeight;  // 28 scaled, rounded
  int zeroWidth;      // 17.375 scaled, rounded
};

class TextSizeTest : public TextTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSizeTest, SizesScaleByTheirFractions) {
  const SizeCase& c = GetParam();
  settextstyle(TRIPLEX_FONT, 0, c.size);
  EXPECT_EQ(textheight("A"), c.triplexHeight);
  EXPECT_EQ(textwidth("0"), c.zeroWidth);
}

// 1 -> 3/5, 2 -> 2/3, 3 -> 3/4, 4 -> 1, 5 -> 4/3, 6 -> 5/3, 7 -> 2, 8 -> 5/2, 9 -> 3, 10 -> 4;
// larger sizes are taken as 10.
INSTANTIATE_TEST_SUITE_P(Sizes, TextSizeTest,
                         ::testing::Values(SizeCase{1, 17, 10}, SizeCase{2, 19, 12}, SizeCase{3, 21, 13},
                                           SizeCase{4, 28, 17}, SizeCase{5, 37, 23}, SizeCase{6, 47, 29},
                                           SizeCase{7, 56, 35}, SizeCase{8, 70, 43}, SizeCase{9, 84, 52},
                                           SizeCase{10, 112, 70}, SizeCase{11, 112, 70}),
                         [](const auto& p) { return "Size" + std::to_string(p.param.size); });

TEST_F(TextTest, UserCharSizeHoldsUntilTheNextTextStyle) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  // The first pair scales the width and the second the height: 16 * 2 / 1 = 32 and 28 * 3 / 1 =
  // 84.
  setusercharsize(2, 1, 3, 1);
  EXPECT_EQ(textwidth(" "), 32);
  EXPECT_EQ(textheight("A"), 84);
  settextstyle(TRIPLEX_FONT, 0, 0);
  EXPECT_EQ(textwidth(" "), 32) << "size 0 keeps the user size";
  settextstyle(TRIPLEX_FONT, 0, 4);
  EXPECT_EQ(textwidth(" "), 16);
  // A divisor of 0 is refused, and the scale in force before the call stays.
  setusercharsize(1, 0, 1, 1);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(textwidth(" "), 16);
}

TEST_F(TextTest, DefaultFontGrowsInWholeSteps) {
  settextstyle(DEFAULT_FONT, 0, 1);
  EXPECT_EQ(textheight("A"), 8);
  // This font is 8 pixels high and is multiplied by the size itself, not by the table of
  // fractions: 8 * 3 = 24.
  settextstyle(DEFAULT_FONT, 0, 3);
  EXPECT_EQ(textheight("A"), 24);
}

TEST_F(TextTest, FontsThatAreNotBuiltInAreReported) {
  // Number 4 is a valid font number without built-in data, while 11 below is not a font number at
  // all, so the two give different errors.
  settextstyle(4, 0, 4);
  EXPECT_EQ(graphresult(), grFontNotFound);
  EXPECT_EQ(grapherrormsg(grFontNotFound), "Font file not found (FONT4.CHR)");
  // The default font is used at the size asked for: 8 * 4 = 32.
  EXPECT_EQ(textheight("A"), 32) << "the default font stands in";
  settextstyle(11, 0, 4);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  // Each graphresult() clears the error before it, so every check here sees only the call just
  // above it.
  settextstyle(TRIPLEX_FONT, 2, 4);
  EXPECT_EQ(graphresult(), grError);
  settextjustify(3, 0);
  EXPECT_EQ(graphresult(), grError);
}

// --- drawing and justification ---------------------------------------------------

// Draws `text` with the given justification and returns its pixels.
std::set<Point> Draw(int direction, int horiz, int vert, int x, int y, const char* text) {
  // The frame is cleared first, so the returned points belong to this text alone. The colour is
  // not set here and the caller's stays in force. The style and justification set here last beyond
  // the call.
  cleardevice();
  settextstyle(TRIPLEX_FONT, direction, 4);
  settextjustify(horiz, vert);
  outtextxy(x, y, text);
  return InkPoints();
}

struct JustifyCase {
  int horiz, vert;
  int dx, dy;  // shift against left/top (horizontal) or left/bottom (vertical)
};

std::string JustifyName(const ::testing::TestParamInfo<JustifyCase>& info) {
  static const char* const horiz[] = {"Left", "Centre", "Right"};
  static const char* const vert[] = {"Bottom", "Middle", "Top"};
  // The values are used directly as array indexes, so every case must keep both within 0 to 2.
  // Vertical 0 is the bottom and 2 the top.
  return std::string(horiz[info.param.horiz]) + vert[info.param.vert];
}

class HorizontalJustifyTest : public TextTest, public ::testing::WithParamInterface<JustifyCase> {};

// "Yes" is 51 wide and 28 high: centred is 25 and 14 back, right/bottom
// puts the last column and row of the box on the point.
TEST_P(HorizontalJustifyTest, PlacesTheBoxAgainstThePoint) {
  const JustifyCase& c = GetParam();
  const std::set<Point> reference = Draw(0, 0, 2, 300, 200, "Yes");
  ASSERT_FALSE(reference.empty());
  // Whole sets of pixels are compared, so the letters must keep their exact shape as well as land
  // in the right place.
  EXPECT_EQ(Draw(0, c.horiz, c.vert, 300, 200, "Yes"), Shifted(reference, c.dx, c.dy));
}

INSTANTIATE_TEST_SUITE_P(Both, HorizontalJustifyTest,
                         ::testing::Values(JustifyCase{0, 2, 0, 0}, JustifyCase{1, 2, -25, 0},
                                           JustifyCase{2, 2, -50, 0}, JustifyCase{0, 1, 0, -14},
                                           JustifyCase{0, 0, 0, -27}, JustifyCase{1, 1, -25, -14},
                                           JustifyCase{2, 0, -50, -27}),
                         JustifyName);

TEST_F(TextTest, LeftTopTextStaysInsideItsBox) {
  const Bounds b = BoundsOf(Draw(0, 0, 2, 300, 200, "Yes"));
  EXPECT_GE(b.left, 300);
  // The box covers 51 columns starting at 300, so its last column is 350.
  EXPECT_LE(b.right, 300 + 51 - 1);
  EXPECT_EQ(b.top, 200);
  EXPECT_LE(b.bottom, 200 + 28 - 1);
}

TEST_F(TextTest, CentredAnswerStandsInTheMiddleOfTheAnswerBox) {
  const Bounds b = BoundsOf(Draw(0, 1, 1, 319, 295, "Yes"));
  // The box starts 25 left of 319 and 14 above 295. It covers x 294 to 344 and y 281 to 308.
  EXPECT_GE(b.left, 294);
  EXPECT_LE(b.right, 344);
  // The sum of both edges is compared with twice the centre to avoid halves. A difference of 2
  // means the ink is one pixel off centre.
  EXPECT_LE(std::abs((b.left + b.right) - 2 * 319), 2);
  EXPECT_GE(b.top, 281);
  EXPECT_LE(b.bottom, 308);
}

TEST_F(TextTest, VerticalTextIsHorizontalTextTurnedAQuarterAnticlockwise) {
  const std::set<Point> flat = Draw(0, 0, 2, 100, 100, "Kelmory 0");
  const std::set<Point> upright = Draw(1, 0, 0, 300, 400, "Kelmory 0");
  std::set<Point> turned;
  // A step to the right becomes a step up, and a step down becomes a step to the right. The flat
  // point (110, 105) turns into (305, 390).
  for (auto [x, y] : flat) turned.insert({300 + (y - 100), 400 - (x - 100)});
  EXPECT_EQ(upright, turned);
}

class VerticalJustifyTest : public TextTest, public ::testing::WithParamInterface<JustifyCase> {};

// Along x the 28-pixel cell, along y the 51-pixel length of "Yes".
TEST_P(VerticalJustifyTest, HorizActsAlongXAndVertAlongY) {
  const JustifyCase& c = GetParam();
  const std::set<Point> reference = Draw(1, 0, 0, 300, 300, "Yes");
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(Draw(1, c.horiz, c.vert, 300, 300, "Yes"), Shifted(reference, c.dx, c.dy));
}

// Upright text runs upward from y, so the reference covers rows 250 to 300. Moving it down by 50
// puts its top end on the point, and 25 puts its middle there.
INSTANTIATE_TEST_SUITE_P(Both, VerticalJustifyTest,
                         ::testing::Values(JustifyCase{1, 0, -14, 0}, JustifyCase{2, 0, -27, 0},
                                           JustifyCase{0, 1, 0, 25}, JustifyCase{0, 2, 0, 50},
                                           JustifyCase{1, 1, -14, 25}),
                         JustifyName);

TEST_F(TextTest, LeftBottomVerticalTextLiesRightOfXAndUpwardFromY) {
  const Bounds b = BoundsOf(Draw(1, 0, 0, 300, 300, "Yes"));
  EXPECT_EQ(b.left, 300) << "the tops of the letters face left, at x";
  EXPECT_LE(b.right, 327);
  EXPECT_LE(b.bottom, 300);
  // The 51 pixels of "Yes" count the starting row, so the highest row is 250.
  EXPECT_GE(b.top, 300 - 50);
}

TEST_F(TextTest, ScoreScaleDigitsStandBesideTheirBoxes) {
  // Set before the call because Draw leaves the colour alone.
  setcolor(3);
  Draw(1, 0, 0, 0, 479, " 0 1 2 3 4 5 6 7");
  std::vector<int> inkPerLevel(8, 0);
  for (auto [x, y] : InkPoints()) {
    EXPECT_LE(x, 27) << "inside the 28-pixel column left of the score boxes";
    // Box n spans y 446-33n .. 479-33n; its digit takes its upper half.
    const int level = (479 - y) / 33;
    // These two checks stop the test before `level` is used as an index into the eight counters.
    ASSERT_GE(level, 0);
    ASSERT_LE(level, 7) << "y " << y;
    EXPECT_GE(y, 446 - 33 * level);
    // The blank takes the lower 16 rows of each pair, so the digit of box 0 cannot begin below row
    // 479 - 16 = 463.
    EXPECT_LE(y, 463 - 33 * level) << "digit " << level << " in the upper half of its box";
    ++inkPerLevel[static_cast<std::size_t>(level)];
  }
  // A count for each level catches a digit that is absent, which the position checks alone would
  // let pass.
  for (std::size_t n = 0; n < 8; ++n) EXPECT_GT(inkPerLevel[n], 20) << "digit " << n;
}

TEST_F(TextTest, TextIsClippedWithoutWrappingIntoOtherRows) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  settextjustify(0, 2);
  // The text runs over the right edge at 639. If it wrapped, pixels would turn up at the left,
  // with x below 620.
  outtextxy(620, 100, "WWWW");
  for (auto [x, y] : InkPoints()) {
    EXPECT_GE(x, 620);
    EXPECT_GE(y, 100);
  }
  cleardevice();
  // Cut off at the left and at the bottom, this is the only text in the frame that should leave
  // visible pixels.
  outtextxy(-40, 470, "Kelmory");
  // At the ends of the int range, adding a glyph's offset could overflow. These strings must draw
  // nothing, and as the frame is not cleared in between, stray pixels would be caught by the loop
  // below.
  outtextxy(INT_MAX, INT_MAX, "Kelmory");
  outtextxy(INT_MIN, INT_MIN, "Kelmory");
  settextstyle(TRIPLEX_FONT, 1, 10);
  outtextxy(INT_MAX - 3, 5, "Kelmory");
  // Without this check, an empty frame would pass the loop below unnoticed.
  ASSERT_FALSE(InkPoints().empty());
  for (auto [x, y] : InkPoints()) {
    EXPECT_LT(x, 100);
    EXPECT_GE(y, 470);
  }
}

// --- the pen, colours, bytes without glyphs ----------------------------------------

TEST_F(TextTest, OuttextMovesThePenOnlyForLeftJustifiedHorizontalText) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  settextjustify(0, 2);
  moveto(10, 20);
  outtext("Yes");
  // The pen moves on by the width of the text: 10 + 51 = 61, and after a second "Yes" in the later
  // part 112.
  EXPECT_EQ(getx(), 61);
  EXPECT_EQ(gety(), 20);
  const std::set<Point> pieces = InkPoints();
  cleardevice();
  outtextxy(10, 20, "YesYes");
  const std::set<Point> whole = InkPoints();
  cleardevice();
  moveto(10, 20);
  outtext("Yes");
  outtext("Yes");
  EXPECT_EQ(InkPoints(), whole) << "two pieces join like one string";
  EXPECT_EQ(getx(), 112);
  EXPECT_FALSE(pieces.empty());

  // Centred text must leave the pen where it was, and so must upright text further down, even
  // though that is justified to the left.
  settextjustify(1, 2);
  moveto(300, 100);
  outtext("Yes");
  EXPECT_EQ(getx(), 300);
  settextstyle(TRIPLEX_FONT, 1, 4);
  settextjustify(0, 0);
  outtext("Yes");
  EXPECT_EQ(getx(), 300);
  EXPECT_EQ(gety(), 100);

  settextstyle(TRIPLEX_FONT, 0, 4);
  moveto(5, 5);
  outtextxy(200, 200, "Yes");
  EXPECT_EQ(getx(), 5) << "outtextxy leaves the pen alone";
}

TEST_F(TextTest, TextIsDrawnInTheCurrentColourAndColourZeroErasesIt) {
  settextstyle(SMALL_FONT, 0, 7);
  settextjustify(1, 1);
  setcolor(2);
  outtextxy(319, 463, "You are not allowed to move there.");
  const int drawn = CountColour(2);
  EXPECT_GT(drawn, 200);
  // Every pixel is either text colour or 0, so the text used no third colour.
  EXPECT_EQ(drawn + CountColour(0), ScreenWidth * ScreenHeight);
  setcolor(0);
  // The same text, place and style cover the same pixels again, so drawing in colour 0 removes all
  // of them.
  outtextxy(319, 463, "You are not allowed to move there.");
  EXPECT_EQ(CountColour(0), ScreenWidth * ScreenHeight) << "no trace left";
}

TEST_F(TextTest, BytesWithoutAGlyphDrawNothingAndTakeNoWidth) {
  settextstyle(TRIPLEX_FONT, 0, 4);
  settextjustify(0, 2);
  // The length is given because the text begins with a zero byte, at which the string would
  // otherwise end at once.
  const std::string noGlyphs = std::string("\x00\x01\t\n\r\x1a\x1b\x7f\x80\xc4\xff", 11);
  EXPECT_EQ(textwidth(noGlyphs), 0);
  outtextxy(100, 100, noGlyphs);
  moveto(100, 100);
  outtext(noGlyphs);
  EXPECT_TRUE(InkPoints().empty());
  EXPECT_EQ(getx(), 100);
  const std::set<Point> plain = Draw(0, 0, 2, 100, 100, "AB");
  // Bytes without a glyph between two letters add no gap, and the newline does not start a new
  // line.
  EXPECT_EQ(textwidth(std::string("A\x80\nB")), textwidth("AB"));
  EXPECT_EQ(Draw(0, 0, 2, 100, 100, "A\x80\nB"), plain);
}

// --- another font in the Small slot ------------------------------------------------

TEST_F(TextTest, FixedPitchFontTakesTheSmallSlot) {
  // The font object is a temporary and is gone after this statement, so everything drawn below
  // relies on the library's copy. The last argument is the text size at which the 12 by 12 cell
  // comes out exactly, which is why size 7 is chosen next.
  ASSERT_EQ(registerbgifont(FixedPitchFont(SMALL_FONT, 12, 12, 7).Data()), SMALL_FONT)
      << "the library keeps its own copy";
  settextstyle(SMALL_FONT, 0, 7);
  settextjustify(0, 2);
  EXPECT_EQ(textwidth("W"), 12);
  EXPECT_EQ(textwidth(" "), 12);
  EXPECT_EQ(textheight("A"), 12);
  // The string has 25 characters, blanks and the full stop included, and each takes 12 pixels.
  EXPECT_EQ(textwidth("Play goes up to 7 points."), 25 * 12);
  moveto(12, 12);
  outtext("INSTRUCTIONS");
  // Twelve letters of 12 pixels move the pen from 12 to 156, so the last column the text may use
  // is 155.
  EXPECT_EQ(getx(), 12 + 12 * 12);
  const Bounds b = BoundsOf(InkPoints());
  EXPECT_GE(b.left, 12);
  EXPECT_LE(b.right, 12 + 12 * 12 - 1);
  EXPECT_GE(b.top, 12);
  EXPECT_LE(b.bottom, 23);
  settextstyle(TRIPLEX_FONT, 0, 4);
  EXPECT_EQ(textheight("A"), 28) << "Triplex untouched";

  // The reset drops the registered font, and the same style then measures 16 again instead of 12.
  ResetGraphicsLibrary();
  settextstyle(SMALL_FONT, 0, 7);
  EXPECT_EQ(textheight("A"), 16) << "the real Small font is back";
}

TEST_F(TextTest, FixedPitchFontIsExactAtOtherSizes) {
  registerbgifont(FixedPitchFont(TRIPLEX_FONT, 10, 20, 4).Data());
  settextstyle(TRIPLEX_FONT, 0, 4);
  EXPECT_EQ(textwidth("abc"), 30);
  EXPECT_EQ(textheight("a"), 20);
  // Registering changes the font under its number at once: the style set above stays in force and
  // now measures with the built-in glyphs.
  registerbgifont(TriplexFont);
  EXPECT_EQ(textwidth("Yes"), 51);
}

}  // namespace
