// The desktop program: the game on the SDL backend.
#include "platform/entry.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

int PlatformMain(int argc, char** argv, void (*program)(), const RunJournal& journal) {
  SdlBackend backend(SdlBackend::OptionsFromEnvironment());
  const int code =
      RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program, journal);
  backend.DrainAudio(1000);
  return code;
}
