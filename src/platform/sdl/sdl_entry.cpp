// The desktop program: the game on the SDL backend, with a demo file to
// record or play (--record FILE, --play FILE) dealt with before anything
// opens, and its texts spoken with --speak.
#include <cstdio>
#include <optional>

#include "platform/entry.h"
#include "platform/journal_file.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

int PlatformMain(int argc, char** argv, void (*program)()) {
  DemoFiles demo;
  if (const auto code = demo.Prepare(argc, argv, stderr)) return *code;
  SdlBackend backend(SdlBackend::OptionsFromEnvironment());
  // Speech starts connecting before the window opens, beside the game.
  std::optional<Speech> speech;
  if (demo.speak) {
    speech.emplace();
    backend.SpeakWith(&*speech);
  }
  const int gameArgc = static_cast<int>(demo.argv.size());
  const int code = RunProgram(backend, gameArgc > 0 ? gameArgc - 1 : 0,
                              gameArgc > 0 ? demo.argv.data() + 1 : nullptr, program, demo.run);
  backend.TellTheRest();
  // A last page on the text screen in the window stays until the user has
  // seen it (a key, a button or closing the window).
  backend.HoldTextScreen();
  backend.DrainAudio(1000);
  return code;
}
