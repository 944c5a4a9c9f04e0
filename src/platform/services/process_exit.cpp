#include "platform/services/process_exit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services.h"

ExitRoutine ExitHook = nullptr;

namespace {

// Thrown by ExitProgram to unwind the program back to RunToEnd.
struct ProgramEnd {
  int code;
};

int& RunDepth() {  // > 0 while RunToEnd runs a program
  static int depth = 0;
  return depth;
}

}  // namespace

void ExitProgram(int code) {
  // Each routine may put back the one it replaced; run until the slot is empty.
  while (ExitHook != nullptr) {
    const ExitRoutine routine = ExitHook;
    ExitHook = nullptr;
    routine();
  }
  if (RunDepth() > 0) throw ProgramEnd{code};
  // Not inside a run (a tool calling services directly): end the process.
  std::fflush(stdout);
  std::exit(code);
}

namespace services {

int RunToEnd(void (*program)()) {
  // However the program ends, this run no longer counts.
  struct Depth {
    Depth() { ++RunDepth(); }
    ~Depth() { --RunDepth(); }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  };
  const Depth depth;
  try {
    program();
    ExitProgram(0);  // a program that returns ends as if it had exited with 0
  } catch (const ProgramEnd& end) {
    return end.code;
  }
}

void ResetExitRoutines() { ExitHook = nullptr; }

}  // namespace services
