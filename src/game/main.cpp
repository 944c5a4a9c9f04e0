// Entry point: the program sequence on the backend this executable is built with.
#include <cstdio>

#include "game/command_line.h"
#include "game/program.h"
#include "platform/entry.h"

int main(int argc, char** argv) {
  // --help and --version are answered before any backend starts.
  if (const auto code = AnswerInformationalArgument(argc, argv, stdout)) return *code;
  // A demo file to play or record in is dealt with before anything opens.
  RunSetup setup;
  if (const auto code = PrepareRun(argc, argv, setup, stderr)) return *code;
  return PlatformMain(static_cast<int>(setup.argv.size()), setup.argv.data(), ProgramSequence, setup.run);
}
