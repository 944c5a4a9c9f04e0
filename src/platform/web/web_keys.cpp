#include "platform/web/web_keys.h"

#include <cstdint>
#include <optional>

#include "platform/pc_keyboard.h"

namespace {

// The keys without a character, by their DOM `key` name. The keypad with Num
// Lock off reports these same names.
constexpr NamedKey<std::string_view, PcKey> ExtendedKeys[] = {
    {"ArrowUp", PcKey::Up},     {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left}, {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},      {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},  {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},  {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},          {"F2", PcKey::F2},
    {"F3", PcKey::F3},          {"F4", PcKey::F4},
    {"F5", PcKey::F5},          {"F6", PcKey::F6},
    {"F7", PcKey::F7},          {"F8", PcKey::F8},
    {"F9", PcKey::F9},          {"F10", PcKey::F10},
    {"F12", PcKey::F12},
};

// The keys with a control character of their own.
constexpr NamedKey<std::string_view, PcCharKey> CharKeys[] = {
    {"Enter", PcCharKey::Enter},
    {"Escape", PcCharKey::Escape},
    {"Backspace", PcCharKey::Backspace},
    {"Tab", PcCharKey::Tab},
};

// Keys the browser itself answers, which the page leaves to it.
constexpr std::string_view BrowserKeys[] = {"F5", "F11", "F12"};

// The letter a press is about, 'a'..'z', or 0. The typed character counts
// first (the keyboard layout applies); a Ctrl or Alt press on a layout whose
// `key` is no Latin letter falls back on the physical key.
char Letter(const WebKeyPress& press) {
  if (press.key.size() == 1) {
    const char c = press.key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (press.code.size() == 4 && press.code.substr(0, 3) == "Key") {
    const char c = press.code[3];
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  return 0;
}

// A printable ASCII character typed by the press, or 0. The DOS code page has
// no reliable counterpart for the rest, so they give nothing.
char Printable(std::string_view key) {
  if (key.size() != 1) return 0;
  const auto c = static_cast<unsigned char>(key[0]);
  return (c >= 32 && c < 127) ? static_cast<char>(c) : 0;
}

}  // namespace

WebKeyResult TranslateWebKey(const WebKeyPress& press, std::string& codes) {
  WebKeyResult result;
  for (std::string_view browser : BrowserKeys) {
    if (press.key == browser) result.browserKeeps = true;
  }
  // Ctrl and the system key make the browser's shortcuts (copy, reload, ...).
  if (press.meta || (press.ctrl && !press.alt)) result.browserKeeps = true;

  const PcCharKey charKey = FindKey(CharKeys, press.key).value_or(PcCharKey::None);
  const bool enter = charKey == PcCharKey::Enter;
  if (enter && press.alt) {
    if (!press.repeat) result.action = WebKeyAction::ToggleFullScreen;
    return result;
  }
  if (press.meta) return result;

  if (const std::optional<PcKey> pc = FindKey(ExtendedKeys, press.key)) {
    AppendPcKey(codes, *pc, press.shift, press.ctrl, press.alt);
    return result;
  }

  const char letter = Letter(press);
  if (press.ctrl && !press.alt) {
    AppendCtrlKey(codes, letter, charKey);
    return result;
  }
  if (press.alt && !press.ctrl) {
    if (letter != 0) AppendExtended(codes, AltLetterScanCode(letter));
    return result;
  }

  if (AppendCharKey(codes, charKey, press.shift)) return result;
  // Ctrl+Alt is AltGr on many layouts: it types characters.
  if (const char c = Printable(press.key); c != 0) codes.push_back(c);
  return result;
}
