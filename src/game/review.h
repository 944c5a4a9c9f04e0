// A review of battles as they were played: each of the human's moves against
// the best its position offered, both sides playing perfectly from there on
// (game/solver.h), and the points it gave away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/solver.h"

struct PlayedMove {
  bool Human;
  int Square;
};

struct PlayedBattle {
  int Match = 1;   // in the run, from 1
  int Number = 1;  // the battle's number in its match
  BattlePosition Start;
  std::vector<PlayedMove> Moves;  // in the order played; passes are not moves
  // False when a look saw more than one new piece: the order of the moves
  // is not known.
  bool Followed = true;
};

// Makes battles out of looks at the board taken while the program runs, one
// look whenever it polls: every move is followed by a poll (the computer's
// pause before its move, the human's turn, a message), so a look finds at
// most one new piece, and a board that is no longer a superset of the last
// one is a battle's fresh board.
class BattleFollower {
 public:
  // A look at the board in play (squares as in game/solver.h) and the
  // number of the battle being played.
  void Look(std::uint32_t human, std::uint32_t computer, int battleNumber);
  // The same at GameBoard and BattleNumber.
  void LookAtGame();
  const std::vector<PlayedBattle>& Battles() const { return battles_; }

 private:
  std::vector<PlayedBattle> battles_;
  std::uint32_t human_ = 0;
  std::uint32_t computer_ = 0;
  bool open_ = false;  // the last battle is still being played
  int match_ = 0;
};

// One of the human's moves as the review tells of it: a row of the text.
struct ReviewedMove {
  BattlePosition Before;  // the position it was played in
  int Square;
  int Best;                   // the best value there was
  int Played;                 // the value of the move played
  std::uint32_t BestSquares;  // every square worth Best
};

// The review as plain text in aligned columns: for every battle the human's
// moves (square, the best value there was, the value of the move played,
// the points given away), a line with the result and the points given away
// in all, and for every match its total. With `moves`, also each row's
// move, in the order of the rows (a page draws their boards).
std::string ReviewText(const std::vector<PlayedBattle>& battles, BattleSolver& solver,
                       std::vector<ReviewedMove>* moves = nullptr);
