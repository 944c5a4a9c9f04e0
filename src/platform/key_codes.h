// The key codes the game reads through ReadKeyCode (platform/services.h).
// An extended key arrives as KeyExtended followed by its scan code; the
// arrows' scan codes are also the codes of the letters H, K, M and P.
#pragma once

#include <cstdint>

constexpr std::uint8_t KeyExtended = 0;
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyTab = 9;
constexpr std::uint8_t KeyCtrlEnter = 10;  // a line feed
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t KeyCtrlBackspace = 127;  // DEL
// The blank: what a mouse click stands for where any key will do.
constexpr std::uint8_t KeyBlank = 32;

// Scan codes, read after KeyExtended.
constexpr std::uint8_t KeyUp = 72;
constexpr std::uint8_t KeyLeft = 75;
constexpr std::uint8_t KeyRight = 77;
constexpr std::uint8_t KeyDown = 80;
