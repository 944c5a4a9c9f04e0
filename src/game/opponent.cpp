// The computer's choice of move: try every legal square on the board in play,
// score the resulting position, keep the best squares and pick one of them.
#include "game/opponent.h"

#include "game/board.h"

std::int16_t HumanCellWeight = -1;
std::int16_t ComputerCellWeight = 2;
bool EasyLevel = false;
TieBreakRule TieBreak = PickFirst;

std::int16_t Cell::CellValue() const {
  if (Owner == Human || Owner == Computer) return 0;
  if (!IsPlayableSquare(Col, Row)) return 0;
  const NeighbourSet set = GetNeighbourSet(*this);
  if (set.HasHuman && set.HasComputer) return 0;   // nobody may take it
  if (set.HasHuman) return HumanCellWeight;        // only the human may
  if (set.HasComputer) return ComputerCellWeight;  // only the computer may
  return 1;                                        // either side may
}

std::int16_t Board::EvaluateBoard() const {
  std::int16_t total = 0;
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) total = static_cast<std::int16_t>(total + Cells[col][row].CellValue());
  return total;
}

std::uint16_t PickCandidate(std::uint16_t count) {
  if (EasyLevel) return 1;
  switch (TieBreak) {
    case PickMiddle:
      return static_cast<std::uint16_t>((count + 1) / 2);  // the earlier middle for an even count
    case PickLast: return count;
    case PickFirst:
    default: return 1;
  }
}

CandidateList FindComputerCandidates() {
  CandidateList list{};
  list.BestValue = -32767;
  list.Count = 0;
  Board snapshot;

  for (std::int16_t row = 1; row <= 5; ++row) {
    for (std::int16_t col = 1; col <= 5; ++col) {
      Cell& square = GameBoard.Cells[col][row];
      if (!square.IsLegalMove(Computer)) continue;
      CopyBoard(snapshot, GameBoard);
      // The trial piece stands on GameBoard itself: the evaluation reads
      // neighbours from there.
      square.SetOwner(Computer);
      const std::int16_t value = GameBoard.EvaluateBoard();
      const bool centreBarred = FirstMove && col == 3 && row == 3;
      if (value >= list.BestValue && !centreBarred) {
        if (value > list.BestValue) {
          list.Count = 0;  // a strictly better square starts the list again
          list.BestValue = value;
        }
        list.Squares[list.Count++] = Square{col, row};
      }
      CopyBoard(GameBoard, snapshot);
    }
  }
  return list;
}

std::optional<Square> ChooseComputerMove() {
  const CandidateList list = FindComputerCandidates();
  if (list.Count == 0) return std::nullopt;  // pass
  return list.Squares[PickCandidate(list.Count) - 1];
}
