/*
 * Builds the sentences that put moves, scores and results into words. The functions only return
 * strings, and the battle's start and the game's end share one score wording.
 */
#include "screen/told_texts.h"

namespace {
std::string Score(unsigned humanScore, unsigned computerScore) {
  return "Score: Blue " + std::to_string(humanScore) + ", Red " + std::to_string(computerScore) + ".";
}
}  // namespace

std::string MoveText(Owner side, std::int16_t col, std::int16_t row) {
  std::string text = side == Human ? "Blue " : "Red ";
  // Column 5, row 1 gives 'A' + 5 - 1 = 'E' and then '1'; the row must be a single digit.
  text.push_back(static_cast<char>('A' + col - 1));
  text.push_back(static_cast<char>('0' + row));
  return text;
}

std::string BattleStartText(int battle, unsigned humanScore, unsigned computerScore) {
  return "Battle #" + std::to_string(battle) + ". " + Score(humanScore, computerScore);
}

std::string BattleEndText(std::string_view result, unsigned humanPieces, unsigned computerPieces) {
  std::string text(result);
  text +=
      " Blue " + std::to_string(humanPieces) + " pieces, Red " + std::to_string(computerPieces) + " pieces: ";
  if (humanPieces == computerPieces) return text + "no points.";
  // The smaller count is taken from the larger because unsigned subtraction would wrap below zero:
  // 12 against 13 gives "1 point to Red."
  const unsigned points =
      humanPieces > computerPieces ? humanPieces - computerPieces : computerPieces - humanPieces;
  text += std::to_string(points) + (points == 1 ? " point to " : " points to ");
  return text + (humanPieces > computerPieces ? "Blue." : "Red.");
}

std::string GameOverText(std::string_view result, unsigned humanScore, unsigned computerScore) {
  return "Game Over! " + std::string(result) + " " + Score(humanScore, computerScore);
}
