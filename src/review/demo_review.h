// kelmory --review FILE: a demo file (--record's) played again at once on
// the headless backend, its battles followed on the board and reviewed
// (game/review.h), the review printed. The desktop program's only; nothing
// opens, no sound plays.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/journal.h"

// The review of a journal's run; nullopt when the run played went otherwise
// than recorded (then `why` says so).
std::optional<std::string> ReviewJournal(const Journal& journal, std::string& why);

// Answers --review FILE as the first argument: the review on `out`, exit
// code 0 (1 when it could not be written); a missing file name, another
// argument after it, or a file that cannot be read, is not a demo of this
// build or does not play as recorded: one line on `err`, exit code 2.
// nullopt when the first argument is something else.
std::optional<int> AnswerReviewArgument(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
