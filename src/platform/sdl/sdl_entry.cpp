// The desktop program: the game on the SDL backend.
#include "platform/entry.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

int PlatformMain(int argc, char** argv, void (*program)()) {
  SdlBackend backend(SdlBackend::OptionsFromEnvironment());
  const int code =
      RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program);
  // A last page on the text screen in the window stays until the user has
  // seen it (a key, a button or closing the window).
  backend.HoldTextScreen();
  backend.DrainAudio(1000);
  return code;
}
