#include "platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>

#include "platform/surface.h"

// The page's side of each call lives in page.js (the `KelmoryPage` object).
EM_JS(double, kelmory_page_now_ms, (), { return performance.now(); });
EM_JS(void, kelmory_page_open_display, (), { KelmoryPage.openDisplay(); });
EM_JS(void, kelmory_page_close_display, (), { KelmoryPage.closeDisplay(); });
EM_JS(void, kelmory_page_present, (const std::uint8_t* rgba), { KelmoryPage.present(rgba); });
EM_ASYNC_JS(void, kelmory_page_sleep, (double ms, int wakeOnInput),
            { await KelmoryPage.sleep(ms, wakeOnInput != 0); });
EM_JS(void, kelmory_page_tone, (int hz, double atUs), { KelmoryPage.tone(hz, atUs); });
EM_JS(void, kelmory_page_pointer_visible, (int visible), { KelmoryPage.pointerVisible(visible != 0); });
EM_JS(void, kelmory_page_console_clear, (int bg), { KelmoryPage.consoleClear(bg); });
EM_JS(void, kelmory_page_console_text, (const char* text, int length, int fg, int bg),
      { KelmoryPage.consoleText(UTF8ToString(text, length), fg, bg); });
EM_JS(void, kelmory_page_toggle_full_screen, (), { KelmoryPage.toggleFullScreen(); });

WebBackend* WebBackend::running_ = nullptr;

namespace {

// How long after a wait the program's clock still reads the wait's end.
constexpr std::uint64_t SettleUs = 1000;
bool SettlesOn(std::uint64_t now, std::uint64_t mark) { return now >= mark && now - mark < SettleUs; }
// An idle program sleeps 1, 2, 4, ... ms in a row, up to this long: a single
// check for input (discarding typed-ahead keys) costs next to nothing, and a
// program that goes on waiting wakes only once a second. Input wakes it at
// once, and nothing but input ends the game's waiting loops.
constexpr std::uint32_t IdleCapMs = 1000;
// A program busy without idling still lets the page have its turn this often,
// so that input and painting go on.
constexpr std::uint64_t YieldEveryUs = 50000;
// Frames are shown at most this often from Pump (Idle and Wait show them at once).
constexpr std::uint64_t PumpPresentUs = 16000;

}  // namespace

WebBackend::WebBackend() : startMs_(kelmory_page_now_ms()) { running_ = this; }

WebBackend::~WebBackend() { running_ = nullptr; }

std::uint64_t WebBackend::RealUs() const {
  return static_cast<std::uint64_t>((kelmory_page_now_ms() - startMs_) * 1000.0);
}

// --- input from the page ----------------------------------------------------------------

WebKeyResult WebBackend::KeyDown(const WebKeyPress& press) {
  idleStreak_ = 0;
  const WebKeyResult result = TranslateWebKey(press, keyBuffer_);
  if (result.action == WebKeyAction::ToggleFullScreen) kelmory_page_toggle_full_screen();
  return result;
}

void WebBackend::PointerMoved(int x, int y) {
  idleStreak_ = 0;
  ReportPointer(std::clamp(x, 0, ScreenWidth - 1), std::clamp(y, 0, ScreenHeight - 1));
}

void WebBackend::ButtonsChanged(std::uint16_t held) {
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
  rgba_.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 4, 0);
  kelmory_page_open_display();
  displayOpen_ = true;
  presentedOnce_ = false;
  Present();
  return true;
}

void WebBackend::CloseDisplay() {
  if (!displayOpen_) return;
  displayOpen_ = false;
  kelmory_page_close_display();
}

bool WebBackend::FrameOutdated() const {
  return displayOpen_ && (!presentedOnce_ || CurrentFrame().Generation != presentedGeneration_);
}

