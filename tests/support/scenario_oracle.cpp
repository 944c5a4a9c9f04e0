/*
 * Models the rules on a plain copy of the board, so that moves can be checked and whole battles
 * played without the program. A piece may go on an empty square with no opposing piece on its four
 * sides; the move lists, the computer's choice and the end of a battle all rest on that. Squares
 * are scanned row by row from (1, 1), which settles ties: the easy computer takes the first of its
 * best squares.
 */
#include "support/scenario_oracle.h"

namespace scenario {

namespace {
constexpr std::uint8_t kNobody = 0, kHuman = 1, kComputer = 2;

struct Around {
  bool human = false;
  bool computer = false;
};

// The owner table runs from 0 to 6 but squares from 1 to 5, so an edge square can look one step
// out without leaving it.
Around Neighbours(const Position& p, Square s) {
  Around a;
  const std::uint8_t n[4] = {p.owner[s.Col][s.Row - 1], p.owner[s.Col][s.Row + 1], p.owner[s.Col - 1][s.Row],
                             p.owner[s.Col + 1][s.Row]};
  for (std::uint8_t o : n) {
    a.human |= o == kHuman;
    a.computer |= o == kComputer;
  }
  return a;
}

template <typename F>
void ForEachSquare(F f) {
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col) f(Square{col, row});
}

bool IsCentre(Square s) { return s.Col == 3 && s.Row == 3; }
}  // namespace

Position Position::Of(const Board& board) {
  Position p;
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) p.owner[c][r] = board.Cells[c][r].Owner;
  return p;
}

int Position::Count(std::uint8_t who) const {
  int n = 0;
  ForEachSquare([&](Square s) { n += At(s) == who; });
  return n;
}

bool LegalFor(const Position& p, Square s, std::uint8_t player) {
  if (p.At(s) != kNobody) return false;
  const Around a = Neighbours(p, s);
  return player == kHuman ? !a.computer : !a.human;
}

bool AnyLegal(const Position& p, std::uint8_t player) {
  bool any = false;
  ForEachSquare([&](Square s) { any |= LegalFor(p, s, player); });
  return any;
}

bool BattleOver(const Position& p) { return !AnyLegal(p, kHuman) && !AnyLegal(p, kComputer); }

// An empty square with both sides next to it adds 0, with one side that side's weight, with
// neither 1. A lone computer piece in a corner gives 22 + 2 * w.computer, on the centre 20 + 4 *
// w.computer.
int Evaluate(const Position& p, Weights w) {
  int sum = 0;
  ForEachSquare([&](Square s) {
    if (p.At(s) != kNobody) return;
    const Around a = Neighbours(p, s);
    if (a.human && a.computer) return;
    sum += a.human ? w.human : a.computer ? w.computer : 1;
  });
  return sum;
}

std::vector<Square> BestComputerSquares(const Position& p, bool firstMove, Weights w) {
  std::vector<Square> best;
  int bestValue = 0;
  ForEachSquare([&](Square s) {
    if (!LegalFor(p, s, kComputer) || (firstMove && IsCentre(s))) return;
    Position trial = p;
    trial.owner[s.Col][s.Row] = kComputer;
    const int v = Evaluate(trial, w);
    if (best.empty() || v > bestValue) {
      best.assign(1, s);
      bestValue = v;
    } else if (v == bestValue) {
      best.push_back(s);
    }
  });
  return best;
}

std::vector<Square> AllowedHumanSquares(const Position& p, bool firstMove) {
  std::vector<Square> allowed;
  ForEachSquare([&](Square s) {
    if (LegalFor(p, s, kHuman) && !(firstMove && IsCentre(s))) allowed.push_back(s);
  });
  return allowed;
}

BattleTrace PlayEasyBattle(bool humanFirst, std::mt19937& rng) {
  BattleTrace t;
  Position p;
  bool firstMove = true;
  bool humanCanMove = true;
  const Weights easy = Weights::ForLevel(true);

  auto humanTurn = [&] {
    // Pieces are never removed, so once blocked the human stays blocked and each further turn is
    // just counted.
    if (humanCanMove && !AnyLegal(p, kHuman)) humanCanMove = false;
    if (!humanCanMove) {
      ++t.humanBlockedTurns;
      return;
    }
    const std::vector<Square> allowed = AllowedHumanSquares(p, firstMove);
    // The list can't be empty here, where size() - 1 would wrap round: the centre is barred only
    // on the opening move, with 24 other squares free.
    const Square s = allowed[std::uniform_int_distribution<std::size_t>(0, allowed.size() - 1)(rng)];
    p.owner[s.Col][s.Row] = kHuman;
    t.humanMoves.push_back(s);
  };
  auto computerTurn = [&] {
    const std::vector<Square> best = BestComputerSquares(p, firstMove, easy);
    if (best.empty()) {
      ++t.computerPasses;
      return;
    }
    p.owner[best.front().Col][best.front().Row] = kComputer;
    t.computerMoves.push_back(best.front());
    if (!humanCanMove) ++t.computerMovesAfterHumanBlocked;
  };

  if (humanFirst) {
    humanTurn();
    firstMove = false;
  }
  // The human's turn closes each round, so it counts as blocked even when the computer's move has
  // just ended the battle.
  do {
    computerTurn();
    firstMove = false;
    humanTurn();
  } while (!BattleOver(p));
  t.humanPieces = p.Count(kHuman);
  t.computerPieces = p.Count(kComputer);
  return t;
}

}  // namespace scenario
