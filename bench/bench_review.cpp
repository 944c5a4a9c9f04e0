// A whole match's review, as kelmory --review and the page's Review make it
// once its battles are followed: every move of the human's valued against
// the best one by the exact solver, from a cold table (a fresh solver each
// time, as each review has), and the text made. The match is played on the
// headless backend by a player who takes the first allowed square by the
// arrow keys, its battles followed at every poll: at the normal level one
// battle, at the easy level eight.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/program.h"
#include "game/review.h"
#include "game/state.h"
#include "keyboard_player.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"

namespace {

// One key for whatever the program waits on, told by the screen's
// background colour; on the game screen a step towards the first allowed
// square, or a key that ends a prompt.
void Answer(HeadlessBackend& io) {
  if (io.BufferedKeyCodes() != 0) return;
  switch (CurrentFrame().Background) {
    case 2: io.Keys("n"); return;  // sound question
    case 5: io.Keys("y"); return;  // who goes first
    case 3: io.Keys("n"); return;  // play again
    case 1: io.Keys(" "); return;  // instructions
    default: break;
  }
  KeyTowards(io, FirstAllowedSquare());
}

// The battles of one match, followed as the program played them; empty when
// the run did not end with its farewell.
std::vector<PlayedBattle> FollowMatch(bool easy) {
  HeadlessBackend io;
  io.OnIdle = [](HeadlessBackend& b) {
    if (b.NowUs() > 3600ull * 1000 * 1000) return;  // lost: the run gets stuck and says so
    Answer(b);
  };
  BattleFollower follower;
  GameBoard.InitBoard();
  io.OnPoll = [&follower](HeadlessBackend&) { follower.LookAtGame(); };
  const char* easyArgs[] = {"EASY"};
  try {
    if (RunProgram(io, easy ? 1 : 0, easy ? easyArgs : nullptr, ProgramSequence) != 0) return {};
  } catch (const HeadlessBackend::ScriptExhausted&) {
    return {};
  }
  follower.LookAtGame();
  return follower.Battles();
}

void ReviewWholeMatch(benchmark::State& state) {
  const std::vector<PlayedBattle> battles = FollowMatch(state.range(0) != 0);
  if (battles.empty()) {
    state.SkipWithError("the match was not played to its end");
    return;
  }
  std::size_t rows = 0;
  std::uint64_t nodes = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    BattleSolver solver;
    std::vector<ReviewedMove> moves;
    const std::string text = ReviewText(battles, solver, &moves);
    benchmark::DoNotOptimize(text.data());
    rows = moves.size();
    nodes = solver.Nodes();
    bytes = text.size();
  }
  state.counters["battles"] = static_cast<double>(battles.size());
  state.counters["moves"] = static_cast<double>(rows);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(ReviewWholeMatch)->ArgName("easy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
