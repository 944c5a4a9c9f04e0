/*
 * Holds the help and version texts and answers a first argument that asks for one of them. main
 * calls AnswerInformationalArgument before any backend starts; it compares that argument and hands
 * the matching text to Print, whose result becomes the exit code. Without a match it returns
 * nullopt and main goes on to the game.
 */
#include "game/command_line.h"

#include <string_view>

#include "kelmory_version.h"

namespace {
constexpr const char* Usage =
    "Usage: kelmory [--record FILE] [EASY]\n"
    "       kelmory --play FILE\n"
    "       kelmory --review FILE\n"
    "       kelmory --help | -h | --version\n"
    "\n"
    "A board game for one person (blue) against the computer (red) on a 5x5 board.\n"
    "\n"
    "Arguments:\n"
    "  EASY           a weaker computer (any letter case, first argument only)\n"
    "  --speak        (before the others) speak the game through speech-dispatcher:\n"
    "                 its texts, moves (\"Blue C3\") and scores; a demo keeps it\n"
    "  --record FILE  write a demo of the run to FILE as it goes: every key,\n"
    "                 mouse move and click, and when they came\n"
    "  --play FILE    play a demo written by --record in real time, or a match link\n"
    "                 (FILE holds the link or its fragment) at a steady pace; keys\n"
    "                 and mouse are ignored; Esc, Ctrl+C or closing the window stops\n"
    "  --review FILE  print each of your moves in a demo written by --record, with\n"
    "                 the points it gave away against perfect play; nothing opens\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Keys and mouse:\n"
    "  arrow keys or pointing    choose a square\n"
    "  Enter or left button      place your piece\n"
    "  Y / N, left / right button  answer a question\n"
    "  Esc                       ask to quit (during your move or at \"Press a key\")\n"
    "  Alt+Enter or F11          switch between full screen and a window\n"
    "  Ctrl+C or closing the window  end the program\n"
    "\n"
    "Environment:\n"
    "  KELMORY_WINDOWED=1   start in a window instead of full screen\n"
    "  KELMORY_NO_MOUSE=1   play with the keyboard alone\n"
    "  KELMORY_TEXT_WINDOW=1|0  1: at the end the window shows the farewell page\n"
    "                       until a key or click; 0: it closes (default: 1 when\n"
    "                       standard output is not a terminal)\n"
    "  KELMORY_TRACE=FILE   append a line for every frame shown and key taken\n"
    "\n"
    "Exit status: 0 when the game ends normally, 1 without a usable display,\n"
    "2 when the demo file or link cannot be used (before anything opens), or\n"
    "a demo to review does not play as recorded.\n";

// KELMORY_VERSION has to be a string literal, because it is joined to its neighbours at compile
// time.
constexpr const char* Version = "kelmory " KELMORY_VERSION "\n";
}  // namespace

const char* UsageText() { return Usage; }
const char* VersionText() { return Version; }

namespace {
// Gives 0 only when the write, the flush and the stream's error flag all report success. The flush
// comes first in the condition so that it runs even after a failed fputs; a buffered stream can
// accept the text and report a full disk only when flushed.
int Print(const char* text, std::FILE* out) {
  const bool written = std::fputs(text, out) >= 0;
  return std::fflush(out) == 0 && written && std::ferror(out) == 0 ? 0 : 1;
}
}  // namespace

std::optional<int> AnswerInformationalArgument(int argc, const char* const* argv, std::FILE* out) {
  // Checked before the string_view is built, which must not be given a null pointer.
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return std::nullopt;
  const std::string_view first{argv[1]};
  // An exact, case-sensitive comparison. A returned 0 is still an engaged optional, so main ends
  // on success as well as on failure.
  if (first == "--help" || first == "-h") return Print(Usage, out);
  if (first == "--version") return Print(Version, out);
  return std::nullopt;
}
