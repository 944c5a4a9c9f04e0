// The arguments answered before anything starts: --help (-h) and --version
// print their text and end the program without opening the display or the
// sound. Only the first argument is looked at, as for the level argument;
// everything else goes on to the game unchanged.
#pragma once

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/journal.h"
#include "platform/journal_file.h"
#include "platform/services.h"

// The usage text of --help.
const char* UsageText();
// "kelmory <version>" and a line break.
const char* VersionText();

// Prints the answer to an informational first argument on `out` and returns
// the exit code (1 when it could not be written); nullopt when the program
// should start as usual. Plain stdio: iostreams would add more to the browser
// edition than the whole game.
std::optional<int> AnswerInformationalArgument(int argc, const char* const* argv,
                                               std::FILE* out);

// What a run is started with: the program's name and the game's arguments,
// and its journal (a demo file read and checked, or opened to be written).
struct RunSetup {
  std::vector<char*> argv;
  Journal journal;
  JournalFile file;
  RunJournal run;
};

// Reads --record FILE or --play FILE, if one is the first argument: the demo
// to play is read and checked, the file to record in is opened. On a fault
// (a missing file name, arguments after --play's, a file that cannot be
// read or written, is not a journal, is of another version, is cut short or
// damaged) one line goes to `err` and the exit code (2) is returned; nullopt
// when the run can start with `setup`. Anything else on the command line goes
// on to the game unchanged.
std::optional<int> PrepareRun(int argc, char** argv, RunSetup& setup, std::FILE* err);
