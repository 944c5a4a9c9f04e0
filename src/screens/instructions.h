#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The page's content: 24 lines, each ending in CR LF, then the end mark 26.
extern const std::string_view InstructionsText;

void ShowInstructions();

// The page's text as it is told on the text channel: its paragraphs (and
// the indented items, which the page breaks apart) one a line, each with
// single blanks between its words.
std::string InstructionsTold();

// --- the text flow of the page -------------------------------------------------
// The layout state, owned by ShowInstructions for the time of the call and
// shared with its two steps. The pen is the graphics current position.
struct InstructionsLayout {
  std::string_view Text;     // the bytes being laid out (InstructionsText)
  std::uint16_t TextPos;     // the current byte, counted from 1
  bool TextEnded;            // the end mark has been reached
  std::int16_t LeftMargin;   // x at which every row starts
  std::uint16_t RightLimit;  // right edge to which words and blanks are fitted
  std::int16_t TopMargin;    // y of the first row
};
extern InstructionsLayout InstructionsFlow;

// Page set-up: the Small font at size 7, white on blue, the border in the
// current line style, the margins, the pen at the first row, TextPos 1.
void SetUpInstructionsPage();
// Gathers the word at TextPos and draws it, on the next row if it does not
// fit on this one.
void PlaceWord();
// Acts on the blanks, line ends and end mark that follow a word.
void PlaceDelimiters();
