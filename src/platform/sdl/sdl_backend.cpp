#include "platform/sdl/sdl_backend.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/sdl/close_signals.h"
#include "platform/sdl/frame_trace.h"

namespace {

// How often an idle program looks whether the sound has ended, so that the
// audio thread can be stopped.
constexpr int SoundCheckMs = 100;

std::uint64_t SteadyUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

SdlBackend::Options SdlBackend::OptionsFromEnvironment() {
  Options options;
  options.windowed = EnvironmentFlag("KELMORY_WINDOWED");
  options.mouse = !EnvironmentFlag("KELMORY_NO_MOUSE");
  const char* drawing = std::getenv("KELMORY_DRAWING");
  options.renderer = drawing != nullptr && std::strcmp(drawing, "renderer") == 0;
  options.textWindow = TextWindowWanted(std::getenv("KELMORY_TEXT_WINDOW"), isatty(options.consoleFd) == 1);
  return options;
}

bool SdlBackend::TextWindowWanted(const char* setting, bool consoleIsTerminal) {
  if (setting != nullptr && std::strcmp(setting, "1") == 0) return true;
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
  return !consoleIsTerminal;
}

// The audio device and the event source read real time as the clock does:
// time since the backend started.
SdlBackend::SdlBackend(Options options)
    : options_(options),
      console_(options.consoleFd),
      clock_(&SteadyUs),
      display_(frames_, clock_, SdlDisplay::Mode{options.windowed, options.renderer}),
      audio_(options.audio, [&clock = clock_] { return clock.RealUs(); }),
      events_(*this, [&clock = clock_] { return clock.RealUs(); }),
      text_(options.textWindow) {
  if (!options_.mouse) ReportNoMouse();
  // A click that brings the window to the front is also a click in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window surface in plain memory: backing it with a GPU texture would
  // load the whole OpenGL stack (time and memory) for a 640x480 picture.
  if (!options_.renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SIGINT and SIGTERM become close requests here, not in SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallCloseSignals();
  events_.Start();
  if (display_.Start(options_.video)) events_.StartTextInput();
}

// The device and the window go before SDL does.
SdlBackend::~SdlBackend() {
  audio_.Close();
  text_.Hide();
  display_.Close();
  events_.Stop();
  SDL_Quit();
  RemoveCloseSignals();
  console_.Finish();
}

// --- the display ---------------------------------------------------------------------------------

Adapter SdlBackend::DetectAdapter() { return display_.DetectAdapter(); }

bool SdlBackend::OpenDisplay() {
  if (text_.Page() != nullptr) {
    // Graphics mode again in the window that showed the text screen.
    text_.Hide();
    display_.ShowFrames();
  }
  const bool open = display_.Open();
  events_.WatchConnection(display_.ConnectionFd());
  return open;
}

// With the text window wanted, the window stays and shows the console.
void SdlBackend::CloseDisplay() {
  if (display_.Window() != nullptr && text_.Show()) {
    display_.ShowPage(&text_.Page()->Picture());
    return;
  }
  text_.Hide();
  display_.Close();
  events_.WatchConnection(-1);
}

void SdlBackend::PresentFrame(const Frame& frame, const PixelRect& changed) {
  frames_.Push(frame, changed, clock_.NowUs());
  ++handedOver_;
}

void SdlBackend::PresentDue() {
  if (display_.PresentDue()) events_.ConnectionUsed();
}

void SdlBackend::SetPointerVisible(bool visible) { display_.SetPointerVisible(visible); }

void SdlBackend::PointerPlaced() {
  const MouseSample at = MouseHeld();
  if (display_.PlacePointer(at.X, at.Y)) events_.ConnectionUsed();
}

SdlBackend::TextDismissal SdlBackend::HoldTextScreen() {
  if (text_.Page() == nullptr || display_.Window() == nullptr) return TextDismissal::NotShown;
  if (events_.CloseRequested()) return TextDismissal::Close;
  // As for a question: what was typed before the page came is dropped, and a
  // button still held from before does not count; only a press from now on
  // does (which, for that button, comes after its release).
  for (std::uint8_t code = 0; PopKeyCode(code);) {
  }
  TakeMouseStatus();
  // The page at once, whenever the last frame was.
  if (display_.PresentIfOutdated()) events_.ConnectionUsed();
  for (;;) {
    PresentDue();
    const int ms = -1;  // sleep until something happens
    events_.Block(ms);
    if (events_.CloseRequested()) return TextDismissal::Close;
    if (KeyCodesWaiting() > 0) return TextDismissal::Key;
    if (PressedSinceStatus() != 0) return TextDismissal::Button;
  }
}

// --- the clocks and waits --------------------------------------------------------------------------
// What is desktop-only here is how a wait spends its real time: asleep on the
// window's events until the next frame is due or the wait ends, then to the
// microsecond.

std::uint64_t SdlBackend::NowUs() { return clock_.NowUs(); }

void SdlBackend::SetProgramTime(std::uint64_t us) { clock_.StartAt(us); }

void SdlBackend::SleepFor(std::uint64_t us) {
  if (us > 2500) {
    // Sleep until an event arrives or shortly before the end.
    events_.Block(static_cast<int>((us - 1500) / 1000));
  } else if (us > 400) {
    std::this_thread::sleep_for(std::chrono::microseconds(us - 300));
  } else {
    std::this_thread::yield();  // the last moment, to the microsecond
  }
}

std::uint64_t SdlBackend::Activity() const {
  // Each count only grows: their sum changes whenever one of them does.
  return waitsAndTones_ + handedOver_ + events_.Handled() + display_.Presents();
}

void SdlBackend::Wait(std::uint32_t ms) {
  ++waitsAndTones_;
  const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
  // Nothing changes before the wait's end: the device may play on to there.
  audio_.Reach(plan.endUs);
  for (;;) {
    events_.Take();
    if (CloseRequestPending()) {
      clock_.CutWait(plan);
      return;  // the caller ends the program or waits on
    }
    PresentDue();
    // While sound plays the program runs ahead of the player; the frames it
    // hands over meanwhile are shown at their time by the next waits.
    const std::uint64_t left = clock_.RealUsLeft(plan, audio_.RunAheadUs());
    if (left == 0) break;
    SleepFor(std::min(left, RealUsUntilNextFrame(frames_, clock_)));
  }
  clock_.EndWait(plan);
}

void SdlBackend::Pump() {
  events_.Take();
  PresentDue();
}

void SdlBackend::Idle() {
  PresentDue();
  // Waiting for input starts where the player is: the seen clock reaches
  // program time first, everything handed over until then shown, so that an
  // input is taken at the moment the player gave it, as they saw it.
  while (!clock_.CaughtUp()) {
    events_.Take();
    if (CloseRequestPending()) break;
    PresentDue();
    if (clock_.CaughtUp()) break;
    SleepFor(std::min(clock_.RealUsUntil(clock_.NowUs()), RealUsUntilNextFrame(frames_, clock_)));
  }
  idle_.Poll(Activity());
  if (idle_.StartedWaiting()) TraceWaitingForInput();
  // Input, a window change or a close signal ends the block at once. Once
  // the program waits for input, with nothing to show and no sound playing,
  // nothing else does: it does not wake at all. The end of a sound is looked
  // for.
  int ms = idle_.WaitingForInput() ? -1 : 0;
  if (display_.FrameOutdated()) ms = 0;
  if (!frames_.Empty()) {
    // A frame that goes up a refresh after the one before it.
    const auto untilFrame = static_cast<int>((RealUsUntilNextFrame(frames_, clock_) + 999) / 1000);
    ms = ms < 0 ? untilFrame : std::min(ms, untilFrame);
  }
  if (!audio_.HoldIfSilent()) ms = ms < 0 ? SoundCheckMs : std::min(ms, SoundCheckMs);
  if (const std::optional<std::uint64_t> repeatUs = PadRepeatDueUs()) {
    // A direction held on a pad repeats then.
    const auto untilRepeat = static_cast<int>((clock_.RealUsUntil(*repeatUs) + 999) / 1000);
    ms = ms < 0 ? untilRepeat : std::min(ms, untilRepeat);
  }
  events_.Block(ms);
  clock_.WaitForInput();
  audio_.Reach(clock_.NowUs());
  PresentDue();
}

// --- the speaker -----------------------------------------------------------------------------------

void SdlBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) {
  ++waitsAndTones_;
  // The first tone opens the device; the sound is placed where the device has
  // got once it is open (see ToneRenderer), so opening delays the sound, not
  // the program's clock.
  if (hz != 0) audio_.OpenForFirstTone();
  if (!audio_.IsOpen()) return;
  if (hz == 0 && events_.CloseRequested()) {
    audio_.SilenceNow(atUs);
    return;
  }
  audio_.Play(hz, atUs, static_cast<std::int64_t>(clock_.ChangeAt(atUs)));
}

// --- the console -----------------------------------------------------------------------------------

// Standard output always has the console; the window too once it shows the
// text screen.
void SdlBackend::ConsoleText(std::string_view bytes) {
  console_.Text(bytes);
  if (text_.Write(bytes)) display_.PageChanged();
}

void SdlBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) {
  console_.Colours(fg, bg);
  text_.Colours(fg, bg);
}

