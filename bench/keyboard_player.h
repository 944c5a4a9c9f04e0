// The benchmarks' player on the game screen: it takes the first allowed
// square, walking the highlight there with the arrow keys.
#pragma once

#include <cstdint>
#include <optional>

#include "game/board.h"
#include "game/state.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_codes.h"

inline std::optional<Square> FirstAllowedSquare() {
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col)
      if (GameBoard.Cells[col][row].IsLegalMove(Human) && !(FirstMove && col == 3 && row == 3))
        return Square{col, row};
  return std::nullopt;
}

// One key towards `target`, or Enter on it (or when there is none: the
// first key of either kind ends a press-a-key prompt).
inline void KeyTowards(HeadlessBackend& io, const std::optional<Square>& target) {
  if (!target || (CursorCol == target->Col && CursorRow == target->Row)) {
    io.Keys("\r");
  } else if (CursorCol < target->Col) {
    io.ExtendedKey(KeyRight);
  } else if (CursorCol > target->Col) {
    io.ExtendedKey(KeyLeft);
  } else {
    io.ExtendedKey(CursorRow < target->Row ? KeyDown : KeyUp);
  }
}
