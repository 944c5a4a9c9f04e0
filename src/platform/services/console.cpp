/*
 * Passes console calls straight on to the current backend and remembers just the two colours,
 * because the program sets them one at a time while the backend takes them as a pair.
 */
#include "platform/services/console.h"

#include <cstdint>
#include <string_view>

#include "platform/backend.h"
#include "platform/services.h"

namespace {

struct Colours {
  std::uint8_t text = 7;  // light grey on black, as a fresh text screen
  std::uint8_t background = 0;
};

Colours& State() {
  static Colours colours;
  return colours;
}

}  // namespace

void ConsoleClear() { CurrentBackend().ConsoleClearScreen(); }

void ConsoleColour(std::uint8_t colour) {
  Colours& colours = State();
  // Keeps the low four bits, so 0x8F becomes 15.
  colours.text = colour & 0x0F;  // the blink bit has no meaning here
  CurrentBackend().ConsoleColours(colours.text, colours.background);
}

void ConsoleBackground(std::uint8_t colour) {
  Colours& colours = State();
  colours.background = colour & 0x0F;
  CurrentBackend().ConsoleColours(colours.text, colours.background);
}

void ConsoleWrite(std::string_view text) { CurrentBackend().ConsoleText(text); }

void ConsoleWriteChar(std::uint8_t ch) {
  const char byte = static_cast<char>(ch);
  // The explicit length lets a zero byte through as well.
  CurrentBackend().ConsoleText(std::string_view(&byte, 1));
}

void ConsoleEndLine() { CurrentBackend().ConsoleText("\n"); }

namespace services {

// The backend is not told here; it gets the colours with the next colour call.
void ResetConsole() { State() = Colours{}; }

}  // namespace services
