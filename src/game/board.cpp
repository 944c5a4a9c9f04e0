// The board and its one placement rule.
#include "game/board.h"

Board GameBoard;
bool FirstMove = false;

bool IsPlayableSquare(std::int16_t col, std::int16_t row) {
  return col >= 1 && col <= 5 && row >= 1 && row <= 5;
}

NeighbourSet GetNeighbourSet(const Cell& cell) {
  NeighbourSet set;
  if (!IsPlayableSquare(cell.Col, cell.Row)) return set;
  const ::Owner around[4] = {
      GameBoard.Cells[cell.Col][cell.Row - 1].Owner,
      GameBoard.Cells[cell.Col][cell.Row + 1].Owner,
      GameBoard.Cells[cell.Col - 1][cell.Row].Owner,
      GameBoard.Cells[cell.Col + 1][cell.Row].Owner,
  };
  for (::Owner owner : around) {
    if (owner == Human) set.HasHuman = true;
    if (owner == Computer) set.HasComputer = true;
  }
  return set;
}

void Cell::InitCell(std::int16_t col, std::int16_t row) {
  Col = col;
  Row = row;
  Owner = Nobody;
}

::Owner Cell::GetOwner() const { return Owner; }

void Cell::SetOwner(::Owner owner) { Owner = owner; }

bool Cell::IsLegalMove(::Owner player) const {
  if (Owner == Human || Owner == Computer) return false;
  // A border cell has no four neighbours: its empty set must not read as a
  // free square.
  if (!IsPlayableSquare(Col, Row)) return false;
  const NeighbourSet set = GetNeighbourSet(*this);
  if (set.HasHuman && set.HasComputer) return false;
  if ((player == Human && set.HasHuman) || (player == Computer && set.HasComputer)) return true;
  // Whatever piece is left in the set belongs to the opponent.
  if (set.HasHuman || set.HasComputer) return false;
  return true;
}

void Board::InitBoard() {
  for (std::int16_t row = 0; row <= 6; ++row)
    for (std::int16_t col = 0; col <= 6; ++col) Cells[col][row].InitCell(col, row);
}

void CopyBoard(Board& dest, const Board& source) {
  // Every cell with all three fields, border included.
  for (int col = 0; col <= 6; ++col)
    for (int row = 0; row <= 6; ++row) dest.Cells[col][row] = source.Cells[col][row];
}

bool RoundOver() {
  // Every square for both players, no early exit.
  bool humanBlocked = true;
  bool computerBlocked = true;
  for (int row = 1; row <= 5; ++row) {
    for (int col = 1; col <= 5; ++col) {
      const Cell& cell = GameBoard.Cells[col][row];
      if (cell.IsLegalMove(Human)) humanBlocked = false;
      if (cell.IsLegalMove(Computer)) computerBlocked = false;
    }
  }
  return humanBlocked && computerBlocked;
}

std::uint16_t CountPieces(::Owner owner) {
  std::uint16_t count = 0;
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col)
      if (GameBoard.Cells[col][row].Owner == owner) ++count;
  return count;
}
