#include "platform/sdl/sdl_backend.h"

#include "platform/sdl/close_signals.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Without a display SDL settles for an invisible off-screen driver, and the
// game would run unseen. Such a driver counts only when asked for by name.
bool VisibleVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name{driver};
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked != nullptr && *asked != '\0';
}

}  // namespace

SdlBackend::Options SdlBackend::OptionsFromEnvironment() {
  Options options;
  options.windowed = EnvironmentFlag("KELMORY_WINDOWED");
  options.mouse = !EnvironmentFlag("KELMORY_NO_MOUSE");
  const char* drawing = std::getenv("KELMORY_DRAWING");
  options.renderer = drawing != nullptr && std::strcmp(drawing, "renderer") == 0;
  return options;
}

SdlBackend::SdlBackend(Options options) : options_(options), console_(options.consoleFd) {
  if (!options_.mouse) ReportNoMouse();
  // A click that brings the window to the front is also a click in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window surface in plain memory: backing it with a GPU texture would
  // load the whole OpenGL stack (time and memory) for a 640x480 picture.
  if (!options_.renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SIGINT and SIGTERM become close requests here, not in SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallCloseSignals();
  events_.ok = SDL_Init(SDL_INIT_EVENTS) == 0;
  if (options_.video) display_.videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (display_.videoOk && !VisibleVideoDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    display_.videoOk = false;
  }
  if (display_.videoOk) {
    SDL_ShowCursor(SDL_DISABLE);  // until the mouse driver shows it
    SDL_StartTextInput();
  }
}

SdlBackend::~SdlBackend() {
  ReleaseAudio();
  if (audio_.device != 0) SDL_CloseAudioDevice(audio_.device);
  audio_.device = 0;
  CloseDisplay();
  SDL_Quit();
  RemoveCloseSignals();
  console_.Finish();
}

// --- console -------------------------------------------------------------------------------------

void SdlBackend::ConsoleText(std::string_view bytes) { console_.Text(bytes); }

void SdlBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) { console_.Colours(fg, bg); }

void SdlBackend::ConsoleClearScreen() { console_.Clear(); }
