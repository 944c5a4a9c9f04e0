// The instructions page: a fixed text flowed word by word in the Small font,
// then a press-a-key line, then a wait for a fresh key or click.
#include "screens/instructions.h"

#include <algorithm>
#include <string>

#include "game/state.h"
#include "input/waiting.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"

const std::string_view InstructionsText =
    "INSTRUCTIONS\r\n"
    "\r\n"
    "Kelmory is a game for two players -- you and\r\n"
    "the computer.\r\n"
    "\r\n"
    "The rules are simple.  Each player takes turns\r\n"
    "placing a piece on the board, a 5x5 grid.  Pieces\r\n"
    "may be placed on any square, with the following\r\n"
    "exceptions:\r\n"
    "\r\n"
    "    * The first move of the game may not be to the\r\n"
    "      center square.\r\n"
    "    * No player may move to a square that faces\r\n"
    "      another player's piece.\r\n"
    "\r\n"
    "A round ends when neither player is able to move.\r\n"
    "The player who placed the most pieces is the winner\r\n"
    "of the round.  That player's score is then increased\r\n"
    "by the number of pieces he placed minus the number\r\n"
    "his opponent placed.  For example, if the round ends\r\n"
    "with red having placed 8 pieces and blue having\r\n"
    "placed 6 pieces, red adds 2 points to his score.\r\n"
    "\r\n"
    "Play goes up to 7 points.\r\n"
    "\x1a";

InstructionsLayout InstructionsFlow{};

namespace {

constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t EndMark = 26;
constexpr std::uint8_t Blank = 32;
constexpr std::size_t MaxWordLength = 255;

bool IsWordDelimiter(std::uint8_t byte) {
  return byte == Tab || byte == LineFeed || byte == CarriageReturn || byte == EndMark || byte == Blank;
}

// The byte at a 1-based position; past the end of the text reads as the end
// mark, so a text without one still ends instead of running off.
std::uint8_t ByteAt(std::uint32_t pos) {
  if (pos >= 1 && pos <= InstructionsFlow.Text.size()) {
    return static_cast<std::uint8_t>(InstructionsFlow.Text[pos - 1]);
  }
  return EndMark;
}

int RowHeight() { return textheight("A"); }

// A blank moves the pen right only while it stays within the limit, so a
// blank at the end of a row is dropped.
void PlaceBlank() {
  const int width = textwidth(" ");
  if (getx() + width <= InstructionsFlow.RightLimit) {
    moveto(getx() + width, gety());
  }
}

void NextRows(int rows) { moveto(InstructionsFlow.LeftMargin, gety() + rows * RowHeight()); }

}  // namespace

void SetUpInstructionsPage() {
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(WHITE);
  setbkcolor(BLUE);
  // The line style is the one the title screen left: solid, 3 pixels.
  rectangle(0, 0, getmaxx(), getmaxy());

  const int w = textwidth("W");
  InstructionsFlow.Text = InstructionsText;
  InstructionsFlow.LeftMargin = static_cast<std::int16_t>(w);
  InstructionsFlow.RightLimit = static_cast<std::uint16_t>(getmaxx() - w);
  InstructionsFlow.TopMargin = static_cast<std::int16_t>(textheight("W"));
  moveto(InstructionsFlow.LeftMargin, InstructionsFlow.TopMargin);
  InstructionsFlow.TextPos = 1;
  InstructionsFlow.TextEnded = false;
}

void PlaceWord() {
  std::string word;
  while (!IsWordDelimiter(ByteAt(InstructionsFlow.TextPos))) {
    if (word.size() < MaxWordLength) {
      word.push_back(static_cast<char>(ByteAt(InstructionsFlow.TextPos)));
    }
    ++InstructionsFlow.TextPos;
  }
  // Decided once per word: a word wider than a whole row still gets drawn.
  if (getx() + textwidth(word) > InstructionsFlow.RightLimit) {
    NextRows(1);
  }
  outtext(word);
  if (ByteAt(InstructionsFlow.TextPos) == EndMark) {
    InstructionsFlow.TextEnded = true;
  }
}

void PlaceDelimiters() {
  while (!InstructionsFlow.TextEnded && IsWordDelimiter(ByteAt(InstructionsFlow.TextPos))) {
    switch (ByteAt(InstructionsFlow.TextPos)) {
      case Blank:
      case Tab: PlaceBlank(); break;
      case CarriageReturn: {
        // The first byte of the next line tells an empty line, a hard break
        // and a line that carries the paragraph on apart.
        const std::uint8_t next = ByteAt(InstructionsFlow.TextPos + 2);
        if (next == CarriageReturn) {
          NextRows(2);
          InstructionsFlow.TextPos += 3;
        } else if (IsWordDelimiter(next)) {
          NextRows(1);
        } else {
          PlaceBlank();
        }
        break;
      }
      case LineFeed: break;
      case EndMark: InstructionsFlow.TextEnded = true; break;
      default: break;
    }
    ++InstructionsFlow.TextPos;
  }
}

std::string InstructionsTold() {
  std::string told;
  bool paragraphOpen = false;
  std::size_t paragraphIndent = 0;
  std::size_t at = 0;
  while (at < InstructionsText.size() && InstructionsText[at] != static_cast<char>(EndMark)) {
    std::size_t end = InstructionsText.find('\r', at);
    if (end == std::string_view::npos) end = InstructionsText.size();
    const std::string_view line = InstructionsText.substr(at, end - at);
    at = end + 2;  // past CR LF
    // An empty line ends a paragraph, and so does an indented line (the
    // page breaks the row before it), unless it hangs deeper under an
    // indented one: the rest of an item.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    if (line.empty() || (indent > 0 && !(paragraphOpen && paragraphIndent > 0 && indent > paragraphIndent))) {
      paragraphOpen = false;
      paragraphIndent = indent;
    }
    bool blank = true;
    for (const char ch : line) {
      if (ch == ' ') {
        blank = true;
        continue;
      }
      if (blank && !told.empty()) told.push_back(paragraphOpen ? ' ' : '\n');
      paragraphOpen = true;
      blank = false;
      told.push_back(ch);
    }
  }
  return told;
}

void ShowInstructions() {
  SetUpInstructionsPage();
  do {
    PlaceWord();
    PlaceDelimiters();
  } while (!InstructionsFlow.TextEnded);

  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  SayText(InstructionsTold());
  outtextxy(getmaxx() / 2, getmaxy() - textheight("A"), "Press a key to continue.");
  SayText("Press a key to continue.");

  DiscardTypedAhead();
  WaitForButtonsReleased();
  WaitForKeyOrClick();
}
