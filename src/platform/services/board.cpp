/*
 * Keeps the facts last told beside those last handed over, so the backend hears only of a net
 * change.
 */
#include "platform/services/board.h"

#include <optional>

#include "platform/backend.h"
#include "platform/services.h"

namespace {

struct BoardState {
  std::optional<BoardFacts> told;
  std::optional<BoardFacts> handedOver;
};

BoardState& State() {
  static BoardState state;
  return state;
}

}  // namespace

void TellBoard(const BoardFacts& facts) { State().told = facts; }

namespace services {

void HandOverBoard(Backend& backend) {
  BoardState& s = State();
  // An empty handedOver never equals told facts, so a run's first ones go out.
  if (!s.told || s.told == s.handedOver) return;
  s.handedOver = s.told;
  backend.ShowBoard(*s.told);
}

void ResetBoard() { State() = BoardState{}; }

}  // namespace services
