#include "platform/sdl/sdl_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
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
// While a pad is open, SDL reads it only when pumped: this often, at least.
constexpr int PadPollMs = 8;
// Where the system puts the input devices: a pad plugged in appears there.
constexpr char InputDevices[] = "/dev/input";

std::optional<PadButton> PadButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return std::nullopt;
  }
}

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
  // Pads already plugged in come as device events at the first pump.
  padsStarted_ = ok_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (padsStarted_) {
    devicesWatchFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (devicesWatchFd_ >= 0 && inotify_add_watch(devicesWatchFd_, InputDevices, IN_CREATE | IN_ATTRIB) < 0) {
      close(devicesWatchFd_);
      devicesWatchFd_ = -1;
    }
  }
  return ok_;
}

void SdlEventSource::Stop() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (devicesWatchFd_ >= 0) close(devicesWatchFd_);
  devicesWatchFd_ = -1;
}

void SdlEventSource::TakeDeviceNews() {
  if (devicesWatchFd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  while (read(devicesWatchFd_, buffer, sizeof buffer) > 0) pumpNeeded_ = true;
}

void SdlEventSource::OpenPad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id) != 0) {
    SDL_GameControllerClose(controller);  // opened already: SDL counts opens
    return;
  }
  pads_[id].controller = controller;
}

void SdlEventSource::ClosePad(SDL_JoystickID id) {
  const auto pad = pads_.find(id);
  if (pad == pads_.end()) return;
  SDL_GameControllerClose(pad->second.controller);
  pads_.erase(pad);
  listener_.PadRemoved(id);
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
  TakeDeviceNews();
  // Pumping asks the display server; with a connection to watch, only when it
  // has sent something (or after the display used it, or now and then
  // anyway), or while a pad is open (SDL reads pads as it pumps).
  bool pump = true;
  if (connectionFd_ >= 0 && !pumpNeeded_ && pads_.empty() && realUs_() - lastPumpUs_ < PumpAnywayUs) {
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
  if (!pads_.empty() && (ms < 0 || ms > PadPollMs)) ms = PadPollMs;
  // The close signals, the input devices' folder, the display connection:
  // those of them there are.
  pollfd ready[3];
  nfds_t watched = 0;
  for (const int fd : {CloseSignalFd(), devicesWatchFd_}) {
    if (fd >= 0) ready[watched++] = {fd, POLLIN, 0};
  }
  if (!ok_ || connectionFd_ < 0) {
    if (ms < 0 || ms > QueueBlockMs) ms = QueueBlockMs;
    if (watched != 0) {
      ::poll(ready, watched, ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    Take();
    return;
  }
  ready[watched++] = {connectionFd_, POLLIN, 0};
  // What the display library has read from the connection already would not
  // wake the poll: it is taken first.
  if (pumpNeeded_ || ms < 0) Pump();
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    if (::poll(ready, watched, ms) < 0 && errno == EINTR) pumpNeeded_ = true;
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
    case SDL_CONTROLLERDEVICEADDED: OpenPad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: ClosePad(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::optional<PadButton> button = PadButtonOf(event.cbutton.button);
      if (button && pads_.count(event.cbutton.which) != 0)
        listener_.PadButtonChanged(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto pad = pads_.find(event.caxis.which);
      if (pad == pads_.end()) break;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad->second.x = event.caxis.value;
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad->second.y = event.caxis.value;
      } else {
        break;
      }
      listener_.PadStickMoved(event.caxis.which, pad->second.x, pad->second.y);
      break;
    }
    default: break;
  }
}
