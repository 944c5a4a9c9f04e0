// How long the computer takes to choose a move, on positions from the start,
// the middle and the end of a battle.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>

#include "game/board.h"
#include "game/opponent.h"

namespace {

using Diagram = std::array<const char*, 5>;

// Clearing first leaves Nobody wherever the diagram has neither H nor C. Strings run by row but
// Cells by column first: the fifth character of the first string sets Cells[5][1].
void SetPosition(const Diagram& rows) {
  GameBoard.InitBoard();
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      const char c = rows[static_cast<std::size_t>(row - 1)][col - 1];
      if (c == 'H') GameBoard.Cells[col][row].SetOwner(Human);
      if (c == 'C') GameBoard.Cells[col][row].SetOwner(Computer);
    }
}

void ChooseOn(benchmark::State& state, const Diagram& position, bool firstMove) {
  HumanCellWeight = -1;
  ComputerCellWeight = 2;
  EasyLevel = false;
  TieBreak = PickMiddle;
  FirstMove = firstMove;
  SetPosition(position);
  int legal = 0;
  // IsLegalMove leaves out the centre rule, so the empty board counts 25 even with FirstMove set.
  // The count is taken before the timed loop.
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) legal += GameBoard.Cells[col][row].IsLegalMove(Computer);
  for (auto _ : state) {
    std::optional<Square> move = ChooseComputerMove();
    benchmark::DoNotOptimize(move);
    benchmark::ClobberMemory();
  }
  state.counters["legal_squares"] = legal;
}

void EmptyBoard(benchmark::State& state) {
  ChooseOn(state, {".....", ".....", ".....", ".....", "....."}, true);
}

void MidGame(benchmark::State& state) {
  ChooseOn(state, {"H...C", ".H...", "..C..", "C..H.", "....."}, false);
}

void NearlyBlocked(benchmark::State& state) {
  // Only the bottom right corner is open to the computer: each second-row square touches human
  // pieces.
  ChooseOn(state, {"HHHHH", ".....", "HHHHH", "HHHHC", "HHHC."}, false);
}

void Blocked(benchmark::State& state) {
  // Each empty square lies between an H and a C, so neither side can move and the count is 0.
  ChooseOn(state, {"HHHHH", ".....", "CCCCC", ".....", "HHHHH"}, false);
}

}  // namespace

BENCHMARK(EmptyBoard);
BENCHMARK(MidGame);
BENCHMARK(NearlyBlocked);
BENCHMARK(Blocked);

BENCHMARK_MAIN();
