// Entry point: the program sequence on the backend this executable is built with.
#include <cstdio>

#include "game/command_line.h"
#include "game/program.h"
#include "platform/entry.h"

int main(int argc, char** argv) {
  // --help and --version are answered before any backend starts.
  if (const auto code = AnswerInformationalArgument(argc, argv, stdout)) return *code;
  return PlatformMain(argc, argv, ProgramSequence);
}
