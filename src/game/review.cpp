#include "game/review.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>

#include "game/board.h"
#include "game/state.h"

void BattleFollower::Look(std::uint32_t human, std::uint32_t computer, int battleNumber) {
  if (human == human_ && computer == computer_) return;
  const bool grew = (human & human_) == human_ && (computer & computer_) == computer_;
  if (!grew) {
    // A fresh board: the battle before is over (or was left).
    open_ = false;
    human_ = 0;
    computer_ = 0;
  }
  const std::uint32_t newHuman = human & ~human_;
  const std::uint32_t newComputer = computer & ~computer_;
  human_ = human;
  computer_ = computer;
  if ((newHuman | newComputer) == 0) return;
  if (!open_) {
    if (battles_.empty() || battleNumber <= battles_.back().Number) ++match_;
    PlayedBattle battle;
    battle.Match = match_;
    battle.Number = battleNumber;
    battle.Start.FirstMove = true;
    battle.Start.HumanToMove = newHuman != 0;
    battles_.push_back(battle);
    open_ = true;
  }
  PlayedBattle& battle = battles_.back();
  if (std::popcount(newHuman | newComputer) != 1) battle.Followed = false;
  // Once a move is missed, the moves after it say nothing.
  if (!battle.Followed) return;
  const bool byHuman = newHuman != 0;
  battle.Moves.push_back({byHuman, std::countr_zero(byHuman ? newHuman : newComputer)});
}

void BattleFollower::LookAtGame() {
  std::uint32_t human = 0;
  std::uint32_t computer = 0;
  for (int square = 0; square < SquareCount; ++square) {
    const ::Owner owner = GameBoard.Cells[ColOf(square)][RowOf(square)].Owner;
    if (owner == Human) human |= 1u << square;
    if (owner == Computer) computer |= 1u << square;
  }
  Look(human, computer, BattleNumber);
}

namespace {

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text += line;
}

struct MatchTotal {
  int human = 0;
  int computer = 0;
  int givenAway = 0;
  int battles = 0;
};

void AppendMatchTotal(std::string& text, int match, const MatchTotal& total) {
  Append(text, "Match %d: points scored: you %d, computer %d; points given away: %d in %d %s\n\n", match,
         total.human, total.computer, total.givenAway, total.battles,
         total.battles == 1 ? "battle" : "battles");
}

}  // namespace

std::string ReviewText(const std::vector<PlayedBattle>& battles, BattleSolver& solver,
                       std::vector<ReviewedMove>* moves) {
  std::string text =
      "Values are the battle's final pieces, yours minus the computer's, with perfect\n"
      "play from both sides from there on. Squares are column,row, from 1,1 at the top left.\n\n";
  if (battles.empty()) text += "No battle was played.\n";
  MatchTotal total;
  for (std::size_t i = 0; i < battles.size(); ++i) {
    const PlayedBattle& battle = battles[i];
    Append(text, "Match %d, battle %d (%s first)\n", battle.Match, battle.Number,
           battle.Start.HumanToMove ? "you moved" : "the computer moved");
    BattlePosition position = battle.Start;
    bool followed = battle.Followed;
    int givenAway = 0;
    bool headed = false;
    int humanMoves = 0;
    for (const PlayedMove& move : battle.Moves) {
      if (!followed) break;
      // A side to move that is not the one that moved had to pass.
      if (move.Human != position.HumanToMove) {
        if (LegalMoves(position) != 0) {
          followed = false;
          break;
        }
        position = AfterPass(position);
      }
      if ((LegalMoves(position) >> move.Square & 1u) == 0) {
        followed = false;
        break;
      }
      if (move.Human) {
        if (!headed) {
          text += "  move  square  best  played  given away\n";
          headed = true;
        }
        const std::vector<MoveValue> values = solver.MoveValues(position);
        int best = -SquareCount;
        int played = 0;
        std::uint32_t bestSquares = 0;
        for (const MoveValue& value : values) {
          if (value.Value > best) bestSquares = 0;
          best = std::max(best, value.Value);
          if (value.Value == best) bestSquares |= 1u << value.Square;
          if (value.Square == move.Square) played = value.Value;
        }
        if (moves != nullptr) moves->push_back({position, move.Square, best, played, bestSquares});
        ++humanMoves;
        givenAway += best - played;
        Append(text, "  %4d  %4d,%d  %+4d  %+6d  %10d\n", humanMoves, ColOf(move.Square), RowOf(move.Square),
               best, played, best - played);
      }
      position = AfterMove(position, move.Square);
    }
    if (!followed) {
      text += "  Not reviewed: its moves could not be followed.\n";
    } else {
      const int result = PieceDifference(position);
      const int humanPieces = std::popcount(position.HumanSquares);
      const int computerPieces = std::popcount(position.ComputerSquares);
      if (BattleOver(position)) {
        Append(text, "  Result: you %d, computer %d (%+d); points given away: %d\n", humanPieces,
               computerPieces, result, givenAway);
        if (result > 0) total.human += result;
        if (result < 0) total.computer -= result;
      } else {
        Append(text, "  Not finished: you %d, computer %d; points given away: %d\n", humanPieces,
               computerPieces, givenAway);
      }
      total.givenAway += givenAway;
    }
    ++total.battles;
    if (i + 1 == battles.size() || battles[i + 1].Match != battle.Match) {
      AppendMatchTotal(text, battle.Match, total);
      total = MatchTotal{};
    }
  }
  return text;
}
