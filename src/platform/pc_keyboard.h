// The PC keyboard's codes that every backend's key translation produces: the
// keys without a character, each with the scan codes it gives alone and with
// Shift, Ctrl and Alt (as the keyboard BIOS reports them), the Alt+letter
// scan codes, and the characters of Enter, Esc, Backspace, Tab and
// Ctrl+letter. A backend maps its own key names onto PcKey and PcCharKey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_codes.h"

enum class PcKey : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F12,
};

namespace pc_keyboard_detail {
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;  // 0: the key gives nothing so
};
// In PcKey's order.
inline constexpr ScanCodes KeyScanCodes[] = {
    {KeyUp, KeyUp, 141, 152},
    {KeyDown, KeyDown, 145, 160},
    {KeyLeft, KeyLeft, 115, 155},
    {KeyRight, KeyRight, 116, 157},
    {71, 71, 119, 151},
    {79, 79, 117, 159},
    {73, 73, 132, 153},
    {81, 81, 118, 161},
    {82, 82, 146, 162},
    {83, 83, 147, 163},
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {134, 136, 138, 140},
};
// Alt+letter, a to z.
inline constexpr std::uint8_t AltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace pc_keyboard_detail

// One line of a backend's key table: its own name for a key, and what the key
// is (a PcKey, a PcCharKey, another of its names).
template <typename Name, typename Key>
struct NamedKey {
  Name name;
  Key key;
};

// What `name` stands for in `table`, if it is there.
template <typename Name, typename Key, std::size_t N>
constexpr std::optional<Key> FindKey(const NamedKey<Name, Key> (&table)[N], const Name& name) {
  for (const NamedKey<Name, Key>& k : table) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

// Shift+Tab gives this scan code; Tab alone the character 9.
constexpr std::uint8_t ShiftTabScanCode = 15;

// The scan code of `key` with the modifiers held (Alt wins over Ctrl, Ctrl
// over Shift), or 0 when that combination gives nothing.
constexpr std::uint8_t ScanCodeOf(PcKey key, bool shift, bool ctrl, bool alt) {
  const auto& codes = pc_keyboard_detail::KeyScanCodes[static_cast<int>(key)];
  return alt ? codes.alt : ctrl ? codes.ctrl : shift ? codes.shift : codes.plain;
}

// `letter` is 'a'..'z'.
constexpr std::uint8_t AltLetterScanCode(char letter) {
  return pc_keyboard_detail::AltLetterScanCodes[letter - 'a'];
}

// An extended key in the key-code stream: KeyExtended, then its scan code.
inline void AppendExtended(std::string& codes, std::uint8_t scan) {
  codes.push_back(static_cast<char>(KeyExtended));
  codes.push_back(static_cast<char>(scan));
}

// `key` with the modifiers held, if that gives anything.
inline void AppendPcKey(std::string& codes, PcKey key, bool shift, bool ctrl, bool alt) {
  const std::uint8_t scan = ScanCodeOf(key, shift, ctrl, alt);
  if (scan != 0) AppendExtended(codes, scan);
}

// The keys that give a control character of their own, whatever the layout.
enum class PcCharKey : std::uint8_t { None, Enter, Escape, Backspace, Tab };

// With Ctrl (and not Alt) held: Ctrl+letter (`letter` 'a'..'z', 0 for none)
// gives 1..26, Ctrl+Enter a line feed and Ctrl+Backspace DEL; other keys
// give nothing.
inline void AppendCtrlKey(std::string& codes, char letter, PcCharKey key) {
  if (letter != 0) {
    codes.push_back(static_cast<char>(letter - 'a' + 1));
  } else if (key == PcCharKey::Enter) {
    codes.push_back(static_cast<char>(KeyCtrlEnter));
  } else if (key == PcCharKey::Backspace) {
    codes.push_back(static_cast<char>(KeyCtrlBackspace));
  }
}

// Without Ctrl: Enter, Esc, Backspace and Tab give their characters, and
// Shift+Tab its scan code. False for PcCharKey::None (nothing appended).
inline bool AppendCharKey(std::string& codes, PcCharKey key, bool shift) {
  switch (key) {
    case PcCharKey::Enter: codes.push_back(static_cast<char>(KeyEnter)); return true;
    case PcCharKey::Escape: codes.push_back(static_cast<char>(KeyEsc)); return true;
    case PcCharKey::Backspace: codes.push_back(static_cast<char>(KeyBackspace)); return true;
    case PcCharKey::Tab:
      if (shift) {
        AppendExtended(codes, ShiftTabScanCode);
      } else {
        codes.push_back(static_cast<char>(KeyTab));
      }
      return true;
    case PcCharKey::None: break;
  }
  return false;
}
