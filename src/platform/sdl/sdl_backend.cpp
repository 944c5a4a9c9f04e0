#include "platform/sdl/sdl_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/desktop.h"
#include "platform/mouse_driver.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/frame_trace.h"
#include "platform/services.h"
#include "platform/surface.h"

namespace {

constexpr int AudioRate = 48000;
constexpr Uint16 AudioBufferFrames = 1024;
// How long after a wait the program's clock still reads the wait's end.
constexpr std::uint64_t SettleUs = 1000;

// A clock reading taken just after `mark` (a wait's end, a tone change)
// counts as the mark itself.
bool SettlesOn(std::uint64_t now, std::uint64_t mark) { return now >= mark && now - mark < SettleUs; }
// Waits up to this long right after a tone change time that tone.
constexpr std::uint32_t ShortToneMs = 20;
// With nothing arriving from the display, SDL is still given a turn this
// often (signals become quit events there, for one).
constexpr std::uint64_t PumpAnywayUs = 100000;
// The longest an idle poll sleeps when nothing arrives.
constexpr int IdleBlockMs = 50;
// SoundLeftUs when no sound is playing.
constexpr std::uint64_t NotPlaying = UINT64_MAX;

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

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

// Audio libraries may complain on standard error while looking for a device
// that is not there; a missing device means silence, nothing to report.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlBackend::Options SdlBackend::OptionsFromEnvironment() {
  Options options;
  options.windowed = EnvironmentFlag("KELMORY_WINDOWED");
  options.mouse = !EnvironmentFlag("KELMORY_NO_MOUSE");
  return options;
}

namespace {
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

SdlBackend::SdlBackend(Options options)
    : options_(options), start_(std::chrono::steady_clock::now()), console_(options.consoleFd) {
  // A click that brings the window to the front is also a click in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The events subsystem also turns SIGINT and SIGTERM into a quit event.
  eventsOk_ = SDL_Init(SDL_INIT_EVENTS) == 0;
  if (options_.video) videoOk_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (videoOk_ && !VisibleVideoDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoOk_ = false;
  }
  if (videoOk_) {
    SDL_ShowCursor(SDL_DISABLE);  // until the mouse driver shows it
    SDL_StartTextInput();
  }
}

SdlBackend::~SdlBackend() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  CloseDisplay();
  SDL_Quit();
  console_.Finish();
}

std::uint64_t SdlBackend::RealUs() const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

// --- display -----------------------------------------------------------------------

Adapter SdlBackend::DetectAdapter() {
  if (!videoOk_) return Adapter::None;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Adapter::None;
  if (mode.w < ScreenWidth || mode.h < ScreenHeight) return Adapter::Ega;
  return Adapter::Vga;
}

void SdlBackend::WindowedSize(int& w, int& h) const {
  // Twice the size where the desktop has room for it: 640x480 is small on
  // today's screens.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * ScreenWidth &&
      usable.h >= 2 * ScreenHeight) {
    scale = 2;
  }
  w = ScreenWidth * scale;
  h = ScreenHeight * scale;
}

bool SdlBackend::OpenDisplay() {
  if (window_ != nullptr) return true;
  if (!videoOk_) return false;
  fullScreen_ = !options_.windowed;
  int w = 0, h = 0;
  WindowedSize(w, h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, ScreenWidth / 4, ScreenHeight / 4);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    // The frame keeps its shape: scaled to fit, with bars where the window's
    // shape differs.
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  }
  if (texture_ == nullptr) {
    CloseDisplay();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  displayFd_ = DisplayConnectionFd(window_);
  MeasureRefresh();
  pixels_.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
  Present();
  return true;
}

void SdlBackend::CloseDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  fullScreen_ = false;
  displayFd_ = -1;
}

void SdlBackend::ToggleFullScreen() {
  if (window_ == nullptr) return;
  if (fullScreen_) {
    SDL_SetWindowFullscreen(window_, 0);
    int w = 0, h = 0;
    WindowedSize(w, h);
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    fullScreen_ = false;
  } else {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullScreen_ = true;
  }
  mustPresent_ = true;
  pumpNeeded_ = true;
  MeasureRefresh();
}

