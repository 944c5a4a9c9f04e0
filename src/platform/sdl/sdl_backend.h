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
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/keymap.h"
#include "platform/surface.h"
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

  // Takes one SDL event (public so that tests can feed events directly).
  void HandleEvent(const SDL_Event& event);
  bool FullScreen() const { return display_.fullScreen; }
  SDL_Window* Window() const { return display_.window; }
  bool AudioOpen() const { return audio_.device != 0; }
  std::uint64_t Presents() const { return display_.presents; }
  // Lets queued sound play out (up to `maxMs`) before the device is closed.
  void DrainAudio(std::uint32_t maxMs);

  // The text screen the window shows since graphics mode ended, or nullptr.
  const TextScreen* ShownText() const { return text_.get(); }
  // How HoldTextScreen ended.
  enum class TextDismissal { NotShown, Key, Button, Close };
  // Keeps showing the text screen until a key, a mouse button or a close
  // request (window closed, Ctrl+C, SIGTERM); returns at once when no text
  // screen is shown or a close was requested already. Keys typed and buttons
  // held before it do not end it.
  TextDismissal HoldTextScreen();

  // --- Backend ---------------------------------------------------------------
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  void Pump() override;
  void Idle() override;
  bool PopKeyCode(std::uint8_t& code) override;
  bool MouseAvailable() override;
  void SetPointerVisible(bool visible) override;
  void WarpPointer(int x, int y) override;
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;

 private:
  // --- display: sdl_display.cpp ----------------------------------------------
  void Present();
  void PresentThroughRenderer(const Frame& frame);
  // False when the window has no surface to draw into.
  bool PresentToSurface(const Frame& frame);
  void PresentIfDue();
  // When the next changed frame may be presented (real time): a refresh
  // after the last.
  std::uint64_t PresentDueUs() const;
  // Window pixels to frame pixels, where the renderer does not map them.
  void ToFramePixels(int& x, int& y) const;
  // True when the window shows an older frame than the program has drawn.
  bool FrameOutdated() const;
  void MeasureRefresh();  // the display's refresh period, for presenting
  void ToggleFullScreen();
  void WindowedSize(int& w, int& h) const;
  void DestroyWindow();
  // What the window is to show: the graphics frame, or the text screen.
  const Frame& ShownFrame() const;

  struct Display {
    bool videoOk = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> pixels;
    // Without the renderer: the window surface drawn into, how the frame is
    // fitted into it, and what it shows.
    SDL_Surface* surface = nullptr;
    bool surfaceStale = true;  // the window changed size: draw it all afresh
    FrameScaler scaler;
    std::uint32_t surfaceColours[16] = {};
    std::vector<std::uint8_t> shown;  // the frame's palette indices as shown
    int shownBackground = -1;
    bool shownAnything = false;  // since the window opened
    bool fullScreen = false;
    bool pointerVisible = false;
    std::uint64_t presentedGeneration = 0;
    bool mustPresent = false;
    std::uint64_t lastPresentUs = 0;  // real time
    std::uint64_t presents = 0;
    std::uint64_t refreshPeriodUs = 1000000 / 60;
  } display_;

  // --- clock and waits: sdl_clock.cpp ------------------------------------------
  std::uint64_t RealUs() const;
  // The program's clock without settling on a wait's end: real time less the lag.
  std::uint64_t UnsettledUs() const;
  // The program polls or blocks: the clock no longer holds a wait's end or a
  // tone change (see sdl_clock.cpp).
  void ReleaseClock();
  // The calling thread's CPU time, in microseconds.
  static std::uint64_t ThreadCpuUs();

  // On the program's clock; "never" until the first wait or tone change, so
  // that the clock does not stand still at 0 before them.
  static constexpr std::uint64_t Never = UINT64_MAX;
  struct Clock {
    std::chrono::steady_clock::time_point start;
    // Wait overshoot is taken off the program's clock, so that the time stamps
    // of tones follow the waits exactly (see sdl_clock.cpp).
    std::int64_t lagUs = 0;  // real time less the program's clock
    std::uint64_t waitEndUs = Never;
    std::uint64_t lastToneUs = Never;
    // Since the program last polled or blocked: the clock holds the wait's
    // end, a wait starts at the tone change; each from the main thread's CPU
    // time then.
    bool heldAtWaitEnd = false;
    std::uint64_t waitEndCpuUs = 0;
    bool toneSinceRelease = false;
    std::uint64_t toneCpuUs = 0;
  } clock_;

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
    std::uint64_t idleGeneration = 0;
    int idleStreak = 0;
    KeyTranslator keys;
    std::string keyBuffer;
    std::size_t keyRead = 0;
    bool closeRequested = false;  // stays set: the program is ending
  } events_;

  // --- speaker: sdl_audio.cpp ----------------------------------------------------
  void OpenAudio();
  // While sound plays: how long until the device gets to where program time
  // `end` belongs (0: there already); otherwise NotPlaying.
  std::uint64_t SoundLeftUs(std::uint64_t end);
  static constexpr std::uint64_t NotPlaying = UINT64_MAX;
  static void AudioCallback(void* self, Uint8* stream, int len);
  // A silent device's thread is stopped until the next tone (true: stopped,
  // or no device); it would otherwise wake for every buffer.
  bool HoldAudioIfSilent();
  void ReleaseAudio();

  struct Audio {
    SDL_AudioDeviceID device = 0;
    bool tried = false;
    bool held = false;  // its lock taken by the program (HoldAudioIfSilent)
    std::mutex mutex;  // between the program and the audio callback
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
