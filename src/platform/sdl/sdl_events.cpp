// The desktop backend's input: SDL events become DOS key codes, mouse facts
// and close requests. Events are taken while the program polls or waits;
// with a display connection to watch, SDL is asked only when it has news.
#include <poll.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/sdl/close_signals.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// With nothing arriving from the display, SDL is still given a turn this
// often while the program is awake anyway.
constexpr std::uint64_t PumpAnywayUs = 100000;
// The longest a block sleeps without a display connection to watch: events
// can then come only through SDL's queue, which nothing here can wait on
// together with the close signals.
constexpr int QueueBlockMs = 50;

std::uint16_t ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

}  // namespace

void SdlBackend::TakeEvents() {
  if (TakeCloseSignal()) RequestClose();
  if (!events_.ok) return;
  // Pumping asks the display server; with a connection to watch, only when it
  // has sent something (or after presenting, or now and then anyway).
  bool pump = true;
  if (events_.displayFd >= 0 && !events_.pumpNeeded && RealUs() - events_.lastPumpUs < PumpAnywayUs) {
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
  Events& e = events_;
  pollfd ready[2] = {{CloseSignalFd(), POLLIN, 0}, {e.displayFd, POLLIN, 0}};
  const nfds_t signals = ready[0].fd >= 0 ? 1 : 0;
  if (!e.ok || e.displayFd < 0) {
    if (ms < 0 || ms > QueueBlockMs) ms = QueueBlockMs;
    if (signals != 0) {
      ::poll(ready, 1, ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    TakeEvents();
    return;
  }
  // What the display library has read from the connection already would not
  // wake the poll: it is taken first.
  if (e.pumpNeeded || ms < 0) {
    SDL_PumpEvents();
    e.pumpNeeded = false;
    e.lastPumpUs = RealUs();
  }
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    pollfd* watch = signals != 0 ? ready : ready + 1;
    if (::poll(watch, signals + 1, ms) < 0 && errno == EINTR) e.pumpNeeded = true;
  }
  TakeEvents();
}

void SdlBackend::RequestClose() {
  events_.closeRequested = true;
  ReportCloseRequest();
}

void SdlBackend::Pump() {
  TakeEvents();
  PresentDue();
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  ++events_.activity;
  switch (event.type) {
    case SDL_QUIT: RequestClose(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: RequestClose(); break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          display_.surfaceStale = true;
          display_.mustPresent = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: display_.mustPresent = true; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          MeasureRefresh();
          display_.mustPresent = true;
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      if (event.type == SDL_KEYDOWN) TraceKey();
      std::string codes;
      switch (events_.keys.Translate(event, codes)) {
        case KeyAction::ToggleFullScreen: ToggleFullScreen(); break;
        case KeyAction::Close: RequestClose(); break;
        case KeyAction::None: break;
      }
      ReportKeyCodes(codes);
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool motion = event.type == SDL_MOUSEMOTION;
      int x = motion ? event.motion.x : event.button.x;
      int y = motion ? event.motion.y : event.button.y;
      ToFramePixels(x, y);
      ReportPointer(x, y);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        ReportButtonDown(ButtonBit(event.button.button));
      } else if (event.type == SDL_MOUSEBUTTONUP) {
        ReportButtonUp(ButtonBit(event.button.button));
      }
      break;
    }
    default: break;
  }
}
