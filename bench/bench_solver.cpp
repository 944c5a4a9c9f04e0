// The battle solver on the empty board from cold: a fresh table for every
// solve, so nothing learnt by an earlier iteration helps. The argument is the
// table's size, 2^n entries of 8 bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <vector>

#include "game/solver.h"

namespace {

BattlePosition EmptyBoard() {
  BattlePosition position;
  position.FirstMove = true;
  return position;
}

// The process's peak resident memory so far, table and benchmark library
// included: run one benchmark in a process (--benchmark_filter) for its own.
double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void SolveEmptyBoard(benchmark::State& state) {
  const int tableBits = static_cast<int>(state.range(0));
  int value = 0;
  std::uint64_t nodes = 0;
  std::size_t tableBytes = 0;
  for (auto _ : state) {
    BattleSolver solver(tableBits);
    value = solver.Value(EmptyBoard());
    nodes = solver.Nodes();
    tableBytes = solver.TableBytes();
    benchmark::DoNotOptimize(value);
  }
  state.counters["value"] = value;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["table_MiB"] = static_cast<double>(tableBytes) / (1024.0 * 1024.0);
  state.counters["peak_RSS_MiB"] = PeakResidentMiB();
}

// Every first square's value, as a review of the first move asks for.
void SolveEveryFirstMove(benchmark::State& state) {
  const int tableBits = static_cast<int>(state.range(0));
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    BattleSolver solver(tableBits);
    std::vector<MoveValue> values = solver.MoveValues(EmptyBoard());
    nodes = solver.Nodes();
    benchmark::DoNotOptimize(values);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["peak_RSS_MiB"] = PeakResidentMiB();
}

}  // namespace

BENCHMARK(SolveEmptyBoard)->Arg(16)->Arg(18)->Arg(22)->Unit(benchmark::kMillisecond);
BENCHMARK(SolveEveryFirstMove)->Arg(16)->Arg(18)->Arg(22)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
