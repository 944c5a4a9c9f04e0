// The PC keyboard's codes that every backend's key translation produces: the
// keys without a character, each with the scan codes it gives alone and with
// Shift, Ctrl and Alt (as the keyboard BIOS reports them), and the Alt+letter
// scan codes. A backend maps its own key names onto PcKey.
#pragma once

#include <cstdint>
#include <string>

#include "platform/key_codes.h"

enum class PcKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F12,
};

namespace pc_keyboard_detail {
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;  // 0: the key gives nothing so
};
// In PcKey's order.
inline constexpr ScanCodes KeyScanCodes[] = {
    {KeyUp, KeyUp, 141, 152},       {KeyDown, KeyDown, 145, 160},
    {KeyLeft, KeyLeft, 115, 155},   {KeyRight, KeyRight, 116, 157},
    {71, 71, 119, 151},             {79, 79, 117, 159},
    {73, 73, 132, 153},             {81, 81, 118, 161},
    {82, 82, 146, 162},             {83, 83, 147, 163},
    {59, 84, 94, 104},              {60, 85, 95, 105},
    {61, 86, 96, 106},              {62, 87, 97, 107},
    {63, 88, 98, 108},              {64, 89, 99, 109},
    {65, 90, 100, 110},             {66, 91, 101, 111},
    {67, 92, 102, 112},             {68, 93, 103, 113},
    {134, 136, 138, 140},
};
// Alt+letter, a to z.
inline constexpr std::uint8_t AltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                        36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                        31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace pc_keyboard_detail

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
