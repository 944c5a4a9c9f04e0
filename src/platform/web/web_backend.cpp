#include "platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/graphics/surface.h"

// The page's side of each call lives in its scripts (page.js names them): the
// display, the sleep and the sound.
EM_JS(double, kelmory_page_now_ms, (), { return performance.now(); });
EM_JS(void, kelmory_page_open_display, (), { KelmoryDisplay.openDisplay(); });
EM_JS(void, kelmory_page_close_display, (), { KelmoryDisplay.closeDisplay(); });
EM_JS(void, kelmory_page_present, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { KelmoryDisplay.present(rgba, x, y, w, h); });
// A sleep of -1 ms has no end of its own: input ends it.
EM_ASYNC_JS(void, kelmory_page_sleep, (double ms, int wakeOnInput),
            { await KelmorySleep.sleep(ms, wakeOnInput != 0); });
EM_JS(void, kelmory_page_tone, (int hz, double atUs, double dueInUs),
      { KelmorySound.tone(hz, atUs, dueInUs); });
EM_JS(void, kelmory_page_reach, (double atUs), { KelmorySound.reach(atUs); });
EM_JS(double, kelmory_page_run_ahead_us, (), { return KelmorySound.runAheadUs(); });
EM_JS(void, kelmory_page_pointer_visible, (int visible), { KelmoryDisplay.pointerVisible(visible != 0); });
EM_JS(void, kelmory_page_console_clear, (int bg), { KelmoryDisplay.consoleClear(bg); });
EM_JS(void, kelmory_page_console_text, (const char* text, int length, int fg, int bg),
      { KelmoryDisplay.consoleText(UTF8ToString(text, length), fg, bg); });
EM_JS(void, kelmory_page_offer_match, (const char* text, int length),
      { KelmoryShare.offer(UTF8ToString(text, length)); });
EM_JS(void, kelmory_page_toggle_full_screen, (), { KelmoryDisplay.toggleFullScreen(); });
// The 25 squares row by row from the top left, as SquareFact numbers.
EM_JS(void, kelmory_page_board, (const std::uint8_t* squares, int col, int row),
      { KelmoryGrid.show(Array.from(HEAPU8.subarray(squares, squares + 25)), col, row); });
EM_JS(void, kelmory_page_board_gone, (), { KelmoryGrid.hide(); });
EM_JS(void, kelmory_page_say, (const char* text, int length, int refusal),
      { KelmoryAnnounce.say(UTF8ToString(text, length), refusal != 0); });

WebBackend* WebBackend::running_ = nullptr;

namespace {

std::uint64_t PageUs() { return static_cast<std::uint64_t>(kelmory_page_now_ms() * 1000.0); }

// A sleep with no end of its own: input, a resize or the page being shown or
// hidden ends it (sleep.js).
constexpr std::int64_t UntilInput = -1;
// The longest timed sleep: a wait's end or the next frame are looked at
// again after it.
constexpr std::uint32_t SleepCapMs = 1000;
// A program busy without idling still lets the page have its turn this often,
// so that input and painting go on.
constexpr std::uint64_t YieldEveryUs = 50000;

}  // namespace

WebBackend::WebBackend() : clock_(&PageUs) { running_ = this; }

WebBackend::~WebBackend() { running_ = nullptr; }

std::uint64_t WebBackend::RealUs() const { return clock_.RealUs(); }

// --- input from the page ----------------------------------------------------------------

WebKeyResult WebBackend::KeyDown(const WebKeyPress& press) {
  ++activity_;
  std::string codes;
  const WebKeyResult result = TranslateWebKey(press, codes);
  ReportKeyCodes(codes);
  if (result.action == WebKeyAction::ToggleFullScreen) kelmory_page_toggle_full_screen();
  return result;
}

void WebBackend::PointerMoved(int x, int y) {
  ++activity_;
  ReportPointer(x, y);
}

void WebBackend::ButtonsChanged(std::uint16_t held) {
  ++activity_;
  const std::uint16_t before = MouseHeld().Buttons;
  for (std::uint16_t button : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{4}}) {
    if ((held & button) != 0 && (before & button) == 0) ReportButtonDown(button);
    if ((held & button) == 0 && (before & button) != 0) ReportButtonUp(button);
  }
}

// --- display --------------------------------------------------------------------------------

Adapter WebBackend::DetectAdapter() { return Adapter::Vga; }

bool WebBackend::OpenDisplay() {
  if (displayOpen_) return true;
  // Not zeroed: the first frame shown is converted whole.
  if (rgba_ == nullptr) rgba_.reset(new std::uint32_t[static_cast<std::size_t>(ScreenWidth) * ScreenHeight]);
  kelmory_page_open_display();
  displayOpen_ = true;
  mustPresent_ = true;
  rgbaWhole_ = false;
  PresentDue();
  return true;
}

void WebBackend::CloseDisplay() {
  if (!displayOpen_) return;
  displayOpen_ = false;
  kelmory_page_close_display();
  frames_.PushBeside(clock_.NowUs(), [] { kelmory_page_board_gone(); });  // the board is no longer up
}

