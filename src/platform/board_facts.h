// The board as facts rather than pixels, for a backend that offers it in a
// form of its own beside the picture (a page's grid for screen readers):
// what stands on each of the 25 squares or, on an empty one, whether the
// human may place a piece there now, and the highlighted square while a
// human turn is on. The game works the facts out by its own rules and tells
// them (TellBoard, services.h); nothing here knows the rules.
#pragma once

#include <cstdint>

enum class SquareFact : std::uint8_t {
  Open = 0,     // empty, and the human may place a piece here now
  Blocked = 1,  // empty, but the rules refuse it to the human now
  Blue = 2,     // the human's piece
  Red = 3,      // the computer's piece
};

struct BoardFacts {
  static constexpr int Size = 5;
  // [row - 1][col - 1]: column 1 is the left, row 1 the top.
  SquareFact squares[Size][Size] = {};
  // Columns and rows 1..5; both 0 while no human turn is on.
  std::uint8_t highlightCol = 0;
  std::uint8_t highlightRow = 0;

  SquareFact& At(int col, int row) { return squares[row - 1][col - 1]; }
  SquareFact At(int col, int row) const { return squares[row - 1][col - 1]; }
  bool HasHighlight() const { return highlightCol != 0 && highlightRow != 0; }
  bool operator==(const BoardFacts&) const = default;
};
