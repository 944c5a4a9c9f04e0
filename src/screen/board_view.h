// Geometry of the board view. The drawing itself is Cell::DrawCell and
// Board::DrawBoard (game/board.h), implemented in board_view.cpp.
#pragma once

#include <cstdint>

// In pixels; follows from MaxY and the mode's aspect ratio.
struct BoardGeometry {
  std::int16_t SquareHeight;  // MaxY div 15
  std::int16_t SquareWidth;   // SquareHeight corrected for the aspect ratio
  std::int16_t ColumnPitch;
  std::int16_t RowPitch;
  std::int16_t BarDepth;  // depth of the raised side and top
  std::int16_t BoardLeft;
  std::int16_t BoardTop;
};

BoardGeometry ComputeBoardGeometry();

// The front face of the square at (col, row), 1..5; all bounds inclusive.
struct FaceRect {
  std::int32_t Left, Top, Right, Bottom;
};
FaceRect SquareFace(const BoardGeometry& geometry, std::int16_t col, std::int16_t row);
