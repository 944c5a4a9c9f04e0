// Negamax with alpha-beta over two 25-bit masks, the side to move's and its
// opponent's: the rules treat both sides alike, so one table entry serves a
// position whichever colour is to move. The table is keyed by the position's
// smallest image under the square's eight symmetries (the centre stays put
// under all of them, so the centre rule keeps its meaning).
#include "game/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace {

constexpr std::uint32_t Bit(int square) { return 1u << square; }

constexpr std::uint32_t ColumnMask(int col) {
  std::uint32_t mask = 0;
  for (int row = 1; row <= 5; ++row) mask |= Bit(SquareOf(col, row));
  return mask;
}
constexpr std::uint32_t LeftColumn = ColumnMask(1);
constexpr std::uint32_t RightColumn = ColumnMask(5);

// The squares orthogonally next to any square of `squares`.
constexpr std::uint32_t Near(std::uint32_t squares) {
  return (((squares & ~RightColumn) << 1) | ((squares & ~LeftColumn) >> 1) | (squares << 5) |
          (squares >> 5)) &
         AllSquares;
}

int Count(std::uint32_t squares) { return std::popcount(squares); }

// Square `square` under symmetry `sym`, in 0-based rows and columns.
constexpr int Transform(int sym, int square) {
  const int r = square / 5;
  const int c = square % 5;
  int nr = r;
  int nc = c;
  switch (sym) {
    case 0: break;
    case 1: nc = 4 - c; break;
    case 2: nr = 4 - r; break;
    case 3:
      nr = 4 - r;
      nc = 4 - c;
      break;
    case 4:
      nr = c;
      nc = r;
      break;
    case 5:
      nr = c;
      nc = 4 - r;
      break;
    case 6:
      nr = 4 - c;
      nc = r;
      break;
    default:
      nr = 4 - c;
      nc = 4 - r;
      break;
  }
  return nr * 5 + nc;
}

constexpr int SymmetryCount = 8;

// A mask's image, five bits (one row) at a time.
using RowImages = std::array<std::array<std::array<std::uint32_t, 32>, 5>, SymmetryCount>;
constexpr RowImages MakeRowImages() {
  RowImages images{};
  for (int sym = 0; sym < SymmetryCount; ++sym)
    for (int row = 0; row < 5; ++row)
      for (std::uint32_t bits = 0; bits < 32; ++bits) {
        std::uint32_t image = 0;
        for (int c = 0; c < 5; ++c)
          if ((bits >> c) & 1u) image |= Bit(Transform(sym, row * 5 + c));
        images[static_cast<std::size_t>(sym)][static_cast<std::size_t>(row)][bits] = image;
      }
  return images;
}
constexpr RowImages Images = MakeRowImages();

std::uint32_t Image(int sym, std::uint32_t squares) {
  const auto& rows = Images[static_cast<std::size_t>(sym)];
  return rows[0][squares & 31u] | rows[1][(squares >> 5) & 31u] | rows[2][(squares >> 10) & 31u] |
         rows[3][(squares >> 15) & 31u] | rows[4][(squares >> 20) & 31u];
}

using SquareMap = std::array<std::array<std::uint8_t, SquareCount>, SymmetryCount>;
constexpr SquareMap MakeInverse() {
  SquareMap inverse{};
  for (int sym = 0; sym < SymmetryCount; ++sym)
    for (int square = 0; square < SquareCount; ++square)
      inverse[static_cast<std::size_t>(sym)][static_cast<std::size_t>(Transform(sym, square))] =
          static_cast<std::uint8_t>(square);
  return inverse;
}
constexpr SquareMap Inverse = MakeInverse();

struct Canonical {
  std::uint64_t Key;  // 51 bits: own image, opponent image, first-move flag
  int Sym;
};

Canonical Canonicalise(std::uint32_t own, std::uint32_t opp, bool first) {
  std::uint64_t best = ~std::uint64_t{0};
  int bestSym = 0;
  for (int sym = 0; sym < SymmetryCount; ++sym) {
    const std::uint64_t key = (std::uint64_t{Image(sym, own)} << SquareCount) | Image(sym, opp);
    if (key < best) {
      best = key;
      bestSym = sym;
    }
  }
  return {(best << 1) | (first ? 1u : 0u), bestSym};
}