void SdlBackend::ConsoleClearScreen() {
  console_.Clear();
  if (text_.Clear()) display_.PageChanged();
}

// --- input, as the event source takes it ----------------------------------------------------------

void SdlBackend::CloseAsked() { ReportCloseRequest(); }

void SdlBackend::WindowChanged(const SDL_WindowEvent& event) { display_.HandleWindowEvent(event); }

void SdlBackend::FullScreenAsked() {
  if (display_.ToggleFullScreen()) events_.ConnectionUsed();
}

void SdlBackend::KeysTyped(std::string_view codes) { ReportKeyCodes(codes); }

void SdlBackend::PointerMoved(int windowX, int windowY) {
  int x = windowX, y = windowY;
  display_.ToFramePixels(x, y);
  ReportPointer(x, y);
}

void SdlBackend::ButtonPressed(std::uint16_t button) { ReportButtonDown(button); }

void SdlBackend::ButtonReleased(std::uint16_t button) { ReportButtonUp(button); }

void SdlBackend::PadButtonChanged(int pad, PadButton button, bool down) {
  ReportPadButton(pad, button, down);
}

void SdlBackend::PadStickMoved(int pad, int x, int y) { ReportPadStick(pad, x, y); }

void SdlBackend::PadRemoved(int pad) { ReportPadRemoved(pad); }

// --- text channel ------------------------------------------------------------------

// Spoken as it shows: with the frame that shows it.
void SdlBackend::Say(std::string_view text, TextKind kind) {
  if (speech_ == nullptr) return;
  frames_.PushBeside(clock_.NowUs(), [this, said = std::string(text), kind] { speech_->Say(said, kind); });
}
