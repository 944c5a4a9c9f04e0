// The program's entry on whichever backend the executable is built with: each
// backend folder that can run the program defines PlatformMain, and exactly
// one of them is linked into an executable (see CMakeLists.txt), so main()
// stays the same whatever shows the game.
#pragma once

// Runs `program` on the backend and returns the process's exit code. The
// entry also keeps the run's journal where its backend keeps one (a demo
// file on the desktop, the page's storage in a browser).
int PlatformMain(int argc, char** argv, void (*program)());