void SdlBackend::MeasureRefresh() {
  int refresh = 60;
  SDL_DisplayMode mode;
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  refreshPeriodUs_ = 1000000u / static_cast<std::uint64_t>(refresh);
}

void SdlBackend::Present() {
  if (renderer_ == nullptr) return;
  const Frame& frame = CurrentFrame();
  ConvertFrame(frame, pixels_.data());
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), ScreenWidth * 4);
  // Clearing the whole target each time keeps the bars black after a resize.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  TracePresent(frame.Background);
  presentedGeneration_ = frame.Generation;
  mustPresent_ = false;
  lastPresentUs_ = RealUs();
  ++presents_;
  pumpNeeded_ = true;  // presenting may have read display events into a queue
}

bool SdlBackend::FrameOutdated() const {
  return renderer_ != nullptr &&
         (mustPresent_ || CurrentFrame().Generation != presentedGeneration_);
}

void SdlBackend::PresentIfDue() {
  if (!FrameOutdated()) return;
  if (RealUs() - lastPresentUs_ < refreshPeriodUs_) return;
  Present();
}

// --- time and waiting ------------------------------------------------------------------

// The program's clock runs with real time but stops for what a wait overshoots:
// a wait of n ms advances it by exactly n ms, and the next wait makes up for
// the overshoot. It also reads the same for a moment after a wait, the time a
// program takes to get from the wait to its next call, and a wait that follows
// a tone change at once starts from it. While the speaker plays, waits keep
// time with the sound device instead, which need not run quite at the pace
// of the system clock. Tones stamped with it therefore keep the lengths the
// program asked for, to the sample, although sleeping is only as precise as
// the system.
std::uint64_t SdlBackend::UnsettledUs() const {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(RealUs()) - lagUs_);
}

std::uint64_t SdlBackend::NowUs() {
  const std::uint64_t now = UnsettledUs();
  return SettlesOn(now, waitEndUs_) ? waitEndUs_ : now;
}

std::uint64_t SdlBackend::SoundLeftUs(std::uint64_t end) {
  std::lock_guard<std::mutex> lock(audioMutex_);
  if (!tones_->InBurst()) return NotPlaying;
  const std::uint64_t target = tones_->SampleAt(end);
  const std::uint64_t reached = tones_->PlacingPoint(RealUs() - lastRenderUs_);
  return target <= reached ? 0 : (target - reached) * 1000000 / AudioRate;
}

void SdlBackend::Wait(std::uint32_t ms) {
  // A wait right after a tone change starts at that change: the tone then
  // lasts exactly the wait.
  std::uint64_t start = NowUs();
  if (SettlesOn(start, lastToneUs_)) start = lastToneUs_;
  const std::uint64_t end = start + std::uint64_t{ms} * 1000;
  // What earlier waits overshot is made up here, up to half of this wait, so
  // that the program's clock keeps pace with real time.
  if (lagUs_ > 0) lagUs_ -= std::min<std::int64_t>(lagUs_, std::int64_t{ms} * 500);
  bool withSound = audioDevice_ != 0 && SoundLeftUs(end) != NotPlaying;
  // A sound device that stops taking samples does not hold the program up.
  const std::uint64_t giveUpUs = RealUs() + std::uint64_t{ms} * 1000 + 200000;
  // A short wait that times a tone (a click, a beep) does not present: on a
  // slow display presenting can outlast the wait, and the tone's end would
  // come too late for the sound. The frame follows right after it.
  const bool timesShortTone = start == lastToneUs_ && ms <= ShortToneMs;
  // Whatever the program drew before waiting stays for the wait: show it now.
  if (!timesShortTone && FrameOutdated()) Present();
  for (;;) {
    TakeEvents();
    if (closeRequested_) return;  // the caller ends the program or waits on
    if (!timesShortTone) PresentIfDue();
    std::uint64_t left = 0;
    if (withSound) {
      left = SoundLeftUs(end);
      if (left == NotPlaying) {
        // The silence after the sound has grown long enough that the device
        // no longer keeps time for it: the rest is waited in real time.
        withSound = false;
        continue;
      }
      if (RealUs() >= giveUpUs) left = 0;
    } else {
      const std::uint64_t now = UnsettledUs();
      left = now >= end ? 0 : end - now;
    }
    if (left == 0) break;
    if (left > 2500) {
      // Sleep until an event arrives or shortly before the end.
      Block(static_cast<int>((left - 1500) / 1000));
    } else if (left > 400) {
      std::this_thread::sleep_for(std::chrono::microseconds(left - 300));
    } else {
      std::this_thread::yield();  // the last moment, to the microsecond
    }
  }
  // The program's clock reads the wait's end now.
  lagUs_ = static_cast<std::int64_t>(RealUs()) - static_cast<std::int64_t>(end);
  waitEndUs_ = end;
}

