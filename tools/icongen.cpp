// Build-time generator of the program's icon: a small board of raised grey
// squares with one blue and one red piece, drawn with the game's own graphics
// library and written as PNGs at the sizes desktops look for.
//
//   kelmory_icongen <folder>    writes <folder>/<n>x<n>/apps/kelmory.png
//
// Each size is drawn for itself rather than scaled from the largest, so the
// small ones stay sharp: below 64 pixels the squares are flat and unlined.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"

namespace {

constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// A colour the drawing never uses; it becomes the transparent background.
constexpr int Transparent = LIGHTMAGENTA;
constexpr int Plate = BLACK;         // as the game's screen
constexpr int PlateEdge = DARKGRAY;
constexpr int EmptySquare = DARKGRAY;  // as an empty square in the game
constexpr int Outline = LIGHTGRAY;     // as the game's square outline

int SquareColour(int col, int row) {
  if (col == 2 && row == 2) return BLUE;
  if (col == 4 && row == 4) return RED;
  return EmptySquare;
}

// Draws the icon of `size` pixels in the top left corner of the frame.
void DrawIcon(int size) {
  setfillstyle(SOLID_FILL, Transparent);
  bar(0, 0, size - 1, size - 1);

  const bool raised = size >= 64;
  const int edge = size / 16 > 0 ? size / 16 : 1;  // transparent margin
  setfillstyle(SOLID_FILL, Plate);
  setcolor(PlateEdge);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  if (raised) {
    bar3d(edge, edge, size - 1 - edge, size - 1 - edge, 0, TOPOFF);
  } else {
    bar(0, 0, size - 1, size - 1);
  }

  const int inner = size - 2 * (raised ? 2 * edge : 0);
  const int pitch = inner / 5;
  const int gap = pitch / 4 > 0 ? pitch / 4 : 1;
  const int square = pitch - gap;
  const int depth = raised ? (square / 6 > 0 ? square / 6 : 1) : 0;
  // The board and its raised tops, centred on the icon.
  const int span = 5 * pitch - gap + depth;
  const int left = (size - span) / 2;
  const int top = (size - span) / 2 + depth;
  setcolor(Outline);
  for (int row = 1; row <= 5; ++row) {
    for (int col = 1; col <= 5; ++col) {
      const int x = left + (col - 1) * pitch;
      const int y = top + (row - 1) * pitch;
      setfillstyle(SOLID_FILL, SquareColour(col, row));
      if (raised) {
        bar3d(x, y, x + square - 1, y + square - 1, depth, TOPON);
      } else {
        bar(x, y, x + square - 1, y + square - 1);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kelmory_icongen <folder>\n";
    return 2;
  }
  const std::filesystem::path folder{argv[1]};
  for (const int size : Sizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = folder / name / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    DrawIcon(size);
    if (error || !WriteFrameCornerPng(CurrentFrame(), (dir / "kelmory.png").string(), size, size,
                                         Transparent)) {
      std::cerr << "kelmory_icongen: cannot write " << (dir / "kelmory.png").string() << '\n';
      return 1;
    }
  }
  return 0;
}
