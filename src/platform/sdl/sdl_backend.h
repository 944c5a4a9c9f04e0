// The desktop backend: an SDL2 window showing the 640x480 frame scaled to fit
// (full-screen by default), keyboard and mouse from SDL events, the speaker
// through SDL audio and the console on standard output.
//
// One class, its code split by job: sdl_display.cpp (window, drawing,
// presenting), sdl_clock.cpp (the clocks and waiting), sdl_events.cpp (SDL
// events, keys, mouse), sdl_audio.cpp (the speaker), sdl_backend.cpp (start,
// end, console), sdl_text_window.cpp (the console shown in the window) and
// sdl_entry.cpp (the desktop program's entry).
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_queue.h"
#include "platform/frame_scaler.h"
#include "platform/graphics/surface.h"
#include "platform/program_clock.h"
#include "platform/sdl/console.h"
#include "platform/sdl/keymap.h"
#include "platform/text_screen.h"
#include "platform/tone_renderer.h"

class SdlBackend : public Backend {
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

  // Backend's calls and the backend's own, by the file that holds them.

  // --- the window: sdl_display.cpp ---------------------------------------------
  // The text screen the window shows since graphics mode ended, or nullptr.
  const TextScreen* ShownText() const { return text_.get(); }
  // How HoldTextScreen ended.
  enum class TextDismissal { NotShown, Key, Button, Close };
  // Keeps showing the text screen until a key, a mouse button or a close
  // request (window closed, Ctrl+C, SIGTERM); returns at once when no text
  // screen is shown or a close was requested already. Keys typed and buttons
  // held before it do not end it.
  TextDismissal HoldTextScreen();
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  bool FullScreen() const { return display_.fullScreen; }
  SDL_Window* Window() const { return display_.window; }
  void PresentFrame(const Frame& frame, const PixelRect& changed) override;
  std::uint64_t Presents() const { return display_.presents; }
  void SetPointerVisible(bool visible) override;

  // --- the clocks: sdl_clock.cpp -------------------------------------------------
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  void Idle() override;
  void SetProgramTime(std::uint64_t us) override;

  // --- input: sdl_events.cpp -----------------------------------------------------
  void Pump() override;
  // Takes one SDL event (public so that tests can feed events directly).
  void HandleEvent(const SDL_Event& event);

  // --- the speaker: sdl_audio.cpp --------------------------------------------------
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  bool AudioOpen() const { return audio_.device != 0; }
  // Lets queued sound play out (up to `maxMs`) before the device is closed.
  void DrainAudio(std::uint32_t maxMs);

  // --- the console: sdl_backend.cpp --------------------------------------------------
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;

 private:
  // --- display: sdl_display.cpp ----------------------------------------------
  void PointerPlaced() override;
  void Present();
  void PresentThroughRenderer(const Frame& frame);
  // False when the window has no surface to draw into.
  bool PresentToSurface(const Frame& frame);
  // Shows the frames whose time has come, and the window again where it
  // needs it.
  void PresentDue();
  // Window pixels to frame pixels, where the renderer does not map them.
  void ToFramePixels(int& x, int& y) const;
  // True when the window must show its frame again (new, resized, a text
  // screen changed).
  bool FrameOutdated() const;
  void MeasureRefresh();  // the display's refresh period, for presenting
  void ToggleFullScreen();
  void WindowedSize(int& w, int& h) const;
  void DestroyWindow();
  // What the window is to show: the graphics frame handed over (none yet:
  // nullptr), or the text screen.
  const Frame* ShownFrame() const;
  // The text screen changed: all of it is to be shown again.
  void TextChanged();

  struct Display {
    bool videoOk = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> pixels;
    // Without the renderer: the window surface drawn into and how the frame
    // is fitted into it.
    SDL_Surface* surface = nullptr;
    bool surfaceStale = true;  // the window changed size: draw it all afresh
    FrameScaler scaler;
    std::uint32_t surfaceColours[16] = {};
    bool shownAnything = false;  // since the window opened
    bool fullScreen = false;
    bool pointerVisible = false;
    // The frames handed over, each shown at its time; the part of the shown
    // one not in the window yet, and how many were handed over.
    FrameQueue frames;
    PixelRect unshown;
    std::uint64_t handedOver = 0;
    std::uint64_t shownAtUs = 0;  // the shown frame's stamp
    bool mustPresent = false;
    std::uint64_t presents = 0;
    std::uint64_t refreshPeriodUs = 1000000 / 60;
  } display_;

  // --- clock and waits: sdl_clock.cpp ------------------------------------------
  static ProgramClock::RealSource SystemClock();
  // Real time since the backend started.
  std::uint64_t RealUs() const;

  ProgramClock clock_{SystemClock()};
  // Sleeps up to `us` of real time, waking for events.
  void SleepFor(std::uint64_t us);

  // --- events, keys and mouse: sdl_events.cpp ----------------------------------
  void TakeEvents();
  // Sleeps until input, a window change or a close signal arrives or `ms`
  // milliseconds pass (ms < 0: no limit), then takes events.
  void Block(int ms);
  // The window closed, Ctrl+C or a signal: the program is to end.
  void RequestClose();

  struct Events {
    bool ok = false;
    int displayFd = -1;  // the display connection to wait on, if any
    bool pumpNeeded = true;
    std::uint64_t lastPumpUs = 0;  // real time
    // Idle polls in a row with nothing happening (see Idle): events,
    // presents, waits and tones count as something, and a changed frame.
    std::uint64_t activity = 0;
    std::uint64_t idleActivity = 0;
    std::uint64_t idleHandedOver = 0;
    int idleStreak = 0;
    KeyTranslator keys;
    bool closeRequested = false;  // stays set: the program is ending
  } events_;

  // --- speaker: sdl_audio.cpp ----------------------------------------------------
  void OpenAudio();
  // How far the program may run ahead of the seen clock (see
  // ToneRenderer::RunAheadUs).
  std::uint64_t RunAheadUs();
  static void AudioCallback(void* self, Uint8* stream, int len);
  // A silent device's thread is stopped until the next tone (true: stopped,
  // or no device); it would otherwise wake for every buffer.
  bool HoldAudioIfSilent();
  void ReleaseAudio();
  // The program's clock has got to `atUs` (see ToneRenderer::Reach).
  void ReachInSound(std::uint64_t atUs);

  struct Audio {
    SDL_AudioDeviceID device = 0;
    bool tried = false;
    bool held = false;  // its lock taken by the program (HoldAudioIfSilent)
    std::mutex mutex;   // between the program and the audio callback
    std::unique_ptr<ToneRenderer> tones;
    std::uint64_t lastRenderUs = 0;  // real time the callback last rendered
  } audio_;

  // --- start, end, console: sdl_backend.cpp --------------------------------------
  Options options_;
  TerminalConsole console_;

  // --- the console in the window: sdl_text_window.cpp ----------------------------
  // Graphics mode ends: with a window open and the text window wanted, the
  // window stays and shows a blank text screen. False otherwise.
  bool ShowTextInWindow();
  std::unique_ptr<TextScreen> text_;
};
