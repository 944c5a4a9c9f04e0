#include "review/page_review.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/match.h"
#include "game/review.h"
#include "platform/services.h"

EM_JS(void, kelmory_review_offered, (int offered), { KelmoryReview.offered(Boolean(offered)); });
// The review's text and, for each of its rows, the board: four numbers a row
// (the human's squares, the computer's, the square played, the best squares).
EM_JS(void, kelmory_review_made, (const char* text, const std::uint32_t* boards, int rows),
      { KelmoryReview.made(UTF8ToString(text), HEAPU32.slice(boards >> 2, (boards >> 2) + 4 * rows)); });

namespace {

BattleFollower follower;
bool offered = false;

// Every move is followed by a poll, so a look at each sees every move.
void Look() {
  follower.LookAtGame();
  const bool decided = MatchDecided();
  if (decided == offered) return;
  offered = decided;
  kelmory_review_offered(decided ? 1 : 0);
}

}  // namespace

void FollowBattlesForReview() { WatchPolls(&Look); }

// The page's "Review": called while the program is suspended, between two of
// its polls. The solver's table lives only for the one review.
extern "C" EMSCRIPTEN_KEEPALIVE void kelmory_review() {
  BattleSolver solver;
  std::vector<ReviewedMove> moves;
  const std::string text = ReviewText(follower.Battles(), solver, &moves);
  std::vector<std::uint32_t> boards;
  for (const ReviewedMove& move : moves) {
    boards.insert(boards.end(), {move.Before.HumanSquares, move.Before.ComputerSquares,
                                 static_cast<std::uint32_t>(move.Square), move.BestSquares});
  }
  kelmory_review_made(text.c_str(), boards.data(), static_cast<int>(moves.size()));
}
