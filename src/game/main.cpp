// Entry point: the program sequence on the backend this executable is built with.
#include <cstdio>

#include "game/command_line.h"
#include "game/program.h"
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
  return PlatformMain(argc, argv, ProgramSequence);
}
