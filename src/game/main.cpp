// Entry point: the program sequence on the backend this executable is built with.
#include <cstdio>

#include "game/command_line.h"
#include "game/program.h"
#include "game/shared_match.h"
#include "platform/entry.h"
#ifdef KELMORY_REVIEW
#include "review/demo_review.h"
#endif
#ifdef KELMORY_PAGE_REVIEW
#include "review/page_review.h"
#endif

int main(int argc, char** argv) {
  // --help and --version are answered before any backend starts.
  if (const auto code = AnswerInformationalArgument(argc, argv, stdout)) return *code;
#ifdef KELMORY_REVIEW
  // A review plays the demo on the headless backend: nothing opens.
  if (const auto code = AnswerReviewArgument(argc, argv, stdout, stderr)) return *code;
#endif
#ifdef KELMORY_PAGE_REVIEW
  FollowBattlesForReview();
#endif
  // A shared match's link is read by the game, which knows what a match is.
  SetMatchReader(ReadSharedMatch);
  return PlatformMain(argc, argv, ProgramSequence);
}