// The page's canvas takes whole frames: what changed only tells that something did.
void WebBackend::PresentFrame(const Frame& frame, const PixelRect& changed) {
  ++activity_;
  frames_.Push(frame, changed, clock_.NowUs());
}

// With the frame that shows it: a screen reader hears of a move as the
// player would see it.
void WebBackend::ShowBoard(const BoardFacts& facts) {
  std::array<std::uint8_t, BoardFacts::Size * BoardFacts::Size> squares{};
  for (int row = 1; row <= BoardFacts::Size; ++row)
    for (int col = 1; col <= BoardFacts::Size; ++col)
      squares[static_cast<std::size_t>((row - 1) * BoardFacts::Size + (col - 1))] =
          static_cast<std::uint8_t>(facts.At(col, row));
  frames_.PushBeside(clock_.NowUs(), [squares, col = facts.highlightCol, row = facts.highlightRow] {
    kelmory_page_board(squares.data(), col, row);
  });
}

void WebBackend::PresentDue() {
  const int shown =
      ShowDueFrames(frames_, clock_, [this](const Frame& frame, const PixelRect& changed, std::uint64_t) {
        if (!displayOpen_) {
          rgbaWhole_ = false;  // the canvas's picture now lags the frames by more than the next one's changes
          return false;
        }
        Present(frame, rgbaWhole_ ? changed : WholeScreen);
        return true;
      });
  if (shown == 0 && mustPresent_ && displayOpen_ && frames_.Shown() != nullptr)
    Present(*frames_.Shown(), WholeScreen);
}

// Only what changed since the frame shown before is converted and put on the
// canvas (two squares for an arrow key): a frame answers a key as soon as a
// page that draws in its key handler would.
void WebBackend::Present(const Frame& frame, const PixelRect& changed) {
  // The canvas takes R, G, B, A bytes; rgba_ holds the whole picture shown.
  ConvertFrameRect(frame, changed, rgba_.get(), PixelLayout::RgbaBytes);
  kelmory_page_present(reinterpret_cast<const std::uint8_t*>(rgba_.get()), changed.X, changed.Y, changed.W,
                       changed.H);
  rgbaWhole_ = true;
  mustPresent_ = false;
  ++activity_;
}

// --- time and waiting -------------------------------------------------------------------------

// The program's clock: ProgramClock (its contract is at the top of its header).
std::uint64_t WebBackend::NowUs() { return clock_.NowUs(); }

void WebBackend::Sleep(std::int64_t ms, bool wakeOnInput) {
  kelmory_page_sleep(static_cast<double>(ms), wakeOnInput ? 1 : 0);
  lastYieldUs_ = RealUs();
}

void WebBackend::SleepUs(std::uint64_t us, bool wakeOnInput) {
  Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>((us + 999) / 1000, SleepCapMs)), wakeOnInput);
}

void WebBackend::Wait(std::uint32_t ms) {
  ++activity_;
  const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
  // Nothing changes before the wait's end: the speaker may play on to there.
  kelmory_page_reach(static_cast<double>(plan.endUs));
  for (;;) {
    PresentDue();
    // While sound plays the program runs ahead of the player; the frames it
    // hands over meanwhile are shown at their time by the next waits.
    const auto ahead = static_cast<std::uint64_t>(std::max(0.0, kelmory_page_run_ahead_us()));
    const std::uint64_t left = clock_.RealUsLeft(plan, ahead);
    if (left == 0) break;
    SleepUs(std::min(left, RealUsUntilNextFrame(frames_, clock_)), false);
  }
  clock_.EndWait(plan);
}

void WebBackend::SetProgramTime(std::uint64_t us) { clock_.StartAt(us); }

void WebBackend::Pump() {
  PresentDue();
  if (RealUs() - lastYieldUs_ >= YieldEveryUs) Sleep(0, false);
}

void WebBackend::Idle() {
  PresentDue();
  // Waiting for input starts where the player is: the seen clock reaches
  // program time first, everything handed over until then shown, so that an
  // input is taken at the moment the player gave it, as they saw it.
  while (!clock_.CaughtUp()) {
    SleepUs(std::min(clock_.RealUsUntil(clock_.NowUs()), RealUsUntilNextFrame(frames_, clock_)), false);
    PresentDue();
  }
  // A program that only looks for input (a flush of typed-ahead keys) goes
  // on after a short sleep: 1, 2, 4, ... ms in a row. Once it is taken to be
  // waiting for input (IdleStreak), only input, a window change or a frame
  // still to go up wakes it: the page sets no timer at all meanwhile.
  idle_.Poll(activity_);
  std::int64_t ms = idle_.WaitingForInput() ? UntilInput : std::int64_t{1} << (idle_.Streak() - 1);
  if (const std::optional<std::uint64_t> repeatUs = PadRepeatDueUs()) {
    // A direction held on a pad repeats then.
    const auto untilRepeat = static_cast<std::int64_t>((clock_.RealUsUntil(*repeatUs) + 999) / 1000);
    ms = ms == UntilInput ? untilRepeat : std::min(ms, untilRepeat);
  }
  if (!frames_.Empty()) {
    // A frame that goes up a refresh after the one before it.
    const auto untilFrame = static_cast<std::int64_t>((RealUsUntilNextFrame(frames_, clock_) + 999) / 1000);
    ms = ms == UntilInput ? untilFrame : std::min(ms, untilFrame);
  }
  Sleep(ms, true);
  clock_.WaitForInput();
  kelmory_page_reach(static_cast<double>(clock_.NowUs()));
  PresentDue();
}