void SdlBackend::TakeEvents() {
  if (!eventsOk_) return;
  // Pumping asks the display server; with a connection to watch, only when it
  // has sent something (or after presenting, or now and then anyway).
  bool pump = true;
  if (displayFd_ >= 0 && !pumpNeeded_ && RealUs() - lastPumpUs_ < PumpAnywayUs) {
    pollfd ready{displayFd_, POLLIN, 0};
    pump = ::poll(&ready, 1, 0) != 0;
  }
  if (pump) {
    SDL_PumpEvents();
    pumpNeeded_ = false;
    lastPumpUs_ = RealUs();
  }
  SDL_Event events[32];
  int n = 0;
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < n; ++i) HandleEvent(events[i]);
  }
}

void SdlBackend::Block(int ms) {
  if (!eventsOk_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  if (displayFd_ >= 0) {
    // Input wakes this at once; a signal too (and gets SDL's turn).
    pollfd ready{displayFd_, POLLIN, 0};
    if (::poll(&ready, 1, ms) < 0 && errno == EINTR) pumpNeeded_ = true;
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

void SdlBackend::Idle() {
  PresentIfDue();
  // Input ends the block at once, so its length only decides how often an
  // idle program wakes for nothing; a changed frame is shown when it is due.
  int ms = IdleBlockMs;
  if (FrameOutdated()) {
    const std::uint64_t due = lastPresentUs_ + refreshPeriodUs_;
    const std::uint64_t now = RealUs();
    ms = now >= due ? 0 : static_cast<int>(std::min<std::uint64_t>((due - now + 999) / 1000, ms));
  }
  Block(ms);
  PresentIfDue();
}

// --- events -------------------------------------------------------------------------------

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          mustPresent_ = true;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          MeasureRefresh();
          mustPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      if (event.type == SDL_KEYDOWN) TraceKey();
      std::string codes;
      switch (keys_.Translate(event, codes)) {
        case KeyAction::ToggleFullScreen:
          ToggleFullScreen();
          break;
        case KeyAction::Close:
          closeRequested_ = true;
          break;
        case KeyAction::None:
          break;
      }
      keyBuffer_ += codes;
      break;
    }
    case SDL_MOUSEMOTION:
      // Already in logical 640x480 pixels (the renderer maps them); outside
      // the picture, on the bars, they are held at its edge.
      mouse_.X = std::clamp(event.motion.x, 0, ScreenWidth - 1);
      mouse_.Y = std::clamp(event.motion.y, 0, ScreenHeight - 1);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_.X = std::clamp(event.button.x, 0, ScreenWidth - 1);
      mouse_.Y = std::clamp(event.button.y, 0, ScreenHeight - 1);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouse_.Buttons |= ButtonBit(event.button.button);
        pressedSinceRead_ |= ButtonBit(event.button.button);
      } else {
        mouse_.Buttons &= static_cast<std::uint16_t>(~ButtonBit(event.button.button));
      }
      break;
    default:
      break;
  }
}

// --- keyboard and mouse ----------------------------------------------------------------------

bool SdlBackend::PopKeyCode(std::uint8_t& code) {
  if (keyRead_ >= keyBuffer_.size()) return false;
  code = static_cast<std::uint8_t>(keyBuffer_[keyRead_++]);
  if (keyRead_ == keyBuffer_.size()) {
    keyBuffer_.clear();
    keyRead_ = 0;
  }
  return true;
}

bool SdlBackend::MouseAvailable() { return options_.mouse; }

MouseSample SdlBackend::ReadMouse() {
  MouseSample sample = mouse_;
  sample.Buttons |= pressedSinceRead_;
  return sample;
}

void SdlBackend::MouseStatusTaken() { pressedSinceRead_ = 0; }

