// The game's own screens drawn on the headless backend: the whole game screen
// (board, heading, score columns) as after a question or at a battle's start,
// one step of the highlight (two squares redrawn) as for every arrow key, and
// the title picture. Waits cost nothing here: the clock is virtual.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/backend.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "screen/game_screen.h"
#include "screen/graphics_startup.h"
#include "screens/title.h"

namespace {

// Graphics on and the game state of a battle in progress: a dozen pieces,
// scores 4 to 5, battle 3, the highlight on the centre.
class OnScreen {
 public:
  explicit OnScreen(bool mouse) : backend_(Options(mouse)) {
    // A run that ends at once puts all platform state back to its start.
    RunProgram(backend_, 0, nullptr, [] {});
    InstallBackend(&backend_);
    MouseReset();
    StartGraphics();
    MousePresent = Mouse.MouseInstalled();
    SoundOn = false;
    FlashMove = false;
    GameBoard.InitBoard();
    const char* position =
        "HH.C."
        "H..CC"
        ".H..C"
        "..H.."
        "C.H.C";
    for (int row = 1; row <= 5; ++row)
      for (int col = 1; col <= 5; ++col) {
        const char c = position[(row - 1) * 5 + (col - 1)];
        GameBoard.Cells[col][row].SetOwner(c == 'H' ? Human : c == 'C' ? Computer : Nobody);
      }
    CursorCol = 3;
    CursorRow = 3;
    BattleNumber = 3;
    HumanScore = 4;
    ComputerScore = 5;
  }
  ~OnScreen() {
    ExitHook = nullptr;
    InstallBackend(nullptr);
  }
  OnScreen(const OnScreen&) = delete;
  OnScreen& operator=(const OnScreen&) = delete;

 private:
  static HeadlessBackend::Options Options(bool mouse) {
    HeadlessBackend::Options options;
    options.mouse = mouse;
    return options;
  }
  HeadlessBackend backend_;
};

void BM_GameScreenRedraw(benchmark::State& state) {
  OnScreen screen(state.range(0) != 0);
  for (auto _ : state) {
    DrawGameScreen();
    benchmark::DoNotOptimize(CurrentFrame().Generation);
  }
}
BENCHMARK(BM_GameScreenRedraw)->ArgName("mouse")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What one arrow key costs the human's turn: the old square redrawn without
// the highlight, the new one with it.
void BM_HighlightStep(benchmark::State& state) {
  OnScreen screen(true);
  DrawGameScreen();
  std::int16_t col = 3;
  for (auto _ : state) {
    const std::int16_t next = col == 5 ? 1 : col + 1;
    CursorCol = 0;
    CursorRow = 0;
    GameBoard.Cells[col][3].DrawCell();
    CursorCol = next;
    CursorRow = 3;
    GameBoard.Cells[next][3].DrawCell();
    col = next;
    benchmark::DoNotOptimize(CurrentFrame().Generation);
  }
}
BENCHMARK(BM_HighlightStep)->Unit(benchmark::kMicrosecond);

// The title picture, its 3-second hold (virtual) and the clearing after it.
void BM_TitleScreen(benchmark::State& state) {
  OnScreen screen(false);
  for (auto _ : state) {
    TitleScreen();
    benchmark::DoNotOptimize(CurrentFrame().Generation);
  }
}
BENCHMARK(BM_TitleScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
