// An independent model of the rules and of the computer's evaluation, for
// checking what a whole program run did and for finding move sequences that
// lead to a wanted battle (a tie, a pass, a landslide).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"

namespace scenario {

// Owners of the 7x7 board, [col][row]; the border stays Nobody.
struct Position {
  std::uint8_t owner[7][7] = {};

  static Position Of(const Board& board);
  bool operator==(const Position&) const = default;
  std::uint8_t At(Square s) const { return owner[s.Col][s.Row]; }
  int Count(std::uint8_t who) const;
};

bool LegalFor(const Position& p, Square s, std::uint8_t player);
bool AnyLegal(const Position& p, std::uint8_t player);
bool BattleOver(const Position& p);  // neither side can move

struct Weights {
  int human = -1;    // -2 at the easy level
  int computer = 2;  // 1 at the easy level
  static Weights ForLevel(bool easy) { return easy ? Weights{-2, 1} : Weights{}; }
};

// Sum over the empty squares of what each is worth to the computer.
int Evaluate(const Position& p, Weights w);

// The squares whose trial reaches the best evaluation, in scan order (rows
// outer, columns inner), the centre left out on the battle's first move.
std::vector<Square> BestComputerSquares(const Position& p, bool firstMove, Weights w);

// Squares the human may choose now, in scan order.
std::vector<Square> AllowedHumanSquares(const Position& p, bool firstMove);

// One battle as the program plays it, with the easy computer (first best
// square) and a human who picks from the allowed squares.
struct BattleTrace {
  std::vector<Square> humanMoves;
  std::vector<Square> computerMoves;
  int computerPasses = 0;     // computer turns without a square
  int humanBlockedTurns = 0;  // human turns without a square
  // Computer moves made after the human was first found blocked.
  int computerMovesAfterHumanBlocked = 0;
  int humanPieces = 0;
  int computerPieces = 0;
};

BattleTrace PlayEasyBattle(bool humanFirst, std::mt19937& rng);

// Searches random human play (deterministic for a given seed) for a battle
// that satisfies `wanted`; nullopt after `tries` battles without one.
template <typename Predicate>
std::optional<BattleTrace> FindEasyBattle(bool humanFirst, Predicate wanted, unsigned seed = 1,
                                          int tries = 200000) {
  std::mt19937 rng(seed);
  for (int i = 0; i < tries; ++i) {
    BattleTrace t = PlayEasyBattle(humanFirst, rng);
    if (wanted(t)) return t;
  }
  return std::nullopt;
}

}  // namespace scenario
