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

// The squares whose trial reaches the best evaluation, in scan order (rows
// outer, columns inner), and that evaluation. Count 0: no legal square. The
// centre is never among them while FirstMove is set. GameBoard is left
// exactly as it was.
struct CandidateList {
  std::int16_t BestValue;
  std::uint16_t Count;
  Square Squares[25];
};
CandidateList FindComputerCandidates();

// The 1-based position among Count candidates that the battle's tie-break
// rule picks (always 1 at the easy level). Count must be at least 1.
std::uint16_t PickCandidate(std::uint16_t count);

// The square the computer takes, or nothing when it must pass. GameBoard is
// left exactly as it was.
std::optional<Square> ChooseComputerMove();
