#include "review/demo_review.h"

#include <string_view>

#include "game/board.h"
#include "game/program.h"
#include "game/review.h"
#include "platform/headless/headless_backend.h"
#include "platform/journal_file.h"
#include "platform/services.h"

namespace {

// Ends a run whose journal is played out (a recording cut off) or went
// otherwise: a close request, which the program answers with its orderly end.
struct EndAtJournalEnd : JournalWatcher {
  explicit EndAtJournalEnd(HeadlessBackend& backend) : io(backend) {}
  void Diverged() override {
    diverged = true;
    io.Close();
  }
  void PlayedOut() override { io.Close(); }
  HeadlessBackend& io;
  bool diverged = false;
};

}  // namespace

std::optional<std::string> ReviewJournal(const Journal& journal, std::string& why) {
  HeadlessBackend::Options options;
  options.mouse = journal.start.mouse;
  HeadlessBackend io(options);
  BattleFollower follower;
  // The follower starts from an empty board, as the program does; a board
  // left by an earlier run in the same process is not a battle of this one.
  GameBoard.InitBoard();
  // The program's own time is the backend's virtual clock: played "in real
  // time" there, the run takes no time at all, and the backend sees every
  // poll, where the board is looked at.
  io.OnPoll = [&follower](HeadlessBackend&) { follower.LookAtGame(); };
  EndAtJournalEnd watcher(io);
  RunJournal play;
  play.play = &journal;
  play.pace = JournalPace::RealTime;
  play.watcher = &watcher;
  try {
    RunProgram(io, 0, nullptr, ProgramSequence, play);
  } catch (const HeadlessBackend::ScriptExhausted&) {
    watcher.diverged = true;
  }
  follower.LookAtGame();
  if (watcher.diverged) {
    why = "the run went otherwise than recorded";
    return std::nullopt;
  }
  BattleSolver solver;
  return ReviewText(follower.Battles(), solver);
}

std::optional<int> AnswerReviewArgument(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr || std::string_view{argv[1]} != "--review")
    return std::nullopt;
  if (argc < 3 || argv[2] == nullptr || argv[2][0] == '\0') {
    std::fprintf(err, "kelmory: --review needs the name of a demo file (kelmory --help tells more)\n");
    return 2;
  }
  if (argc > 3) {
    std::fprintf(err, "kelmory: --review takes no other argument (kelmory --help tells more)\n");
    return 2;
  }
  const std::string name = argv[2];
  Journal journal;
  if (const auto why = LoadJournalFile(name, journal)) {
    std::fprintf(err, "kelmory: %s: %s\n", name.c_str(), why->c_str());
    return 2;
  }
  std::string why;
  const std::optional<std::string> review = ReviewJournal(journal, why);
  if (!review) {
    std::fprintf(err, "kelmory: %s: %s\n", name.c_str(), why.c_str());
    return 2;
  }
  const bool written = std::fputs(review->c_str(), out) >= 0;
  return std::fflush(out) == 0 && written && std::ferror(out) == 0 ? 0 : 1;
}
