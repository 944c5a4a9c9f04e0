// The 80x25 text screen: its cells, cursor and colours as the console
// operations write them, and its picture in the 8x16 glyphs made from the
// console font at build time.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes text to a TextScreen and checks the outcome on two levels: the cells and the cursor, and
// the pixels of the Frame that Picture() gives. For the first, RowText turns a row of cells back
// into a string. For the second, CellDrawn works out a cell's pixels anew from TextGlyphs and the
// cell's colours and compares them with the frame. Ink serves the test of the font table itself
// and tells whether a glyph has a set bit in one of its rows.
bool Ink(std::uint8_t ch) {
  for (std::uint8_t row : TextGlyphs[ch])
    if (row != 0) return true;
  return false;
}

// The row of characters on the screen, trailing blanks cut.
std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < TextColumns; ++column) text += static_cast<char>(screen.At(column, row).Char);
  // In a blank row find_last_not_of gives npos, and npos + 1 wraps round to 0, so the result is
  // the empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// True when the cell's pixels are its glyph in its colours.
::testing::AssertionResult CellDrawn(const TextScreen& screen, int column, int row) {
  const TextScreen::Cell cell = screen.At(column, row);
  const Frame& picture = screen.Picture();
  for (int y = 0; y < TextGlyphHeight; ++y) {
    for (int x = 0; x < TextGlyphWidth; ++x) {
      // The top bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
      const bool ink = (TextGlyphs[cell.Char][y] & (0x80 >> x)) != 0;
      const int want = ink ? cell.Foreground : cell.Background;
      // The cell at column 2, row 1 begins at pixel x = 16 and 16 pixel rows below TextScreenTop.
      const int got = picture.Pixels[TextScreenTop + row * TextGlyphHeight + y][column * TextGlyphWidth + x];
      if (got != want) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << " pixel " << x << "," << y
                                             << " is " << got << ", not " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TextGlyphs, EveryPrintableCharacterHasItsOwnGlyphAndNothingElseHasInk) {
  std::set<std::vector<std::uint8_t>> shapes;
  for (int ch = 0; ch < 256; ++ch) {
    const bool printable = ch > ' ' && ch < 127;
    EXPECT_EQ(Ink(static_cast<std::uint8_t>(ch)), printable) << "byte " << ch;
    // The set compares the bytes of the glyphs, so two equal shapes merge into one and the size
    // falls below 94, the number of codes from 33 to 126.
    if (printable) shapes.insert(std::vector<std::uint8_t>(TextGlyphs[ch], TextGlyphs[ch] + TextGlyphHeight));
  }
  EXPECT_EQ(shapes.size(), 94u) << "two characters share a glyph";
  // A VGA-style font: capitals stand on a baseline well above the cell's
  // bottom, with room for descenders below.
  EXPECT_NE(TextGlyphs['H'][11], 0);
  EXPECT_EQ(TextGlyphs['H'][12], 0);
  EXPECT_NE(TextGlyphs['g'][13], 0) << "g has no descender";
  // The OR is 0 only if both the first and the last pixel row are empty.
  EXPECT_EQ(TextGlyphs['H'][0] | TextGlyphs['H'][15], 0) << "no gap to the rows above and below";
}

TEST(TextScreen, StartsBlankLightGreyOnBlackWithTheCursorHome) {
  TextScreen screen;
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(screen.CursorRow(), 0);
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const TextScreen::Cell cell = screen.At(column, row);
      // These stop at the first wrong cell; otherwise a broken start could report up to 2000 cells
      // one by one.
      ASSERT_EQ(cell.Char, ' ');
      ASSERT_EQ(cell.Foreground, 7);
      ASSERT_EQ(cell.Background, 0);
    }
  }
  const Frame& picture = screen.Picture();
  EXPECT_EQ(picture.Background, 0);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(picture.Pixels[y][x], 0) << x << "," << y;
}

// A sequence of writes and what it leaves. Each string is a Write call of its own, so a case can
// also show that the cursor carries over between calls. Rows beyond those listed are not compared.
struct WriteCase {
  const char* name;
  std::vector<std::string> writes;
  int column, row;                // the cursor afterwards
  std::vector<std::string> rows;  // the screen's first rows afterwards
};

class TextScreenWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextScreenWrites, PutTheTextAndTheCursorWhereTheConsoleWould) {
  const WriteCase& c = GetParam();
  TextScreen screen;
  for (const std::string& text : c.writes) screen.Write(text);
  EXPECT_EQ(screen.CursorColumn(), c.column);
  EXPECT_EQ(screen.CursorRow(), c.row);
  for (std::size_t row = 0; row < c.rows.size(); ++row) {
    EXPECT_EQ(RowText(screen, static_cast<int>(row)), c.rows[row]) << "row " << row;
  }
}

