#include "platform/sdl/sdl_events.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/sdl/close_signals.h"
#include "platform/sdl/frame_trace.h"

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

SdlEventSource::SdlEventSource(Listener& listener, RealClock realUs)
    : listener_(listener), realUs_(std::move(realUs)) {}

bool SdlEventSource::Start() {
  ok_ = SDL_Init(SDL_INIT_EVENTS) == 0;
  return ok_;
}

void SdlEventSource::StartTextInput() { SDL_StartTextInput(); }

void SdlEventSource::WatchConnection(int fd) { connectionFd_ = fd; }

void SdlEventSource::Pump() {
  SDL_PumpEvents();
  pumpNeeded_ = false;
  lastPumpUs_ = realUs_();
}

void SdlEventSource::Take() {
  if (TakeCloseSignal()) RequestClose();
  if (!ok_) return;
  // Pumping asks the display server; with a connection to watch, only when it
  // has sent something (or after the display used it, or now and then
  // anyway).
  bool pump = true;
  if (connectionFd_ >= 0 && !pumpNeeded_ && realUs_() - lastPumpUs_ < PumpAnywayUs) {
    pollfd ready{connectionFd_, POLLIN, 0};
    pump = ::poll(&ready, 1, 0) != 0;
  }
  if (pump) Pump();
  SDL_Event events[32];
  int n = 0;
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < n; ++i) Handle(events[i]);
  }
}

void SdlEventSource::Block(int ms) {
  pollfd ready[2] = {{CloseSignalFd(), POLLIN, 0}, {connectionFd_, POLLIN, 0}};
  const nfds_t signals = ready[0].fd >= 0 ? 1 : 0;
  if (!ok_ || connectionFd_ < 0) {
    if (ms < 0 || ms > QueueBlockMs) ms = QueueBlockMs;
    if (signals != 0) {
      ::poll(ready, 1, ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    Take();
    return;
  }
  // What the display library has read from the connection already would not
  // wake the poll: it is taken first.
  if (pumpNeeded_ || ms < 0) Pump();
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    pollfd* watch = signals != 0 ? ready : ready + 1;
    if (::poll(watch, signals + 1, ms) < 0 && errno == EINTR) pumpNeeded_ = true;
  }
  Take();
}

void SdlEventSource::RequestClose() {
  closeRequested_ = true;
  listener_.CloseAsked();
}

void SdlEventSource::Handle(const SDL_Event& event) {
  ++handled_;
  switch (event.type) {
    case SDL_QUIT: RequestClose(); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        RequestClose();
      } else {
        listener_.WindowChanged(event.window);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      if (event.type == SDL_KEYDOWN) TraceKey();
      std::string codes;
      switch (keys_.Translate(event, codes)) {
        case KeyAction::ToggleFullScreen: listener_.FullScreenAsked(); break;
        case KeyAction::Close: RequestClose(); break;
        case KeyAction::None: break;
      }
      listener_.KeysTyped(codes);
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool motion = event.type == SDL_MOUSEMOTION;
      listener_.PointerMoved(motion ? event.motion.x : event.button.x,
                             motion ? event.motion.y : event.button.y);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        listener_.ButtonPressed(ButtonBit(event.button.button));
      } else if (event.type == SDL_MOUSEBUTTONUP) {
        listener_.ButtonReleased(ButtonBit(event.button.button));
      }
      break;
    }
    default: break;
  }
}
