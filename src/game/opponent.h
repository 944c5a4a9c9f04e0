// The computer's choice of move: one move ahead, a fixed evaluation of the
// empty squares, and a tie-break rule drawn for every battle.
#pragma once

#include <cstdint>
#include <optional>

enum TieBreakRule : std::uint8_t { PickFirst = 0, PickMiddle = 1, PickLast = 2 };

extern std::int16_t HumanCellWeight;     // -1, or -2 at the easy level
extern std::int16_t ComputerCellWeight;  // 2, or 1 at the easy level
extern bool EasyLevel;
extern TieBreakRule TieBreak;

struct Square {
  std::int16_t Col;
  std::int16_t Row;
  bool operator==(const Square&) const = default;
};

// The square the computer takes, or nothing when it must pass. GameBoard is
// left exactly as it was.
std::optional<Square> ChooseComputerMove();
