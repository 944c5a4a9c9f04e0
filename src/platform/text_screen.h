// The text console as a screen: 80 columns by 25 rows of character cells,
// each a character in a foreground and a background colour, with a cursor,
// and its picture in 8x16 glyphs. A backend that has no terminal to show the
// console on (a program started from a desktop menu) shows this picture in
// its window once graphics mode has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/graphics/surface.h"

constexpr int TextColumns = 80;
constexpr int TextRows = 25;
constexpr int TextGlyphWidth = 8;
constexpr int TextGlyphHeight = 16;
// The 640x400 text area sits in the middle of the 640x480 frame, with black
// above and below, so that it is shown the way the graphics frame is.
constexpr int TextScreenTop = (ScreenHeight - TextRows * TextGlyphHeight) / 2;

// The glyph of each byte, rows top to bottom, bit 7 the leftmost pixel.
// Printable ASCII only; every other byte shows as a blank cell. Made at build
// time from a console font (tools/consolefontgen.cpp).
extern const std::uint8_t TextGlyphs[256][TextGlyphHeight];

class TextScreen {
 public:
  struct Cell {
    std::uint8_t Char = ' ';
    std::uint8_t Foreground = 7;
    std::uint8_t Background = 0;
  };

  // Blank, light grey on black, the cursor at the top left.
  TextScreen();

  // For the text written and the clearing after it; 0..15 each.
  void Colours(std::uint8_t foreground, std::uint8_t background);
  // Every cell blank in the background colour, the cursor at the top left.
  void Clear();
  // Writes at the cursor: '\n' moves to the start of the next row, '\r' to
  // the start of this one, 7 (the bell) shows nothing; any other byte takes
  // a cell. Past the last column the text runs on in the next row, and past
  // the last row the screen scrolls up by one.
  void Write(std::string_view bytes);

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  Cell At(int column, int row) const { return cells_[row][column]; }

  // The screen as a 640x480 frame of palette indices (index 0 is black):
  // cell (c, r) covers pixels x 8c..8c+7, y TextScreenTop+16r..+15.
  const Frame& Picture() const { return *picture_; }

 private:
  void Put(std::uint8_t ch);
  void NextRow();
  void Draw(int column, int row);

  Cell cells_[TextRows][TextColumns];
  int column_ = 0;
  int row_ = 0;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::unique_ptr<Frame> picture_;
};
