// A whole scripted program run on the headless backend, virtual clock: the
// sound question, the title, the instructions, one match played to 7 points
// by a player who takes the first allowed square by the arrow keys, no to
// playing again, the farewell page. What it measures is the program's own
// work for a complete match: drawing every screen, the computer's every
// choice, the polling in between; none of the waits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "game/board.h"
#include "game/program.h"
#include "game/state.h"
#include "keyboard_player.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"

namespace {

// One key for whatever the program waits on, told by the screen's
// background colour and the game state.
void Answer(HeadlessBackend& io, bool sound) {
  // The last key is not read yet: the program polls the mouse in between.
  if (io.BufferedKeyCodes() != 0) return;
  switch (CurrentFrame().Background) {
    case 2: io.Keys(sound ? "y" : "n"); return;  // sound question
    case 5: io.Keys("y"); return;                // who goes first
    case 3: io.Keys("n"); return;                // play again
    case 6: io.Keys("n"); return;                // quit (never asked here)
    case 1: io.Keys(" "); return;                // instructions
    default: break;
  }
  // The game screen: the human's turn, or a press-a-key prompt, which the
  // first key of either kind ends.
  const std::optional<Square> target = FirstAllowedSquare();
  KeyTowards(io, target);
}

void BM_WholeScriptedMatch(benchmark::State& state) {
  const bool easy = state.range(0) != 0;
  const bool sound = state.range(1) != 0;
  const char* easyArgs[] = {"EASY"};
  std::uint64_t battles = 0, virtualMs = 0, runs = 0;
  for (auto _ : state) {
    HeadlessBackend io;
    bool gaveUp = false;
    io.OnIdle = [sound, &gaveUp](HeadlessBackend& b) {
      // A match takes a few virtual minutes; an hour means the player is lost.
      if (b.NowUs() > 3600ull * 1000 * 1000) {
        if (!gaveUp) b.Close();
        gaveUp = true;
        return;
      }
      Answer(b, sound);
    };
    int lastBattle = 0;
    io.OnWait = [&lastBattle](HeadlessBackend&, std::uint32_t) { lastBattle = BattleNumber; };
    const int code = RunProgram(io, easy ? 1 : 0, easy ? easyArgs : nullptr, ProgramSequence);
    if (gaveUp || code != 0 || io.ConsoleOutput().find("Thank you") == std::string::npos) {
      state.SkipWithError("the scripted run did not end with its farewell page");
      break;
    }
    battles += static_cast<std::uint64_t>(lastBattle);
    virtualMs += io.NowUs() / 1000;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["battles"] = static_cast<double>(battles) / static_cast<double>(runs);
  state.counters["virtual_s"] = static_cast<double>(virtualMs) / 1000.0 / static_cast<double>(runs);
}
BENCHMARK(BM_WholeScriptedMatch)
    ->ArgNames({"easy", "sound"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
