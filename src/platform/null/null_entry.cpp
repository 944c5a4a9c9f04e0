// The program on the null backend (KELMORY_PROGRAM_BACKEND=null): it runs
// for a second of program time and ends by itself. A real backend's entry
// also keeps the run's journal where it keeps one (sdl/sdl_entry.cpp: demo
// files) and lets its last screen be seen before it closes.
#include "platform/entry.h"
#include "platform/null/null_backend.h"
#include "platform/services.h"

int PlatformMain(int argc, char** argv, void (*program)()) {
  NullBackend backend;
  return RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program);
}
