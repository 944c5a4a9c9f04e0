// The farewell page on the text console, written after graphics mode ends.
#include "screens/closing.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/graph.h"
#include "platform/services.h"

namespace {

// One entry per console row, top to bottom; empty entries are blank rows.
// The thanks (row 2) is the only row in white.
constexpr std::string_view FarewellRows[] = {
    "",
    "Thank you for playing Kelmory!",
    "",
    "",
    "The board game Kelmory, its rules and its board: (C) the Kelmory authors.",
    "Kelmory is a trademark of the Kelmory authors for their board game.",
    "Program code copyright (C) the Kelmory authors.",
    "",
    "You may copy this program and pass it on to others, free of charge, as long",
    "as it stays unchanged and complete with this page.",
    "",
    "",
    "",
    "",
    "",
    "I welcome your input about this program.  Send mail to:",
    "",
    "                             Kim Exampleton",
    "                             1 Fictitious Lane",
    "                             Nowhereville 00000",
    "",
    "",
};
constexpr std::size_t ThanksRow = 2;

// The page told on the text channel: its rows with text, one a line, without
// the address's indent.
std::string FarewellTold() {
  std::string told;
  for (std::string_view text : FarewellRows) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    if (!told.empty()) told.push_back('\n');
    told += text.substr(first);
  }
  return told;
}

}  // namespace

void ClosingScreen() {
  closegraph();
  ConsoleColour(LIGHTGRAY);
  ConsoleBackground(BLACK);
  ConsoleClear();
  std::size_t row = 1;
  for (std::string_view text : FarewellRows) {
    if (row == ThanksRow) {
      ConsoleColour(WHITE);
    }
    if (!text.empty()) {
      ConsoleWrite(text);
    }
    ConsoleEndLine();
    if (row == ThanksRow) {
      ConsoleColour(LIGHTGRAY);
    }
    ++row;
  }
  SayText(FarewellTold());
}
