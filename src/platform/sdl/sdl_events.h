// The desktop backend's input: SDL events, the keys and mouse in them, and
// the close signals (SIGINT, SIGTERM), told to a Listener as they are taken;
// and the sleep of a program with nothing to do, on the display connection
// and the close signals together, so that input wakes it at once.
//
// What it holds to:
// - Events are taken only in Take and Block, in the order they came.
// - SDL is asked for events (a pump, a round trip to the display server)
//   only when the connection has news, when the display library may have
//   read some into its queue (ConnectionUsed), or now and then anyway.
// - A close request (the window closed, Ctrl+C, a signal) is told once each
//   time and stays set: the program is ending.
// - Gamepads (SDL's game controllers: any pad SDL has a mapping for) are
//   opened as they come, before or during the run, and told as facts. A pad
//   plugged in wakes a sleep (the input devices' folder is watched); while
//   one is open, a sleep wakes every PadPollMs to let SDL read it, as SDL
//   offers nothing to wait on. With no pad nothing of this wakes anything.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "platform/pad_mapping.h"
#include "platform/sdl/keymap.h"

class SdlEventSource {
 public:
  // Told each fact of input as it is taken.
  class Listener {
   public:
    virtual void CloseAsked() = 0;
    // A window event other than closing (resized, uncovered, ...).
    virtual void WindowChanged(const SDL_WindowEvent& event) = 0;
    virtual void FullScreenAsked() = 0;  // Alt+Enter or F11
    // Bytes of the DOS key-code stream (none: a key with no code).
    virtual void KeysTyped(std::string_view codes) = 0;
    virtual void PointerMoved(int windowX, int windowY) = 0;  // window pixels
    virtual void ButtonPressed(std::uint16_t button) = 0;     // MouseSample::Buttons bits
    virtual void ButtonReleased(std::uint16_t button) = 0;
    // A pad's control, its left stick (axes -32768..32767), the pad gone;
    // `pad` is SDL's instance id of the pad.
    virtual void PadButtonChanged(int pad, PadButton button, bool down) = 0;
    virtual void PadStickMoved(int pad, int x, int y) = 0;
    virtual void PadRemoved(int pad) = 0;

   protected:
    ~Listener() = default;
  };

  // Monotonic microseconds from any origin: how long since SDL last pumped.
  using RealClock = std::function<std::uint64_t()>;

  SdlEventSource(Listener& listener, RealClock realUs);

  // Starts SDL's events; false when they are not to be had.
  bool Start();
  // Characters as typed come as text input events (a display is needed).
  void StartTextInput();
  // The display connection to sleep on (-1: none, no window).
  void WatchConnection(int fd);
  // The display library may have read events from the connection into its
  // queue (it presented, placed the pointer, switched full screen), where
  // watching the connection would not see them: the next take pumps.
  void ConnectionUsed() { pumpNeeded_ = true; }

  // Takes the events waiting, without sleeping.
  void Take();
  // Sleeps until input, a window change or a close signal arrives or `ms`
  // milliseconds pass (ms < 0: no limit), then takes events.
  void Block(int ms);
  // Takes one SDL event.
  void Handle(const SDL_Event& event);

  bool CloseRequested() const { return closeRequested_; }
  // How many SDL events were taken: something happened.
  std::uint64_t Handled() const { return handled_; }
  // Pads open now.
  std::size_t PadsOpen() const { return pads_.size(); }
  // Closes the pads, before SDL goes.
  void Stop();

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int x = 0, y = 0;  // the left stick
  };

  void Pump();
  void RequestClose();
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID id);
  // Takes what the watch on the input devices' folder saw: SDL is pumped
  // next, so that it finds a pad plugged in.
  void TakeDeviceNews();

  Listener& listener_;
  const RealClock realUs_;
  bool ok_ = false;
  int connectionFd_ = -1;
  bool pumpNeeded_ = true;
  std::uint64_t lastPumpUs_ = 0;
  std::uint64_t handled_ = 0;
  KeyTranslator keys_;
  bool closeRequested_ = false;
  bool padsStarted_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
  int devicesWatchFd_ = -1;  // inotify on the input devices' folder, or -1
};