// An entry: key << 13 | best move << 8 | bound << 6 | value + 25. Bound 0
// marks an empty slot.
enum Bound : std::uint64_t { Empty = 0, Exact = 1, AtLeast = 2, AtMost = 3 };
constexpr int KeyShift = 13;
constexpr int ValueOffset = SquareCount;

std::uint64_t PackEntry(std::uint64_t key, int move, Bound bound, int value) {
  return (key << KeyShift) | (static_cast<std::uint64_t>(move) << 8) | (std::uint64_t{bound} << 6) |
         static_cast<std::uint64_t>(value + ValueOffset);
}
std::uint64_t EntryKey(std::uint64_t entry) { return entry >> KeyShift; }
int EntryMove(std::uint64_t entry) { return static_cast<int>((entry >> 8) & 31u); }
Bound EntryBound(std::uint64_t entry) { return static_cast<Bound>((entry >> 6) & 3u); }
int EntryValue(std::uint64_t entry) { return static_cast<int>(entry & 63u) - ValueOffset; }
// Empty squares left: a search from more of them cost more to redo.
int EntryEmpties(std::uint64_t entry) { return SquareCount - std::popcount(EntryKey(entry) >> 1); }

constexpr std::array<std::uint32_t, SquareCount> MakeReach() {
  std::array<std::uint32_t, SquareCount> reach{};
  for (int square = 0; square < SquareCount; ++square)
    reach[static_cast<std::size_t>(square)] = Bit(square) | Near(Bit(square));
  return reach;
}
// A square and its neighbours: what a piece there takes from the opponent.
constexpr std::array<std::uint32_t, SquareCount> Reach = MakeReach();

}  // namespace

std::uint32_t LegalMoves(const BattlePosition& position) {
  const std::uint32_t own = position.HumanToMove ? position.HumanSquares : position.ComputerSquares;
  const std::uint32_t opp = position.HumanToMove ? position.ComputerSquares : position.HumanSquares;
  std::uint32_t moves = AllSquares & ~(own | opp) & ~Near(opp);
  if (position.FirstMove) moves &= ~Bit(CentreSquare);
  return moves;
}

bool BattleOver(const BattlePosition& position) {
  const std::uint32_t empty = AllSquares & ~(position.HumanSquares | position.ComputerSquares);
  return (empty & ~Near(position.ComputerSquares)) == 0 && (empty & ~Near(position.HumanSquares)) == 0;
}

BattlePosition AfterMove(const BattlePosition& position, int square) {
  BattlePosition next = position;
  if (position.HumanToMove)
    next.HumanSquares |= Bit(square);
  else
    next.ComputerSquares |= Bit(square);
  next.HumanToMove = !position.HumanToMove;
  next.FirstMove = false;
  return next;
}

BattlePosition AfterPass(const BattlePosition& position) {
  BattlePosition next = position;
  next.HumanToMove = !position.HumanToMove;
  next.FirstMove = false;
  return next;
}

int PieceDifference(const BattlePosition& position) {
  return Count(position.HumanSquares) - Count(position.ComputerSquares);
}

BattleSolver::BattleSolver(int tableBits)
    : table_(std::size_t{1} << tableBits, 0),
      mask_((std::uint64_t{1} << tableBits) - 2),
      shift_(64 - tableBits) {}

void BattleSolver::Clear() {
  std::fill(table_.begin(), table_.end(), 0);
  nodes_ = 0;
}

int BattleSolver::Value(const BattlePosition& position) {
  const std::uint32_t own = position.HumanToMove ? position.HumanSquares : position.ComputerSquares;
  const std::uint32_t opp = position.HumanToMove ? position.ComputerSquares : position.HumanSquares;
  const int value = Search(own, opp, position.FirstMove, -SquareCount - 1, SquareCount + 1);
  return position.HumanToMove ? value : -value;
}

std::vector<MoveValue> BattleSolver::MoveValues(const BattlePosition& position) {
  std::vector<MoveValue> values;
  for (std::uint32_t moves = LegalMoves(position); moves != 0; moves &= moves - 1) {
    const int square = std::countr_zero(moves);
    values.push_back({square, Value(AfterMove(position, square))});
  }
  return values;
}

