// The title picture: two crossed bands of red with white edges, an upright red
// cross over them, and the game's name on the horizontal bar; then the title
// tune, or a silent hold of the same kind when sound is off.
#include "screens/title.h"

#include <cstdint>

#include "game/sound.h"
#include "game/state.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {

// 16 notes, 10,647 ms in all.
constexpr Note TitleTune[] = {
    {330, 525, 75}, {330, 525, 75}, {370, 525, 75}, {312, 787, 75},   {330, 262, 37}, {370, 525, 75},
    {416, 525, 75}, {416, 525, 75}, {440, 525, 75}, {416, 787, 75},   {370, 262, 37}, {330, 525, 75},
    {370, 525, 75}, {330, 525, 75}, {312, 525, 75}, {330, 1575, 150},
};

}  // namespace

void TitleScreen() {
  setbkcolor(BLUE);
  cleardevice();
  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, MaxX, MaxY);

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);

  // Outer (white) offsets first, so the red lines drawn later win where the
  // 3-pixel lines overlap.
  for (int n = 20; n >= 0; --n) {
    setcolor(n > 15 ? WHITE : RED);
    line(0, n, MaxX - n, MaxY);
    line(MaxX, n, n, MaxY);
    line(n, 0, MaxX, MaxY - n);
    line(MaxX - n, 0, 0, MaxY - n);
  }

  setfillstyle(SOLID_FILL, WHITE);
  bar(CenterX - 30, 0, CenterX + 30, MaxY);
  bar(0, CenterY - 30, MaxX, CenterY + 30);
  setfillstyle(SOLID_FILL, RED);
  bar(CenterX - 25, 0, CenterX + 25, MaxY);
  bar(0, CenterY - 25, MaxX, CenterY + 25);

  setcolor(WHITE);
  rectangle(0, 0, MaxX, MaxY);

  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(CenterX, CenterY - 3, "Kelmory");
  SayText("Kelmory");

  if (SoundOn) {
    PlayNotes(TitleTune);
  } else {
    WaitMs(3000);
  }

  // The instructions page draws on this blue screen, in the 3-pixel line.
  cleardevice();
}
