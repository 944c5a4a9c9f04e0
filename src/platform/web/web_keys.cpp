#include "platform/web/web_keys.h"

#include <cstdint>

namespace {

void Extended(std::string& codes, std::uint8_t scan) {
  codes.push_back('\0');
  codes.push_back(static_cast<char>(scan));
}

// Scan codes of the keys without a character, with their Shift, Ctrl and Alt
// variants where the PC keyboard BIOS has one (0: none). The keypad with Num
// Lock off reports these same names as its `key`.
struct ExtendedKey {
  std::string_view key;
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey ExtendedKeys[] = {
    {"ArrowUp", 72, 72, 141, 152},     {"ArrowDown", 80, 80, 145, 160},
    {"ArrowLeft", 75, 75, 115, 155},   {"ArrowRight", 77, 77, 116, 157},
    {"Home", 71, 71, 119, 151},        {"End", 79, 79, 117, 159},
    {"PageUp", 73, 73, 132, 153},      {"PageDown", 81, 81, 118, 161},
    {"Insert", 82, 82, 146, 162},      {"Delete", 83, 83, 147, 163},
    {"F1", 59, 84, 94, 104},           {"F2", 60, 85, 95, 105},
    {"F3", 61, 86, 96, 106},           {"F4", 62, 87, 97, 107},
    {"F5", 63, 88, 98, 108},           {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},          {"F8", 66, 91, 101, 111},
    {"F9", 67, 92, 102, 112},          {"F10", 68, 93, 103, 113},
    {"F12", 134, 136, 138, 140},
};

// Alt+letter scan codes, a to z.
constexpr std::uint8_t AltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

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

  const bool enter = press.key == "Enter";
  if (enter && press.alt) {
    if (!press.repeat) result.action = WebKeyAction::ToggleFullScreen;
    return result;
  }
  if (press.meta) return result;

  for (const ExtendedKey& k : ExtendedKeys) {
    if (k.key != press.key) continue;
    const std::uint8_t scan = press.alt ? k.alt : press.ctrl ? k.ctrl : press.shift ? k.shift : k.plain;
    if (scan != 0) Extended(codes, scan);
    return result;
  }

  const char letter = Letter(press);
  if (press.ctrl && !press.alt) {
    if (letter != 0) {
      codes.push_back(static_cast<char>(letter - 'a' + 1));
    } else if (enter) {
      codes.push_back(10);
    } else if (press.key == "Backspace") {
      codes.push_back(127);
    }
    return result;
  }
  if (press.alt && !press.ctrl) {
    if (letter != 0) Extended(codes, static_cast<std::uint8_t>(AltLetters[letter - 'a']));
    return result;
  }

  if (enter) {
    codes.push_back(13);
  } else if (press.key == "Escape") {
    codes.push_back(27);
  } else if (press.key == "Backspace") {
    codes.push_back(8);
  } else if (press.key == "Tab") {
    if (press.shift) {
      Extended(codes, 15);
    } else {
      codes.push_back(9);
    }
  } else if (const char c = Printable(press.key); c != 0) {
    // Ctrl+Alt is AltGr on many layouts: it types characters.
    codes.push_back(c);
  }
  return result;
}