void SdlBackend::SetPointerVisible(bool visible) {
  pointerVisible_ = visible;
  if (videoOk_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::WarpPointer(int x, int y) {
  mouse_.X = std::clamp(x, 0, ScreenWidth - 1);
  mouse_.Y = std::clamp(y, 0, ScreenHeight - 1);
  // Only a window the user is working in takes the system pointer.
  if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const double scale = std::min(static_cast<double>(w) / ScreenWidth,
                                static_cast<double>(h) / ScreenHeight);
  const double left = (w - ScreenWidth * scale) / 2;
  const double top = (h - ScreenHeight * scale) / 2;
  SDL_WarpMouseInWindow(window_, static_cast<int>(left + (mouse_.X + 0.5) * scale),
                        static_cast<int>(top + (mouse_.Y + 0.5) * scale));
  pumpNeeded_ = true;
}

// --- speaker -----------------------------------------------------------------------------------

// Opened with the first tone: a program that never sounds (sound off) has no
// audio thread waking up all the time.
void SdlBackend::OpenAudio() {
  audioTried_ = true;
  ToneRenderer::Settings settings;
  settings.sampleRate = AudioRate;
  // Beyond the buffer being rendered, room for the program's clock to fall
  // behind the sound's (a wait that overshoots) and the callback's jitter.
  settings.leadSamples = 15 * AudioRate / 1000;
  tones_ = std::make_unique<ToneRenderer>(settings);
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = AudioBufferFrames;
  want.callback = &SdlBackend::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
  }
  if (audioDevice_ == 0) {
    tones_.reset();
    return;
  }
  SDL_PauseAudioDevice(audioDevice_, 0);
  // A starting device takes its first buffers in a burst; tones are placed
  // once it keeps pace with the clock.
  const std::uint64_t until = RealUs() + 150000;
  while (RealUs() < until) {
    {
      std::lock_guard<std::mutex> lock(audioMutex_);
      if (tones_->Position() >= 3u * AudioBufferFrames) break;
    }
    SDL_Delay(1);
  }
}

void SdlBackend::AudioCallback(void* self, Uint8* stream, int len) {
  auto* backend = static_cast<SdlBackend*>(self);
  std::lock_guard<std::mutex> lock(backend->audioMutex_);
  backend->lastRenderUs_ = backend->RealUs();
  backend->tones_->Render(reinterpret_cast<std::int16_t*>(stream),
                          static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

void SdlBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) {
  if (hz != 0 && options_.audio && !audioTried_) {
    OpenAudio();
    // The tone starts now, after the device took its time to open.
    atUs = std::max(atUs, NowUs());
  }
  if (audioDevice_ == 0) return;
  // What the program drew before sounding is seen as the sound starts; and
  // showing it now, not in the wait that times the tone, keeps that wait
  // to its length.
  if (FrameOutdated()) {
    Present();
    atUs = std::max(atUs, NowUs());
  }
  lastToneUs_ = atUs;
  std::lock_guard<std::mutex> lock(audioMutex_);
  tones_->SetTone(hz, atUs, RealUs() - lastRenderUs_);
}

void SdlBackend::DrainAudio(std::uint32_t maxMs) {
  if (audioDevice_ == 0) return;
  const std::uint64_t until = RealUs() + std::uint64_t{maxMs} * 1000;
  bool drained = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(audioMutex_);
      if (!tones_->Busy()) break;
    }
    if (RealUs() >= until) break;
    drained = true;
    SDL_Delay(2);
  }
  // The device still holds what was rendered last.
  if (drained) SDL_Delay(2 * 1000 * AudioBufferFrames / AudioRate + 5);
}

// --- console -------------------------------------------------------------------------------------

void SdlBackend::ConsoleText(std::string_view bytes) { console_.Text(bytes); }

void SdlBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) { console_.Colours(fg, bg); }

void SdlBackend::ConsoleClearScreen() { console_.Clear(); }

bool SdlBackend::TakeCloseRequest() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

// --- the desktop program -----------------------------------------------------------------------

int RunDesktop(int argc, char** argv, void (*program)()) {
  SdlBackend backend(SdlBackend::OptionsFromEnvironment());
  KeepMouseDriverCallLog(false);
  const int code =
      RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program);
  backend.DrainAudio(1000);
  return code;
}