// The value for the side to move: its final pieces minus its opponent's.
// Fail-soft: a value at or below alpha is an upper bound, one at or above
// beta a lower bound.
int BattleSolver::Search(std::uint32_t own, std::uint32_t opp, bool first, int alpha, int beta) {
  ++nodes_;
  const std::uint32_t empty = AllSquares & ~(own | opp);
  // Where each side could still go, centre rule aside. Neither set ever
  // grows: a piece only takes squares away.
  const std::uint32_t mineAll = empty & ~Near(opp);
  const std::uint32_t theirs = empty & ~Near(own);
  const int held = Count(own) - Count(opp);
  if (!first) {
    // A blocked side stays blocked, and the other fills its squares alone.
    if (mineAll == 0) return held - Count(theirs);
    if (theirs == 0) return held + Count(mineAll);
  }
  const std::uint32_t mine = first ? mineAll & ~Bit(CentreSquare) : mineAll;
  if (mine == 0) return -Search(opp, own, false, -beta, -alpha);

  // Squares one side alone can use and the other can never come next to:
  // certain to be filled by their side in the end.
  const std::uint32_t safeMine = mineAll & ~theirs & ~Near(theirs);
  const std::uint32_t safeTheirs = theirs & ~mineAll & ~Near(mineAll);
  const int lowest = held + Count(safeMine) - Count(theirs);
  const int highest = held + Count(mineAll) - Count(safeTheirs);
  if (lowest >= beta || lowest == highest) return lowest;
  if (highest <= alpha) return highest;

  const Canonical canonical = Canonicalise(own, opp, first);
  std::uint64_t* bucket =
      &table_[static_cast<std::size_t>(((canonical.Key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_)];
  int hinted = -1;
  for (int slot = 0; slot < 2; ++slot) {
    const std::uint64_t entry = bucket[slot];
    if (EntryBound(entry) == Empty || EntryKey(entry) != canonical.Key) continue;
    const int value = EntryValue(entry);
    const Bound bound = EntryBound(entry);
    if (bound == Exact) return value;
    if (bound == AtLeast && value >= beta) return value;
    if (bound == AtMost && value <= alpha) return value;
    if (bound == AtLeast && value > alpha) alpha = value;
    if (bound == AtMost && value < beta) beta = value;
    hinted = Inverse[static_cast<std::size_t>(canonical.Sym)][static_cast<std::size_t>(EntryMove(entry))];
    break;
  }

  // Every safe square leads to the same game (no one's options change by
  // it), so one stands for all; it is tried last, as a move that takes
  // nothing from the opponent.
  std::uint32_t moves = mine & ~safeMine;
  const std::uint32_t safeLegal = mine & safeMine;
  if (safeLegal != 0) moves |= safeLegal & (~safeLegal + 1);

  // Moves that take most from the opponent first, the table's hint before all.
  std::array<std::pair<int, int>, SquareCount> order;
  int count = 0;
  for (std::uint32_t left = moves; left != 0; left &= left - 1) {
    const int square = std::countr_zero(left);
    int score = Count(theirs & Reach[static_cast<std::size_t>(square)]);
    if (square == hinted) score = 100;
    int at = count++;
    while (at > 0 && order[static_cast<std::size_t>(at - 1)].first < score) {
      order[static_cast<std::size_t>(at)] = order[static_cast<std::size_t>(at - 1)];
      --at;
    }
    order[static_cast<std::size_t>(at)] = {score, square};
  }

  const int alphaAtStart = alpha;
  int best = -SquareCount - 1;
  int bestMove = order[0].second;
  for (int i = 0; i < count; ++i) {
    const int square = order[static_cast<std::size_t>(i)].second;
    const int value = -Search(opp, own | Bit(square), false, -beta, -alpha);
    if (value > best) {
      best = value;
      bestMove = square;
      if (value > alpha) {
        alpha = value;
        if (alpha >= beta) break;
      }
    }
  }

  const Bound bound = best <= alphaAtStart ? AtMost : best >= beta ? AtLeast : Exact;
  const int storedMove = Transform(canonical.Sym, bestMove);
  const std::uint64_t entry = PackEntry(canonical.Key, storedMove, bound, best);
  // The first slot keeps the costlier search, the second takes the latest.
  if (EntryKey(bucket[0]) == canonical.Key || EntryBound(bucket[0]) == Empty ||
      EntryEmpties(bucket[0]) <= EntryEmpties(entry)) {
    if (EntryKey(bucket[0]) != canonical.Key) bucket[1] = bucket[0];
    bucket[0] = entry;
  } else {
    bucket[1] = entry;
  }
  return best;
}