// --- keyboard and mouse ---------------------------------------------------------------------

void WebBackend::SetPointerVisible(bool visible) { kelmory_page_pointer_visible(visible ? 1 : 0); }

void WebBackend::PadButtonChanged(int pad, PadButton button, bool down) {
  ++activity_;
  ReportPadButton(pad, button, down);
}

void WebBackend::PadStickMoved(int pad, int x, int y) {
  ++activity_;
  ReportPadStick(pad, x, y);
}

void WebBackend::PadGone(int pad) {
  ++activity_;
  ReportPadRemoved(pad);
}

// A page cannot move the system pointer: only the logical position moves,
// which counts as input for the idle streak.
void WebBackend::PointerPlaced() { ++activity_; }

// --- speaker --------------------------------------------------------------------------------

void WebBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) {
  ++activity_;
  kelmory_page_tone(hz, static_cast<double>(atUs), static_cast<double>(clock_.ChangeAt(atUs)));
}

// --- console ----------------------------------------------------------------------------------

void WebBackend::ConsoleText(std::string_view bytes) {
  // The bell has no place in a page of text.
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '\a') text.push_back(c);
  }
  kelmory_page_console_text(text.data(), static_cast<int>(text.size()), consoleFg_, consoleBg_);
}

void WebBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) {
  consoleFg_ = fg & 0x0F;
  consoleBg_ = bg & 0x0F;
}

void WebBackend::ConsoleClearScreen() { kelmory_page_console_clear(consoleBg_); }

void WebBackend::OfferMatch(std::string_view text) {
  frames_.PushBeside(clock_.NowUs(), [offered = std::string(text)] {
    kelmory_page_offer_match(offered.data(), static_cast<int>(offered.size()));
  });
}

// --- what the page calls -------------------------------------------------------------------------

namespace {
// Where the page writes a key press's DOM `code` and `key` (UTF-8, ended by 0).
constexpr int KeyTextSize = 64;
char keyTexts[2][KeyTextSize];
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* kelmory_key_text(int which) { return keyTexts[which == 0 ? 0 : 1]; }

// Takes the press whose `code` and `key` are in the key texts. Returns 1 when
// the browser keeps the key for itself.
EMSCRIPTEN_KEEPALIVE int kelmory_key_down(int modifiers) {
  if (WebBackend::Running() == nullptr) return 1;
  keyTexts[0][KeyTextSize - 1] = '\0';
  keyTexts[1][KeyTextSize - 1] = '\0';
  WebKeyPress press;
  press.code = keyTexts[0];
  press.key = keyTexts[1];
  press.shift = (modifiers & 1) != 0;
  press.ctrl = (modifiers & 2) != 0;
  press.alt = (modifiers & 4) != 0;
  press.meta = (modifiers & 8) != 0;
  press.repeat = (modifiers & 16) != 0;
  return WebBackend::Running()->KeyDown(press).browserKeeps ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kelmory_pad_button(int pad, int button, int down) {
  if (WebBackend::Running() == nullptr || button < 0 || button >= PadButtonCount) return;
  WebBackend::Running()->PadButtonChanged(pad, static_cast<PadButton>(button), down != 0);
}

EMSCRIPTEN_KEEPALIVE void kelmory_pad_stick(int pad, int x, int y) {
  if (WebBackend::Running() != nullptr) WebBackend::Running()->PadStickMoved(pad, x, y);
}

EMSCRIPTEN_KEEPALIVE void kelmory_pad_removed(int pad) {
  if (WebBackend::Running() != nullptr) WebBackend::Running()->PadGone(pad);
}

EMSCRIPTEN_KEEPALIVE void kelmory_pointer(int x, int y, int buttons) {
  if (WebBackend::Running() == nullptr) return;
  WebBackend::Running()->PointerMoved(x, y);
  WebBackend::Running()->ButtonsChanged(static_cast<std::uint16_t>(buttons & 7));
}

}  // extern "C"

// --- text channel --------------------------------------------------------------------------

void WebBackend::Say(std::string_view text, TextKind kind) {
  // Said as it shows: with the frame that shows it.
  frames_.PushBeside(clock_.NowUs(), [said = std::string(text), refusal = kind == TextKind::Refusal ? 1 : 0] {
    kelmory_page_say(said.data(), static_cast<int>(said.size()), refusal);
  });
}
