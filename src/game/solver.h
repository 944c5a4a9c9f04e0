// Exact values of battle positions under perfect play by both sides, for
// reviewing a battle: what each move gave away against the best one.
//
// A plain module: it keeps no game state of its own and reads none; a
// position is a value, and the solver's only state is its table of positions
// already seen, which makes later questions cheaper and never changes an
// answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Squares are numbered 0..24, row by row from the top left: square
// (row - 1) * 5 + (col - 1) for the board's columns and rows 1..5.
constexpr int SquareCount = 25;
constexpr int CentreSquare = 12;
constexpr std::uint32_t AllSquares = (1u << SquareCount) - 1;

constexpr int SquareOf(int col, int row) { return (row - 1) * 5 + (col - 1); }
constexpr int ColOf(int square) { return square % 5 + 1; }
constexpr int RowOf(int square) { return square / 5 + 1; }

struct BattlePosition {
  std::uint32_t HumanSquares = 0;     // one bit per square held
  std::uint32_t ComputerSquares = 0;  // never shares a bit with HumanSquares
  bool HumanToMove = true;
  // The battle's first turn: the side to move may not take the centre.
  // Cleared by that turn, whether a move or a pass.
  bool FirstMove = false;

  bool operator==(const BattlePosition&) const = default;
};

// The squares where the side to move may place a piece: empty, not next to a
// square the opponent holds, and not the centre on the first turn.
std::uint32_t LegalMoves(const BattlePosition& position);
// May either side still move? (The centre rule only delays a move.)
bool BattleOver(const BattlePosition& position);
// The position after the side to move places a piece on a legal square.
BattlePosition AfterMove(const BattlePosition& position, int square);
// The position after the side to move, having no legal square, passes.
BattlePosition AfterPass(const BattlePosition& position);
// Pieces held: human minus computer.
int PieceDifference(const BattlePosition& position);

struct MoveValue {
  int Square;
  int Value;  // the battle's final human minus computer pieces after it
};

class BattleSolver {
 public:
  // A table of 2^tableBits entries of 8 bytes: 18 gives 2 MiB, which holds
  // the whole empty board's search (about 30,000 positions) many times over.
  explicit BattleSolver(int tableBits = 18);

  // The battle's final difference of pieces, human minus computer, when both
  // sides play perfectly from here on.
  int Value(const BattlePosition& position);
  // The value after each legal move of the side to move, in square order;
  // empty when it must pass.
  std::vector<MoveValue> MoveValues(const BattlePosition& position);

  // Forgets every position seen.
  void Clear();
  std::size_t TableBytes() const { return table_.size() * sizeof(std::uint64_t); }
  // Positions searched since construction or the last Clear.
  std::uint64_t Nodes() const { return nodes_; }

 private:
  int Search(std::uint32_t own, std::uint32_t opp, bool first, int alpha, int beta);

  std::vector<std::uint64_t> table_;
  std::uint64_t mask_;
  int shift_;
  std::uint64_t nodes_ = 0;
};
