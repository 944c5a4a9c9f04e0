// The 5x5 board inside a 7x7 array whose border squares always stay empty, and
// the move rules.
#pragma once

#include <cstdint>

enum Owner : std::uint8_t { Nobody = 0, Human = 1, Computer = 2 };

struct Cell {
  ::Owner Owner;
  std::int16_t Col;  // 0..6, grows to the right
  std::int16_t Row;  // 0..6, grows downwards

  void InitCell(std::int16_t col, std::int16_t row);
  ::Owner GetOwner() const;
  void SetOwner(::Owner owner);
  // May `player` place a piece here now (without the centre rule)? The
  // neighbours are read from GameBoard at this cell's Col and Row.
  bool IsLegalMove(::Owner player) const;

  // The square's prospects as the computer sees them (opponent.cpp).
  std::int16_t CellValue() const;

  // Board view (screen/board_view.cpp).
  void DrawCell() const;
  bool CellContains(std::uint16_t x, std::uint16_t y) const;
};

struct Board {
  Cell Cells[7][7];  // Cells[Col][Row]

  void InitBoard();
  std::int16_t EvaluateBoard() const;  // opponent.cpp
  void DrawBoard() const;              // screen/board_view.cpp
};

void CopyBoard(Board& dest, const Board& source);

// The board in play; every other board is a snapshot.
extern Board GameBoard;
// True from the start of a battle until its first turn is over.
extern bool FirstMove;

// Columns and rows 1..5; the border around them is never played.
bool IsPlayableSquare(std::int16_t col, std::int16_t row);

// Which owners stand on a square's four orthogonal neighbours. Read from
// GameBoard at the cell's own Col and Row, whichever board the cell lies in.
// Empty for a cell outside the playable squares, which has no four
// neighbours inside the array.
struct NeighbourSet {
  bool HasHuman = false;
  bool HasComputer = false;
};
NeighbourSet GetNeighbourSet(const Cell& cell);

bool RoundOver();
std::uint16_t CountPieces(::Owner owner);
