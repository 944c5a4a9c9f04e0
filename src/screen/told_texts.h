// The texts told on the text channel (SayText) for what the screen shows as
// a picture rather than as one line of text: a piece placed, the score
// columns, a battle's count of pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/board.h"

// "Blue C3", "Red B4": the side, then the square's column letter (A to E
// from the left) and row (1 to 5 from the top).
std::string MoveText(Owner side, std::int16_t col, std::int16_t row);
// The heading and the score columns at a battle's start:
// "Battle #2. Score: Blue 3, Red 0."
std::string BattleStartText(int battle, unsigned humanScore, unsigned computerScore);
// The result line with what made it: "You won this battle! Blue 9 pieces,
// Red 6 pieces: 3 points to Blue."
std::string BattleEndText(std::string_view result, unsigned humanPieces, unsigned computerPieces);
// The final screen: "Game Over! I win! Score: Blue 0, Red 7."
std::string GameOverText(std::string_view result, unsigned humanScore, unsigned computerScore);