void WebBackend::Present() {
  const Frame& frame = CurrentFrame();
  // The canvas takes R, G, B, A bytes: the 16 colours as those four bytes,
  // index 0 as the background.
  std::uint8_t colours[16][4];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = EgaPalette[i == 0 ? frame.Background & 0x0F : i];
    colours[i][0] = static_cast<std::uint8_t>(rgb >> 16);
    colours[i][1] = static_cast<std::uint8_t>(rgb >> 8);
    colours[i][2] = static_cast<std::uint8_t>(rgb);
    colours[i][3] = 255;
  }
  const std::uint8_t* in = &frame.Pixels[0][0];
  std::uint8_t* out = rgba_.data();
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i, out += 4) std::memcpy(out, colours[in[i] & 0x0F], 4);
  kelmory_page_present(rgba_.data());
  presentedGeneration_ = frame.Generation;
  presentedOnce_ = true;
  lastPresentUs_ = RealUs();
  idleStreak_ = 0;
}

// --- time and waiting -------------------------------------------------------------------------

std::uint64_t WebBackend::UnsettledUs() const {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(RealUs()) - lagUs_);
}

std::uint64_t WebBackend::NowUs() {
  const std::uint64_t now = UnsettledUs();
  return SettlesOn(now, waitEndUs_) ? waitEndUs_ : now;
}

void WebBackend::Sleep(std::uint32_t ms, bool wakeOnInput) {
  kelmory_page_sleep(ms, wakeOnInput ? 1 : 0);
  lastYieldUs_ = RealUs();
}

void WebBackend::Wait(std::uint32_t ms) {
  idleStreak_ = 0;
  // A wait right after a tone change starts at that change: the tone then
  // lasts exactly the wait.
  std::uint64_t start = NowUs();
  if (SettlesOn(start, lastToneUs_)) start = lastToneUs_;
  const std::uint64_t end = start + std::uint64_t{ms} * 1000;
  // An overshoot is made up for over the next waits, half of each at most.
  if (lagUs_ > 0) lagUs_ -= std::min<std::int64_t>(lagUs_, std::int64_t{ms} * 500);
  // Whatever the program drew before waiting stays for the wait: show it now.
  if (FrameOutdated()) Present();
  for (;;) {
    const std::uint64_t now = UnsettledUs();
    if (now >= end) break;
    Sleep(static_cast<std::uint32_t>((end - now + 999) / 1000), false);
  }
  lagUs_ = static_cast<std::int64_t>(RealUs()) - static_cast<std::int64_t>(end);
  waitEndUs_ = end;
}

void WebBackend::Pump() {
  const std::uint64_t now = RealUs();
  if (FrameOutdated() && now - lastPresentUs_ >= PumpPresentUs) Present();
  if (now - lastYieldUs_ >= YieldEveryUs) Sleep(0, false);
}

void WebBackend::Idle() {
  if (FrameOutdated()) Present();
  const std::uint32_t ms = std::min<std::uint32_t>(IdleCapMs, 1u << std::min(idleStreak_, 10));
  ++idleStreak_;
  Sleep(ms, true);
}

// --- keyboard and mouse ---------------------------------------------------------------------

bool WebBackend::PopKeyCode(std::uint8_t& code) {
  if (keyRead_ >= keyBuffer_.size()) return false;
  code = static_cast<std::uint8_t>(keyBuffer_[keyRead_++]);
  if (keyRead_ == keyBuffer_.size()) {
    keyBuffer_.clear();
    keyRead_ = 0;
  }
  return true;
}

bool WebBackend::MouseAvailable() { return true; }

void WebBackend::SetPointerVisible(bool visible) { kelmory_page_pointer_visible(visible ? 1 : 0); }

// A page cannot move the system pointer: only the logical position moves.
void WebBackend::WarpPointer(int x, int y) { PointerMoved(x, y); }

// --- speaker --------------------------------------------------------------------------------

void WebBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) {
  const std::uint64_t began = RealUs();
  // What the program drew before sounding is seen as the sound starts.
  if (FrameOutdated()) Present();
  kelmory_page_tone(hz, static_cast<double>(atUs));
  lastToneUs_ = atUs;
  // The page's own work here is not the program's time: a wait that follows
  // still starts at the tone change.
  lagUs_ += static_cast<std::int64_t>(RealUs() - began);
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

EMSCRIPTEN_KEEPALIVE void kelmory_pointer(int x, int y, int buttons) {
  if (WebBackend::Running() == nullptr) return;
  WebBackend::Running()->PointerMoved(x, y);
  WebBackend::Running()->ButtonsChanged(static_cast<std::uint16_t>(buttons & 7));
}

}  // extern "C"
