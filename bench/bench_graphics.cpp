// The cost of drawing a whole game screen and of turning the frame into
// 32-bit pixels for presentation (target: well under 1 ms a frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"

namespace {

// The library state is reset before the backend goes in, and initgraph then starts on that
// backend. InstallBackend gets a pointer to the caller's local object, so each benchmark closes
// graphics and installs null before that object is destroyed.
void StartGraphics(HeadlessBackend& backend) {
  ResetGraphicsLibrary();
  InstallBackend(&backend);
  int driver = DETECT, mode = 0;
  initgraph(driver, mode, "");
}

// Clear, the 25 raised squares of the board, and one line of text.
void BM_FullScreenRedraw(benchmark::State& state) {
  HeadlessBackend backend;
  StartGraphics(backend);
  int round = 0;
  for (auto _ : state) {
    setbkcolor(0);
    cleardevice();
    setlinestyle(0, 0, 1);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 5; ++col) {
        // The round shifts the bright outlines, so successive frames differ: round 0 picks squares
        // 0, 7, 14 and 21, round 1 picks 6, 13 and 20.
        setcolor((row * 5 + col + round) % 7 == 0 ? 15 : 7);
        setfillstyle(1, (row + col) % 3 == 0 ? 8 : (row + col) % 3 == 1 ? 1 : 4);
        const int left = 186 + 62 * col, top = 93 + 62 * row;
        bar3d(left, top, left + 31, top + 31, 7, 1);
      }
    }
    setcolor(7);
    settextstyle(TRIPLEX_FONT, 0, 4);
    // Centred across and top-aligned: x 319 is the middle of the line and y 0 its upper edge.
    settextjustify(1, 2);
    outtextxy(319, 0, "Battle #12");
    benchmark::DoNotOptimize(CurrentFrame().Generation);
    ++round;
  }
  closegraph();
  InstallBackend(nullptr);
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMicrosecond);

// One line of text alone, in each font.
void BM_TextLine(benchmark::State& state) {
  HeadlessBackend backend;
  StartGraphics(backend);
  const int font = static_cast<int>(state.range(0));
  settextstyle(font, 0, font == TRIPLEX_FONT ? 4 : 7);
  settextjustify(1, 1);
  int colour = 1;
  for (auto _ : state) {
    setcolor(colour);
    // Cycles through 1 to 15 and skips 0, the default background colour: 15 % 15 + 1 gives 1
    // again.
    colour = colour % 15 + 1;
    outtextxy(319, 240, "Do you want to play again (Y/N)?");
    benchmark::DoNotOptimize(CurrentFrame().Generation);
  }
  closegraph();
  InstallBackend(nullptr);
}
BENCHMARK(BM_TextLine)->Arg(TRIPLEX_FONT)->Arg(SMALL_FONT)->Unit(benchmark::kMicrosecond);

void BM_ConvertFrame(benchmark::State& state) {
  HeadlessBackend backend;
  StartGraphics(backend);
  setfillstyle(1, 4);
  bar(100, 100, 400, 300);
  // Allocated once, outside the loop, so the timing covers the conversion alone.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
  for (auto _ : state) {
    ConvertFrame(CurrentFrame(), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  // Counts one byte per frame pixel, not the four written for it; the cast comes first so that the
  // product is computed in 64 bits.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ScreenWidth * ScreenHeight);
  closegraph();
  InstallBackend(nullptr);
}
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
