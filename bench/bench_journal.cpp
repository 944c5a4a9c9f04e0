// A run's journal: how big a whole match's journal is, and how long playing
// it at once takes (what a page does when it resumes a run). The match is
// played on the headless backend with sound, one 7-point match and no more,
// either by the arrow keys or by the mouse moved to each square as a hand
// does (a step of a few pixels every 10 ms, then a click).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/program.h"
#include "game/state.h"
#include "keyboard_player.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/journal.h"
#include "platform/services.h"

namespace {

class Sink : public JournalSink {
 public:
  std::vector<std::uint8_t> last;
  int saves = 0;
  void Save(const std::vector<std::uint8_t>& bytes, bool) override {
    last = bytes;
    ++saves;
  }
};

// Answers whatever the program waits on, told by the screen's background
// and the game state; by the mouse, a move to the square and a click.
void Answer(HeadlessBackend& io, bool mouse) {
  if (io.BufferedKeyCodes() != 0 || io.PendingSteps() != 0) return;
  switch (CurrentFrame().Background) {
    case 2: io.Keys("y"); return;  // sound question
    case 5: io.Keys("y"); return;  // who goes first
    case 3: io.Keys("n"); return;  // play again
    case 1: io.Keys(" "); return;  // instructions
    default: break;
  }
  const std::optional<Square> target = FirstAllowedSquare();
  if (mouse && target) {
    // Square centres, as the board is drawn.
    const int tx = 186 + 62 * (target->Col - 1) + 16, ty = 93 + 62 * (target->Row - 1) + 16;
    int x = io.MouseNow().X, y = io.MouseNow().Y;
    std::uint64_t at = io.NowUs() / 1000;
    while (x != tx || y != ty) {
      x += std::clamp(tx - x, -6, 6);
      y += std::clamp(ty - y, -4, 4);
      io.MouseAt(at += 10, 0, x, y);
    }
    io.MouseAt(at += 80, 1, x, y);
    io.MouseAt(at += 90, 0, x, y);
    return;
  }
  KeyTowards(io, target);
}

struct Recorded {
  Journal journal;
  std::size_t bytes = 0;
  int inputs = 0;
  double seconds = 0;  // the match's program time
};

// One match recorded; empty on failure.
std::optional<Recorded> RecordMatch(bool mouse) {
  HeadlessBackend io;
  io.OnIdle = [mouse](HeadlessBackend& b) {
    if (b.NowUs() > 3600ull * 1000 * 1000) return;  // lost: the run gets stuck and says so
    Answer(b, mouse);
  };
  Sink sink;
  RunJournal record;
  record.record = &sink;
  try {
    if (RunProgram(io, 0, nullptr, ProgramSequence, record) != 0) return std::nullopt;
  } catch (const HeadlessBackend::ScriptExhausted&) {
    return std::nullopt;
  }
  Recorded r;
  r.bytes = sink.last.size();
  r.inputs = sink.saves - 2;  // not the first and the last save
  r.seconds = static_cast<double>(io.NowUs()) / 1e6;
  if (ReadJournal(sink.last, r.journal) != JournalError::None) return std::nullopt;
  return r;
}

void BM_PlayAWholeMatchAtOnce(benchmark::State& state) {
  const bool mouse = state.range(0) != 0;
  const std::optional<Recorded> recorded = RecordMatch(mouse);
  if (!recorded) {
    state.SkipWithError("the recorded match did not end with its farewell page");
    return;
  }
  for (auto _ : state) {
    HeadlessBackend io;
    RunJournal play;
    play.play = &recorded->journal;
    const int code = RunProgram(io, 0, nullptr, ProgramSequence, play);
    if (code != 0 || io.ConsoleOutput().find("Thank you") == std::string::npos) {
      state.SkipWithError("the match played back did not end as recorded");
      return;
    }
  }
  state.counters["journal_bytes"] = static_cast<double>(recorded->bytes);
  state.counters["polls"] = recorded->journal.polls;
  state.counters["inputs"] = recorded->inputs;
  state.counters["program_s"] = recorded->seconds;
}
BENCHMARK(BM_PlayAWholeMatchAtOnce)->ArgName("mouse")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
