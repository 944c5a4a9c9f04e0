/*
 * Lays out a 5x5 board from the screen height and the pixel aspect ratio, draws its squares as
 * raised blocks and tests whether a point lies on one. Drawing and hit test both get their
 * rectangle from SquareFace, so what is clicked matches what is seen. The geometry is computed
 * afresh on each call from MaxY and the graphics mode, so graphics must have been started first.
 */
#include "screen/board_view.h"

#include <cmath>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {
constexpr std::uint16_t FlashMs = 100;

int OrdinaryFill(::Owner owner) {
  switch (owner) {
    case Human: return BLUE;
    case Computer: return RED;
    default: return DARKGRAY;
  }
}

int FlashingFill(::Owner owner) {
  switch (owner) {
    case Human: return LIGHTBLUE;
    case Computer: return LIGHTRED;
    default: return DARKGRAY;  // an empty square only pauses
  }
}

// Rounds to the nearest integer, halves away from zero.
std::int16_t RoundHalfAway(double value) { return static_cast<std::int16_t>(std::lround(value)); }

// The outline takes the colour and line style in force, so the caller sets both first. The pointer
// is hidden while the block is drawn over its place.
void DrawBlock(const FaceRect& face, int depth, int fill) {
  setfillstyle(SOLID_FILL, fill);
  if (MousePresent) Mouse.MouseHide();
  bar3d(face.Left, face.Top, face.Right, face.Bottom, depth, TOPON);
  if (MousePresent) Mouse.MouseShow();
}
}  // namespace

BoardGeometry ComputeBoardGeometry() {
  int xasp = 0;
  int yasp = 0;
  getaspectratio(xasp, yasp);
  BoardGeometry g{};
  // With MaxY 479 this gives 31, hence a row pitch of 62, a bar depth of 7 and a board top of 93.
  g.SquareHeight = static_cast<std::int16_t>(MaxY / 15);
  g.SquareWidth = RoundHalfAway(static_cast<double>(g.SquareHeight) * xasp / yasp);
  g.ColumnPitch = static_cast<std::int16_t>(2 * g.SquareWidth);
  g.RowPitch = static_cast<std::int16_t>(2 * g.SquareHeight);
  g.BarDepth = static_cast<std::int16_t>(MaxY / 60);
  g.BoardLeft = static_cast<std::int16_t>(3 * g.ColumnPitch);
  g.BoardTop = RoundHalfAway(1.5 * g.RowPitch);
  return g;
}

FaceRect SquareFace(const BoardGeometry& g, std::int16_t col, std::int16_t row) {
  FaceRect face{};
  // Columns count from 1, so column 1 starts exactly at BoardLeft.
  face.Left = std::int32_t{g.BoardLeft} + std::int32_t{g.ColumnPitch} * (col - 1);
  face.Right = face.Left + g.SquareWidth;
  face.Top = std::int32_t{g.BoardTop} + std::int32_t{g.RowPitch} * (row - 1);
  face.Bottom = face.Top + g.SquareHeight;
  return face;
}

void Cell::DrawCell() const {
  const BoardGeometry g = ComputeBoardGeometry();
  const FaceRect face = SquareFace(g, Col, Row);

  // The square at the cursor is outlined in white, the others in light grey.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(Col == CursorCol && Row == CursorRow ? WHITE : LIGHTGRAY);
  if (FlashMove) {
    DrawBlock(face, g.BarDepth, FlashingFill(Owner));
    WaitMs(FlashMs);
  }
  // Paints over the flash colour; without a flash this is the only drawing.
  DrawBlock(face, g.BarDepth, OrdinaryFill(Owner));
}

// Only the front face counts: a point on the raised top or side, or in the gap between squares,
// belongs to no square.
bool Cell::CellContains(std::uint16_t x, std::uint16_t y) const {
  const FaceRect face = SquareFace(ComputeBoardGeometry(), Col, Row);
  const std::int32_t px = x;
  const std::int32_t py = y;
  return face.Left <= px && px <= face.Right && face.Top <= py && py <= face.Bottom;
}

void Board::DrawBoard() const {
  // Row by row from the top, each row from left to right. The board in play
  // is drawn, as its one caller passes it.
  for (std::int16_t row = 1; row <= 5; ++row) {
    for (std::int16_t col = 1; col <= 5; ++col) {
      GameBoard.Cells[col][row].DrawCell();
    }
  }
}