// The wrap comes with the eightieth character, not the eighty-first: the cursor is then already at
// the start of row 1. That is why a line end right after 80 characters goes on to row 2 and leaves
// row 1 blank. A return only moves the cursor, so in "abc\rX" the X replaces the a and "bc" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextScreenWrites,
    ::testing::Values(WriteCase{"TextMovesTheCursorRight", {"Kel", "mory"}, 7, 0, {"Kelmory", ""}},
                      WriteCase{
                          "ALineEndGoesToTheNextRowsStart", {"ab\n", "\n", "cd"}, 2, 2, {"ab", "", "cd"}},
                      WriteCase{"ReturnGoesToTheRowsStart", {"abc\rX"}, 1, 0, {"Xbc"}},
                      WriteCase{"TheBellTakesNoCell", {"a\ab"}, 2, 0, {"ab"}},
                      WriteCase{"AnIndentIsBlankCells", {"   x"}, 4, 0, {"   x"}},
                      WriteCase{"TheEightyFirstCharacterWrapsToTheNextRow",
                                {std::string(80, 'a') + "b"},
                                1,
                                1,
                                {std::string(80, 'a'), "b"}},
                      WriteCase{"EightyCharactersThenALineEndLeaveABlankRow",
                                {std::string(80, 'a'), "\n", "b"},
                                1,
                                2,
                                {std::string(80, 'a'), "", "b"}}),
    [](const ::testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

TEST(TextScreen, ALineEndOnTheLastRowScrollsUpByOneRow) {
  TextScreen screen;
  // Writes A to Y, one letter to a row. The first 24 line ends move the cursor down; the last one
  // has no row left to go to.
  for (int row = 0; row < TextRows; ++row) screen.Write(std::string(1, static_cast<char>('A' + row)) + "\n");
  // 25 line ends: the screen scrolled once, "A" is gone, the cursor on the
  // blank last row.
  EXPECT_EQ(screen.CursorRow(), TextRows - 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(RowText(screen, 0), "B");
  EXPECT_EQ(RowText(screen, TextRows - 2), "Y");
  EXPECT_EQ(RowText(screen, TextRows - 1), "");
  // Scrolling must move the pixels along with the cells. Column 0 is where the letters are, so it
  // shows a picture left behind.
  for (int row = 0; row < TextRows; ++row) EXPECT_TRUE(CellDrawn(screen, 0, row));
}

TEST(TextScreen, ColoursApplyToLaterTextAndClearingUsesTheBackground) {
  TextScreen screen;
  screen.Write("a");
  screen.Colours(15, 1);
  screen.Write("b");
  EXPECT_EQ(screen.At(0, 0).Foreground, 7);
  EXPECT_EQ(screen.At(0, 0).Background, 0);
  EXPECT_EQ(screen.At(1, 0).Foreground, 15);
  EXPECT_EQ(screen.At(1, 0).Background, 1);
  EXPECT_TRUE(CellDrawn(screen, 0, 0));
  EXPECT_TRUE(CellDrawn(screen, 1, 0));

  screen.Colours(14, 4);
  screen.Clear();
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(screen.CursorRow(), 0);
  const Frame& picture = screen.Picture();
  for (int y = 0; y < ScreenHeight; ++y) {
    // The text area is 25 * 16 = 400 pixel rows high. Clearing fills it with the current
    // background, and the rest of the frame keeps colour 0.
    const bool text = y >= TextScreenTop && y < TextScreenTop + TextRows * TextGlyphHeight;
    // Steps of 7 save time and still fall on each of the 8 pixel positions within a cell in turn.
    for (int x = 0; x < ScreenWidth; x += 7) {
      ASSERT_EQ(picture.Pixels[y][x], text ? 4 : 0) << "pixel " << x << "," << y;
    }
  }
  // Colour numbers are taken modulo 16, as a text attribute's are.
  screen.Colours(0x1F, 0x12);
  screen.Write("c");
  EXPECT_EQ(screen.At(0, 0).Foreground, 15);
  EXPECT_EQ(screen.At(0, 0).Background, 2);
}

TEST(TextScreen, EachCellIsItsGlyphAtItsPlaceInTheFrame) {
  TextScreen screen;
  screen.Colours(15, 0);
  screen.Write("\nThank you\n");
  screen.Colours(7, 0);
  screen.Write(std::string(29, ' ') + "Kim~");
  // 29 blanks and four characters fill 33 columns, so 47 more reach column 79 exactly.
  screen.Write(std::string(TextColumns - 33, '#'));  // to the last column
  for (int column = 0; column < TextColumns; ++column) {
    // Row 0 was left blank by the leading line end; rows 1 and 2 hold the text.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(CellDrawn(screen, column, row));
  }
  const Frame& picture = screen.Picture();
  // The 'T' in white: its top bar across the cell, one pixel row down.
  int white = 0;
  for (int x = 0; x < TextGlyphWidth; ++x)
    white += picture.Pixels[TextScreenTop + TextGlyphHeight + 2][x] == 15;
  // Five of the cell's eight pixels suffice, so the bar may leave a margin at its sides.
  EXPECT_GE(white, 5);
  // Nothing drawn above or below the text area.
  for (int x = 0; x < ScreenWidth; ++x) {
    EXPECT_EQ(picture.Pixels[TextScreenTop - 1][x], 0);
    EXPECT_EQ(picture.Pixels[TextScreenTop + TextRows * TextGlyphHeight][x], 0);
  }
}

TEST(TextScreen, EveryChangeGivesThePictureANewGeneration) {
  TextScreen screen;
  std::uint64_t last = screen.Picture().Generation;
  // Stores the generation it has just seen, so each call tells only of changes since the call
  // before.
  const auto changed = [&] {
    const std::uint64_t now = screen.Picture().Generation;
    const bool different = now != last;
    last = now;
    return different;
  };
  screen.Write("x");
  EXPECT_TRUE(changed());
  screen.Clear();
  EXPECT_TRUE(changed());
  screen.Colours(2, 3);
  EXPECT_FALSE(changed()) << "colours alone draw nothing";
  // After Clear the cursor is on row 0, so this line end has no need to scroll. One on the last
  // row would move the picture.
  screen.Write("\n");
  EXPECT_FALSE(changed()) << "a line end alone draws nothing";
}

}  // namespace
