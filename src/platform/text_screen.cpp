/*
 * Keeps a grid of character cells and a pixel picture in step: each cell stored is drawn into the
 * picture too. Written bytes go through Put, which stores and draws a cell and moves the cursor
 * on. NextRow scrolls and redraws the whole grid when the cursor would leave the last row.
 */
#include "platform/text_screen.h"

#include <algorithm>

TextScreen::TextScreen() : picture_(std::make_unique<Frame>()) {
  // A zeroed frame is the blank screen already: every index 0, black.
  picture_->Background = 0;
  picture_->Generation = 1;
}

void TextScreen::Colours(std::uint8_t foreground, std::uint8_t background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
}

void TextScreen::Clear() {
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      cells_[row][column] = Cell{' ', foreground_, background_};
      Draw(column, row);
    }
  }
  column_ = 0;
  row_ = 0;
}

void TextScreen::Write(std::string_view bytes) {
  for (const char byte : bytes) {
    switch (byte) {
      case '\n':
        column_ = 0;
        NextRow();
        break;
      case '\r': column_ = 0; break;
      case '\a': break;
      // The cast keeps bytes above 127 from becoming negative glyph indices where char is signed.
      default: Put(static_cast<std::uint8_t>(byte)); break;
    }
  }
}

void TextScreen::Put(std::uint8_t ch) {
  cells_[row_][column_] = Cell{ch, foreground_, background_};
  Draw(column_, row_);
  // Wraps as soon as column 79 is filled, so 80 characters followed by '\n' advance two rows.
  if (++column_ == TextColumns) {
    column_ = 0;
    NextRow();
  }
}

void TextScreen::NextRow() {
  if (++row_ < TextRows) return;
  row_ = TextRows - 1;
  // Scrolled up by one: the top row goes, a blank one comes at the bottom.
  for (int row = 1; row < TextRows; ++row) std::copy(cells_[row], cells_[row] + TextColumns, cells_[row - 1]);
  std::fill(cells_[TextRows - 1], cells_[TextRows - 1] + TextColumns, Cell{' ', foreground_, background_});
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) Draw(column, row);
  }
}

void TextScreen::Draw(int column, int row) {
  const Cell& cell = cells_[row][column];
  const std::uint8_t* glyph = TextGlyphs[cell.Char];
  for (int y = 0; y < TextGlyphHeight; ++y) {
    std::uint8_t* out = &picture_->Pixels[TextScreenTop + row * TextGlyphHeight + y][column * TextGlyphWidth];
    for (int x = 0; x < TextGlyphWidth; ++x) {
      out[x] = (glyph[y] & (0x80 >> x)) ? cell.Foreground : cell.Background;
    }
  }
  ++picture_->Generation;
}
