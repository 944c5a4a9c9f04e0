// The desktop backend's input: SDL events become DOS key codes, mouse facts
// and close requests. Events are taken while the program polls or waits;
// with a display connection to watch, SDL is asked only when it has news.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/surface.h"

namespace {

// With nothing arriving from the display, SDL is still given a turn this
// often (signals become quit events there, for one).
constexpr std::uint64_t PumpAnywayUs = 100000;

std::uint16_t ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void SdlBackend::TakeEvents() {
  if (!events_.ok) return;
  // Pumping asks the display server; with a connection to watch, only when it
  // has sent something (or after presenting, or now and then anyway).
  bool pump = true;
  if (events_.displayFd >= 0 && !events_.pumpNeeded &&
      RealUs() - events_.lastPumpUs < PumpAnywayUs) {
    pollfd ready{events_.displayFd, POLLIN, 0};
    pump = ::poll(&ready, 1, 0) != 0;
  }
  if (pump) {
    SDL_PumpEvents();
    events_.pumpNeeded = false;
    events_.lastPumpUs = RealUs();
  }
  SDL_Event events[32];
  int n = 0;
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < n; ++i) HandleEvent(events[i]);
  }
}

void SdlBackend::Block(int ms) {
  if (!events_.ok) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  if (events_.displayFd >= 0) {
    // Input wakes this at once; a signal too (and gets SDL's turn).
    pollfd ready{events_.displayFd, POLLIN, 0};
    if (::poll(&ready, 1, ms) < 0 && errno == EINTR) events_.pumpNeeded = true;
    TakeEvents();
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms) == 1) {
    HandleEvent(event);
    TakeEvents();
  }
}

void SdlBackend::Pump() {
  TakeEvents();
  PresentIfDue();
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      ReportCloseRequest();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          ReportCloseRequest();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          display_.mustPresent = true;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          MeasureRefresh();
          display_.mustPresent = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      if (event.type == SDL_KEYDOWN) TraceKey();
      std::string codes;
      switch (events_.keys.Translate(event, codes)) {
        case KeyAction::ToggleFullScreen:
          ToggleFullScreen();
          break;
        case KeyAction::Close:
          ReportCloseRequest();
          break;
        case KeyAction::None:
          break;
      }
      events_.keyBuffer += codes;
      break;
    }
    case SDL_MOUSEMOTION:
      // Already in logical 640x480 pixels (the renderer maps them); outside
      // the picture, on the bars, they are held at its edge.
      ReportPointer(std::clamp(event.motion.x, 0, ScreenWidth - 1),
                    std::clamp(event.motion.y, 0, ScreenHeight - 1));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ReportPointer(std::clamp(event.button.x, 0, ScreenWidth - 1),
                    std::clamp(event.button.y, 0, ScreenHeight - 1));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        ReportButtonDown(ButtonBit(event.button.button));
      } else {
        ReportButtonUp(ButtonBit(event.button.button));
      }
      break;
    default:
      break;
  }
}

bool SdlBackend::PopKeyCode(std::uint8_t& code) {
  if (events_.keyRead >= events_.keyBuffer.size()) return false;
  code = static_cast<std::uint8_t>(events_.keyBuffer[events_.keyRead++]);
  if (events_.keyRead == events_.keyBuffer.size()) {
    events_.keyBuffer.clear();
    events_.keyRead = 0;
  }
  return true;
}

bool SdlBackend::MouseAvailable() { return options_.mouse; }
