// The program's entry on whichever backend the executable is built with: each
// backend folder that can run the program defines PlatformMain, and exactly
// one of them is linked into an executable (see CMakeLists.txt), so main()
// stays the same whatever shows the game.
#pragma once

#include "platform/services.h"

// Runs `program` on the backend, keeping or playing its journal as `journal`
// says (a backend with a journal of its own may keep that instead), and
// returns the process's exit code.
int PlatformMain(int argc, char** argv, void (*program)(), const RunJournal& journal);
