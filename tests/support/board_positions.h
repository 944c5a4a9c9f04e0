// Positions drawn as five rows of five characters for the rules and opponent
// tests: 'H' human, 'C' computer, '.' empty. The first string is row 1, the
// first character of a string column 1.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <sstream>
#include <string>

#include "game/board.h"
#include "game/opponent.h"

// Readable squares in failure messages.
inline void PrintTo(const Square& sq, std::ostream* os) { *os << "(" << sq.Col << ", " << sq.Row << ")"; }

using Diagram = std::array<const char*, 5>;

// Resets GameBoard and places the pieces of the diagram on it.
inline void SetPosition(const Diagram& rows) {
  GameBoard.InitBoard();
  for (int row = 1; row <= 5; ++row) {
    const std::string line = rows[static_cast<std::size_t>(row - 1)];
    if (line.size() != 5) ADD_FAILURE() << "diagram row " << row << " is not 5 wide: " << line;
    for (int col = 1; col <= 5 && col <= static_cast<int>(line.size()); ++col) {
      const char c = line[static_cast<std::size_t>(col - 1)];
      if (c == 'H')
        GameBoard.Cells[col][row].SetOwner(Human);
      else if (c == 'C')
        GameBoard.Cells[col][row].SetOwner(Computer);
      else if (c != '.')
        ADD_FAILURE() << "bad diagram character '" << c << "'";
    }
  }
}

// The whole 7x7 board, border included, with every field of every cell.
inline std::string Describe(const Board& board) {
  std::ostringstream out;
  for (int row = 0; row <= 6; ++row) {
    for (int col = 0; col <= 6; ++col) {
      const Cell& cell = board.Cells[col][row];
      out << '(' << cell.Col << ',' << cell.Row << ':' << static_cast<int>(cell.Owner) << ')';
    }
    out << '\n';
  }
  return out.str();
}

inline bool SameCells(const Board& a, const Board& b) {
  for (int col = 0; col <= 6; ++col)
    for (int row = 0; row <= 6; ++row) {
      const Cell& x = a.Cells[col][row];
      const Cell& y = b.Cells[col][row];
      if (x.Owner != y.Owner || x.Col != y.Col || x.Row != y.Row) return false;
    }
  return true;
}

// The evaluation after a trial computer piece on (col, row), computed apart
// from the opponent's own search: place, evaluate, take the piece away.
inline int TrialValue(int col, int row) {
  Cell& cell = GameBoard.Cells[col][row];
  const Owner before = cell.Owner;
  cell.SetOwner(Computer);
  const int value = GameBoard.EvaluateBoard();
  cell.SetOwner(before);
  return value;
}
