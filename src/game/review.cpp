/*
 * Turns successive looks at the board into a record of battles, then replays that record through
 * the solver to write a text report. The follower compares each look with the last: pieces that
 * appeared become moves, and pieces that vanished mean a new battle. ReviewText works from the
 * recorded battles alone, rebuilding each position move by move and having the solver value the
 * human's choices. Passes are not recorded, so the replay infers them from who moved next. A
 * battle that cannot be replayed adds no points to its match total.
 */
#include "game/review.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

#include "game/board.h"
#include "game/state.h"

void BattleFollower::Look(std::uint32_t human, std::uint32_t computer, int battleNumber) {
  if (human == human_ && computer == computer_) return;
  // Both old masks must survive whole in the new ones. With human_ at 0b011, a look of 0b111 has
  // grown, while 0b100 has lost pieces and so belongs to another battle.
  const bool grew = (human & human_) == human_ && (computer & computer_) == computer_;
  if (!grew) {
    // A fresh board: the battle before is over (or was left).
    open_ = false;
    // Zeroed so that a piece already on the fresh board counts as new below.
    human_ = 0;
    computer_ = 0;
  }
  const std::uint32_t newHuman = human & ~human_;
  const std::uint32_t newComputer = computer & ~computer_;
  human_ = human;
  computer_ = computer;
  // An empty fresh board stops here: a battle is recorded only once its first piece appears.
  if ((newHuman | newComputer) == 0) return;
  if (!open_) {
    // Numbers rise within a match, so one that fails to rise marks the next match: after battles
    // 1, 2, 3, another 1 begins match 2. The very first battle takes match_ from 0 to 1.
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
  // Exactly one bit is set here, so its trailing zeros are the square's number: mask 0x1000 gives
  // 12.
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

// A number put right-aligned in `width` columns, with a '+' before one not
// negative when `sign` asks (as printf's %+4d would put it). Written by hand
// so that the browser's program links none of the C library's printf.
void AppendNumber(std::string& text, int value, int width = 0, bool sign = false) {
  char digits[16];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view number(digits, static_cast<std::size_t>(written.ptr - digits));
  const bool plus = sign && value >= 0;
  const int length = static_cast<int>(number.size()) + (plus ? 1 : 0);
  // A number wider than the column is written in full, never cut. The value 5 in width 4 with a
  // sign becomes two spaces and "+5".
  if (width > length) text.append(static_cast<std::size_t>(width - length), ' ');
  if (plus) text += '+';
  text += number;
}

struct MatchTotal {
  int human = 0;
  int computer = 0;
  int givenAway = 0;
  int battles = 0;
};

void AppendMatchTotal(std::string& text, int match, const MatchTotal& total) {
  text += "Match ";
  AppendNumber(text, match);
  text += ": points scored: you ";
  AppendNumber(text, total.human);
  text += ", computer ";
  AppendNumber(text, total.computer);
  text += "; points given away: ";
  AppendNumber(text, total.givenAway);
  text += " in ";
  AppendNumber(text, total.battles);
  text += total.battles == 1 ? " battle\n\n" : " battles\n\n";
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
    text += "Match ";
    AppendNumber(text, battle.Match);
    text += ", battle ";
    AppendNumber(text, battle.Number);
    text += battle.Start.HumanToMove ? " (you moved first)\n" : " (the computer moved first)\n";
    BattlePosition position = battle.Start;
    bool followed = battle.Followed;
    int givenAway = 0;
    bool headed = false;
    int humanMoves = 0;
    for (const PlayedMove& move : battle.Moves) {
      if (!followed) break;
      // A side to move that is not the one that moved had to pass.
      if (move.Human != position.HumanToMove) {
        // Passing is allowed only without a legal square, so if the side to move still had one,
        // the record contradicts the rules and the replay stops.
        if (LegalMoves(position) != 0) {
          followed = false;
          break;
        }
        position = AfterPass(position);
      }
      // This check also guarantees that the played square is among the solver's values below, so
      // played is always filled in and best - played is never negative.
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
        // No value can be lower than -25, the computer holding every square, so the first value
        // always replaces or equals this start.
        int best = -SquareCount;
        int played = 0;
        std::uint32_t bestSquares = 0;
        for (const MoveValue& value : values) {
          // A strictly better value drops the squares tied so far. Values 1, 3, 3 leave the bits
          // of the last two squares.
          if (value.Value > best) bestSquares = 0;
          best = std::max(best, value.Value);
          if (value.Value == best) bestSquares |= 1u << value.Square;
          if (value.Square == move.Square) played = value.Value;
        }
        if (moves != nullptr) moves->push_back({position, move.Square, best, played, bestSquares});
        ++humanMoves;
        givenAway += best - played;
        text += "  ";
        AppendNumber(text, humanMoves, 4);
        text += "  ";
        AppendNumber(text, ColOf(move.Square), 4);
        text += ',';
        AppendNumber(text, RowOf(move.Square));
        text += "  ";
        AppendNumber(text, best, 4, true);
        text += "  ";
        AppendNumber(text, played, 6, true);
        text += "  ";
        AppendNumber(text, best - played, 10);
        text += '\n';
      }
      // The computer's moves are not valued, but they must be applied too, or the human's next
      // position would be wrong.
      position = AfterMove(position, move.Square);
    }
    if (!followed) {
      text += "  Not reviewed: its moves could not be followed.\n";
    } else {
      const int result = PieceDifference(position);
      const int humanPieces = std::popcount(position.HumanSquares);
      const int computerPieces = std::popcount(position.ComputerSquares);
      if (BattleOver(position)) {
        text += "  Result: you ";
        AppendNumber(text, humanPieces);
        text += ", computer ";
        AppendNumber(text, computerPieces);
        text += " (";
        AppendNumber(text, result, 0, true);
        text += "); points given away: ";
        AppendNumber(text, givenAway);
        text += '\n';
        // Only the winner scores, by the margin: 14 pieces to 9 gives the human 5, a result of -3
        // gives the computer 3, and a draw gives nothing.
        if (result > 0) total.human += result;
        if (result < 0) total.computer -= result;
      } else {
        text += "  Not finished: you ";
        AppendNumber(text, humanPieces);
        text += ", computer ";
        AppendNumber(text, computerPieces);
        text += "; points given away: ";
        AppendNumber(text, givenAway);
        text += '\n';
      }
      total.givenAway += givenAway;
    }
    ++total.battles;
    // The index test comes first so that the last battle never reads past the end. Battles of one
    // match must be adjacent for this to give one total each.
    if (i + 1 == battles.size() || battles[i + 1].Match != battle.Match) {
      AppendMatchTotal(text, battle.Match, total);
      total = MatchTotal{};
    }
  }
  return text;
}
