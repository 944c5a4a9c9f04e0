// Build-time generator of the program's icon: a small board of raised grey
// squares with one blue and one red piece, drawn with the game's own graphics
// library and written as PNGs at the sizes desktops look for, or those a web
// app's manifest names.
//
//   kelmory_icongen <folder>        writes <folder>/<n>x<n>/apps/kelmory.png
//   kelmory_icongen --web <folder>  writes <folder>/icon-192.png, icon-512.png
//                                   and icon-maskable.png (512, full bleed)
//
// Each size up to 256 is drawn for itself rather than scaled from the
// largest, so the small ones stay sharp: below 64 pixels the squares are flat
// and unlined. The screen is 480 pixels high, so a 512 icon is the 256 one
// with every pixel doubled.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"

namespace {

constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// A colour the drawing never uses; it becomes the transparent background.
constexpr int Transparent = LIGHTMAGENTA;
constexpr int Plate = BLACK;  // as the game's screen
constexpr int PlateEdge = DARKGRAY;
constexpr int EmptySquare = DARKGRAY;  // as an empty square in the game
constexpr int Outline = LIGHTGRAY;     // as the game's square outline

int SquareColour(int col, int row) {
  if (col == 2 && row == 2) return BLUE;
  if (col == 4 && row == 4) return RED;
  return EmptySquare;
}

// The 5x5 board, `inner` pixels across, centred on an icon of `size` pixels.
void DrawBoard(int size, int inner, bool raised) {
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
  DrawBoard(size, size - 2 * (raised ? 2 * edge : 0), raised);
}

// The icon a launcher may cut to any shape: the plate fills it to the edges,
// and the board keeps within the middle circle of 80% of its width that
// every shape leaves whole (its corners at 0.56 / sqrt(2) of the width from
// the middle).
void DrawMaskableIcon(int size) {
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setfillstyle(SOLID_FILL, Plate);
  bar(0, 0, size - 1, size - 1);
  DrawBoard(size, size * 56 / 100, true);
}

bool Write(const std::filesystem::path& path, int size, int transparent, int scale) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error || !WriteFrameCornerPng(CurrentFrame(), path.string(), size, size, transparent, scale)) {
    std::cerr << "kelmory_icongen: cannot write " << path.string() << '\n';
    return false;
  }
  return true;
}

// The icons a web app's manifest names.
bool WriteWebIcons(const std::filesystem::path& folder) {
  DrawIcon(192);
  if (!Write(folder / "icon-192.png", 192, Transparent, 1)) return false;
  DrawIcon(256);
  if (!Write(folder / "icon-512.png", 256, Transparent, 2)) return false;
  DrawMaskableIcon(256);
  return Write(folder / "icon-maskable.png", 256, -1, 2);
}

}  // namespace

int main(int argc, char** argv) {
  const bool web = argc == 3 && std::string_view{argv[1]} == "--web";
  if (argc != 2 && !web) {
    std::cerr << "usage: kelmory_icongen [--web] <folder>\n";
    return 2;
  }
  const std::filesystem::path folder{argv[argc - 1]};
  if (web) return WriteWebIcons(folder) ? 0 : 1;
  for (const int size : Sizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    DrawIcon(size);
    if (!Write(folder / name / "apps" / "kelmory.png", size, Transparent, 1)) return 1;
  }
  return 0;
}
