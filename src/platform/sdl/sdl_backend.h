// The desktop backend: an SDL2 window showing the 640x480 frame scaled to fit
// (full-screen by default), keyboard and mouse from SDL events, the speaker
// through SDL audio and the console on standard output.
//
// A composition: the display (sdl_display.h: the window, presenting, the
// system pointer), the audio device (sdl_audio.h), the event source
// (sdl_events.h: events, keys, mouse, close signals, sleeping) and the text
// window (sdl_text_window.h), each with its own state. This class answers
// Backend's calls, owns what they share (the program's clock, the frames
// handed over) and wires them together: waits are timed here, on the
// program's clock (ProgramClock: its contract is at the top of its header).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/backend.h"
#include "platform/frame_queue.h"
#include "platform/idle_streak.h"
#include "platform/program_clock.h"
#include "platform/sdl/console.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_text_window.h"
#include "platform/sdl/speech.h"
#include "platform/text_screen.h"

class SdlBackend : public Backend, private SdlEventSource::Listener {
 public:
  struct Options {
    bool windowed = false;  // start in a window instead of full-screen
    bool mouse = true;      // false: the mouse driver answers "no mouse"
    bool video = true;      // false: behave as if there were no display
    bool audio = true;      // false: every sound is silent
    // Draw through SDL's renderer (OpenGL where there is one) instead of
    // into the window surface.
    bool renderer = false;
    int consoleFd = 1;
    // Leaving graphics mode keeps the window, which shows the text console
    // from then on (as well as the console going to consoleFd), until
    // HoldTextScreen lets it go.
    bool textWindow = false;
  };

  // Reads KELMORY_WINDOWED=1, KELMORY_NO_MOUSE=1, KELMORY_DRAWING=renderer
  // and KELMORY_TEXT_WINDOW (see TextWindowWanted).
  static Options OptionsFromEnvironment();
  // KELMORY_TEXT_WINDOW=1 or 0 (`setting`) chooses the text window or not;
  // otherwise it is wanted when the console is no terminal, where nobody
  // would see what the program writes there (started from a desktop menu).
  static bool TextWindowWanted(const char* setting, bool consoleIsTerminal);

  explicit SdlBackend(Options options);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // --- Backend ---------------------------------------------------------------
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PresentFrame(const Frame& frame, const PixelRect& changed) override;
  void SetPointerVisible(bool visible) override;
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  void Pump() override;
  void Idle() override;
  void SetProgramTime(std::uint64_t us) override;
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;
  // Spoken when speech is on (SpeakWith), else nothing.
  void Say(std::string_view text, TextKind kind) override;

  // --- the desktop program's own -------------------------------------------------
  // How HoldTextScreen ended.
  enum class TextDismissal { NotShown, Key, Button, Close };
  // Keeps showing the text screen until a key, a mouse button or a close
  // request (window closed, Ctrl+C, SIGTERM); returns at once when no text
  // screen is shown or a close was requested already. Keys typed and buttons
  // held before it do not end it.
  TextDismissal HoldTextScreen();
  // The texts go to `speech` from now on (nullptr: nowhere; not owned).
  void SpeakWith(Speech* speech) { speech_ = speech; }
  // Lets queued sound play out (up to `maxMs`) before the device is closed.
  void DrainAudio(std::uint32_t maxMs) { audio_.Drain(maxMs); }
  // The program has ended: what it told last, not yet due, is told now.
  void TellTheRest() { frames_.ReleaseAllBeside(); }

  // --- for tests and benchmarks ----------------------------------------------------
  // Takes one SDL event, as if it had come from SDL's queue.
  void HandleEvent(const SDL_Event& event) { events_.Handle(event); }
  // The text screen the window shows since graphics mode ended, or nullptr.
  const TextScreen* ShownText() const { return text_.Page(); }
  bool FullScreen() const { return display_.FullScreen(); }
  SDL_Window* Window() const { return display_.Window(); }
  std::uint64_t Presents() const { return display_.Presents(); }
  bool AudioOpen() const { return audio_.IsOpen(); }
  std::size_t PadsOpen() const { return events_.PadsOpen(); }

 private:
  // --- Backend -----------------------------------------------------------------
  void PointerPlaced() override;

  // --- SdlEventSource::Listener --------------------------------------------------
  void CloseAsked() override;
  void WindowChanged(const SDL_WindowEvent& event) override;
  void FullScreenAsked() override;
  void KeysTyped(std::string_view codes) override;
  void PointerMoved(int windowX, int windowY) override;
  void ButtonPressed(std::uint16_t button) override;
  void ButtonReleased(std::uint16_t button) override;
  void PadButtonChanged(int pad, PadButton button, bool down) override;
  void PadStickMoved(int pad, int x, int y) override;
  void PadRemoved(int pad) override;

  // Shows what is due (SdlDisplay::PresentDue), and has the next take pump
  // if that presented.
  void PresentDue();
  // Sleeps up to `us` of real time, waking for events.
  void SleepFor(std::uint64_t us);
  // Grows whenever anything happens (see IdleStreak).
  std::uint64_t Activity() const;

  const Options options_;
  TerminalConsole console_;
  ProgramClock clock_;
  // The frames handed over, each shown at its time.
  FrameQueue frames_;
  std::uint64_t handedOver_ = 0;  // frames
  std::uint64_t waitsAndTones_ = 0;
  IdleStreak idle_;
  SdlDisplay display_;
  SdlAudio audio_;
  SdlEventSource events_;
  SdlTextWindow text_;
  Speech* speech_ = nullptr;
};
