#include "platform/sdl/sdl_backend.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/sdl/close_signals.h"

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
  options.textWindow = TextWindowWanted(std::getenv("KELMORY_TEXT_WINDOW"), isatty(options.consoleFd) == 1);
  return options;
}

bool SdlBackend::TextWindowWanted(const char* setting, bool consoleIsTerminal) {
  if (setting != nullptr && std::strcmp(setting, "1") == 0) return true;
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
  return !consoleIsTerminal;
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
  DestroyWindow();
  SDL_Quit();
  RemoveCloseSignals();
  console_.Finish();
}

// --- console -------------------------------------------------------------------------------------

// Standard output always has the console; the window too once it shows the
// text screen.
void SdlBackend::ConsoleText(std::string_view bytes) {
  console_.Text(bytes);
  if (text_ != nullptr) {
    text_->Write(bytes);
    TextChanged();
  }
}

void SdlBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) {
  console_.Colours(fg, bg);
  if (text_ != nullptr) text_->Colours(fg, bg);
}

void SdlBackend::ConsoleClearScreen() {
  console_.Clear();
  if (text_ != nullptr) {
    text_->Clear();
    TextChanged();
  }
}
