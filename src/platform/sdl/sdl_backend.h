// The desktop backend: an SDL2 window showing the 640x480 frame scaled to fit
// (full-screen by default), keyboard and mouse from SDL events, the speaker
// through SDL audio and the console on standard output.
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
#include "platform/sdl/keymap.h"
#include "platform/sdl/tone_renderer.h"

class SdlBackend : public Backend {
 public:
  struct Options {
    bool windowed = false;  // start in a window instead of full-screen
    bool mouse = true;      // false: the mouse driver answers "no mouse"
    bool video = true;      // false: behave as if there were no display
    bool audio = true;      // false: every sound is silent
    int consoleFd = 1;
  };

  // Reads KELMORY_WINDOWED=1 and KELMORY_NO_MOUSE=1.
  static Options OptionsFromEnvironment();

  explicit SdlBackend(Options options);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Takes one SDL event (public so that tests can feed events directly).
  void HandleEvent(const SDL_Event& event);
  bool FullScreen() const { return fullScreen_; }
  SDL_Window* Window() const { return window_; }
  bool AudioOpen() const { return audioDevice_ != 0; }
  std::uint64_t Presents() const { return presents_; }
  // Lets queued sound play out (up to `maxMs`) before the device is closed.
  void DrainAudio(std::uint32_t maxMs);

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
  MouseSample ReadMouse() override;
  void MouseStatusTaken() override;
  void SetPointerVisible(bool visible) override;
  void WarpPointer(int x, int y) override;
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;
  bool TakeCloseRequest() override;

 private:
  std::uint64_t RealUs() const;
  // The program's clock without settling on a wait's end: real time less the lag.
  std::uint64_t UnsettledUs() const;
  void TakeEvents();
  // Sleeps until input arrives or `ms` milliseconds pass, then takes events.
  void Block(int ms);
  void Present();
  void PresentIfDue();
  // True when the window shows an older frame than the program has drawn.
  bool FrameOutdated() const;
  void MeasureRefresh();  // the display's refresh period, for presenting
  void ToggleFullScreen();
  void WindowedSize(int& w, int& h) const;
  void OpenAudio();
  // While sound plays: how long until the device gets to where program time
  // `end` belongs (0: there already); otherwise NotPlaying.
  std::uint64_t SoundLeftUs(std::uint64_t end);
  static void AudioCallback(void* self, Uint8* stream, int len);

  Options options_;
  bool eventsOk_ = false;
  bool videoOk_ = false;
  std::chrono::steady_clock::time_point start_;
  // Wait overshoot is taken off the program's clock, so that the time stamps
  // of tones follow the waits exactly (see NowUs).
  std::int64_t lagUs_ = 0;  // real time less the program's clock
  // On the program's clock; "never" until the first wait or tone change, so
  // that the clock does not stand still at 0 before them.
  static constexpr std::uint64_t Never = UINT64_MAX;
  std::uint64_t waitEndUs_ = Never;
  std::uint64_t lastToneUs_ = Never;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  bool fullScreen_ = false;
  int displayFd_ = -1;  // the display connection to wait on, if any
  bool pumpNeeded_ = true;
  std::uint64_t lastPumpUs_ = 0;
  std::uint64_t presentedGeneration_ = 0;
  bool mustPresent_ = false;
  std::uint64_t lastPresentUs_ = 0;
  std::uint64_t presents_ = 0;
  std::uint64_t refreshPeriodUs_ = 1000000 / 60;

  KeyTranslator keys_;
  std::string keyBuffer_;
  std::size_t keyRead_ = 0;
  MouseSample mouse_;
  std::uint16_t pressedSinceRead_ = 0;  // see ReadMouse and MouseStatusTaken
  bool pointerVisible_ = false;
  bool closeRequested_ = false;

  SDL_AudioDeviceID audioDevice_ = 0;
  bool audioTried_ = false;
  std::mutex audioMutex_;
  std::unique_ptr<ToneRenderer> tones_;
  std::uint64_t lastRenderUs_ = 0;  // when the audio callback last rendered

  TerminalConsole console_;
};
