#include "screen/game_screen.h"

#include <string>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "screen/graphics_startup.h"

namespace {
constexpr char Scale[] = " 0 1 2 3 4 5 6 7";

// One box per level from 0 up to `score`, box 0 on the bottom line. Each box
// is filled, then outlined, so a shared edge ends in the outline colour.
void DrawScoreColumn(int left, int fill, std::uint16_t score, int columnWidth, int levelHeight) {
  setfillstyle(SOLID_FILL, fill);
  for (long i = 0; i <= long{score}; ++i) {
    const long y = MaxY - levelHeight * i;
    const int bottom = static_cast<int>(y);
    const int top = static_cast<int>(y - levelHeight);
    bar(left, bottom, left + columnWidth, top);
    rectangle(left, bottom, left + columnWidth, top);
  }
}
}  // namespace

void DrawGameScreen() {
  if (MousePresent) Mouse.MouseHide();
  setbkcolor(BLACK);
  cleardevice();
  // Every square shows the pointer again as it finishes; it also leaves the
  // solid 1-pixel lines that outline the score boxes below.
  GameBoard.DrawBoard();
  if (MousePresent) Mouse.MouseHide();

  setcolor(LIGHTGRAY);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtextxy(CenterX, 0, "Battle #" + std::to_string(BattleNumber));

  settextstyle(TRIPLEX_FONT, VERT_DIR, 4);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(CYAN);
  outtextxy(0, MaxY, Scale);

  // Measured in the vertical style now in force: vertical text takes the
  // cell height across and a blank-and-digit pair along the scale.
  const int columnWidth = textheight("0");
  const int levelHeight = textwidth(" 0");
  const int humanColumnLeft = columnWidth + 10;
  const int computerColumnLeft = 2 * (columnWidth + 10);

  setcolor(LIGHTGRAY);
  DrawScoreColumn(humanColumnLeft, BLUE, HumanScore, columnWidth, levelHeight);
  DrawScoreColumn(computerColumnLeft, RED, ComputerScore, columnWidth, levelHeight);
  if (MousePresent) Mouse.MouseShow();
}
