/*
 * Pins the bytes of InstructionsText in two separate ways. The first test rebuilds the whole text
 * from PageLines, a second typing of the page, and compares the two for equality. The second scans
 * the text itself against byte-level rules without consulting PageLines, so a tab typed in both
 * places would still be caught.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screens/instructions.h"

namespace {

// The page's 24 lines, typed again from the rules as they are to be read.
const std::vector<std::string_view> PageLines = {
    "INSTRUCTIONS",
    "",
    "Kelmory is a game for two players -- you and",
    "the computer.",
    "",
    "The rules are simple.  Each player takes turns",
    "placing a piece on the board, a 5x5 grid.  Pieces",
    "may be placed on any square, with the following",
    "exceptions:",
    "",
    "    * The first move of the game may not be to the",
    "      center square.",
    "    * No player may move to a square that faces",
    "      another player's piece.",
    "",
    "A round ends when neither player is able to move.",
    "The player who placed the most pieces is the winner",
    "of the round.  That player's score is then increased",
    "by the number of pieces he placed minus the number",
    "his opponent placed.  For example, if the round ends",
    "with red having placed 8 pieces and blue having",
    "placed 6 pieces, red adds 2 points to his score.",
    "",
    "Play goes up to 7 points.",
};

TEST(InstructionsText, IsTheTwentyFourLinesWithCrLfThenTheEndMark) {
  std::string expected;
  for (std::string_view line : PageLines) {
    expected += line;
    expected += "\r\n";
  }
  // The mark comes after the last line's CR LF, so the expected length is the lines' characters
  // plus 24 * 2 + 1 bytes.
  expected += '\x1a';
  ASSERT_EQ(PageLines.size(), 24u);
  EXPECT_EQ(std::string(InstructionsText), expected);
  EXPECT_EQ(InstructionsText.size(), expected.size());
}

TEST(InstructionsText, HoldsNoTabNoBareLineEndAndOnlyPrintableBytes) {
  ASSERT_FALSE(InstructionsText.empty());
  EXPECT_EQ(InstructionsText.back(), '\x1a');
  // find gives the first match, so a result equal to the last index also rules out an earlier
  // mark.
  EXPECT_EQ(InstructionsText.find('\x1a'), InstructionsText.size() - 1);
  std::size_t lineEnds = 0;
  // Stopping one short leaves out the end mark, which would fail the printable check, and keeps i
  // + 1 in range.
  for (std::size_t i = 0; i + 1 < InstructionsText.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(InstructionsText[i]);
    if (c == '\r') {
      ASSERT_EQ(InstructionsText[i + 1], '\n') << "CR at " << i;
      ++lineEnds;
    } else if (c == '\n') {
      ASSERT_EQ(InstructionsText[i - 1], '\r') << "LF at " << i;
    } else {
      ASSERT_TRUE(c >= 32 && c < 127) << "byte " << int(c) << " at " << i;
    }
  }
  EXPECT_EQ(lineEnds, 24u);
}

}  // namespace
