// The texts told for what the screen shows as a picture.
#include "screen/told_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/instructions.h"

namespace {

TEST(ToldTexts, AMoveIsTheSideThenTheColumnLetterAndTheRowFromTheTop) {
  struct Case {
    Owner side;
    std::int16_t col, row;
    const char* told;
  };
  // Unequal pairs such as column 2, row 4 catch swapped arguments: B4 would come out as D2. A1 and
  // E5 are opposite corners of the 5x5 board.
  for (const Case& c :
       {Case{Human, 3, 3, "Blue C3"}, Case{Computer, 2, 4, "Red B4"}, Case{Human, 1, 1, "Blue A1"},
        Case{Computer, 5, 5, "Red E5"}, Case{Human, 5, 1, "Blue E1"}})
    EXPECT_EQ(MoveText(c.side, c.col, c.row), c.told);
}

TEST(ToldTexts, ABattleStartTellsItsNumberAndTheScores) {
  EXPECT_EQ(BattleStartText(1, 0, 0), "Battle #1. Score: Blue 0, Red 0.");
  EXPECT_EQ(BattleStartText(12, 3, 6), "Battle #12. Score: Blue 3, Red 6.");
}

TEST(ToldTexts, ABattleEndTellsTheResultThePiecesAndThePoints) {
  struct Case {
    const char* result;
    unsigned human, computer;
    const char* told;
  };
  // The points are the difference of the piece counts, told for the side with more: 9 - 6 gives 3
  // to Blue, 6 - 5 gives 1 to Red. One point takes the singular, and a tie names no side.
  for (const Case& c : {
           Case{"You won this battle!", 9, 6,
                "You won this battle! Blue 9 pieces, Red 6 pieces: 3 points to Blue."},
           Case{"I won this battle!", 5, 6,
                "I won this battle! Blue 5 pieces, Red 6 pieces: 1 point to Red."},
           Case{"We tied this battle!", 6, 6, "We tied this battle! Blue 6 pieces, Red 6 pieces: no points."},
       })
    EXPECT_EQ(BattleEndText(c.result, c.human, c.computer), c.told);
}

// The result is handed in ready-worded and stands between the fixed opening and the scores, Blue's
// first; a score of 0 is still told.
TEST(ToldTexts, TheFinalScreenTellsTheResultAndTheScores) {
  EXPECT_EQ(GameOverText("You win!", 7, 2), "Game Over! You win! Score: Blue 7, Red 2.");
  EXPECT_EQ(GameOverText("I win!", 0, 7), "Game Over! I win! Score: Blue 0, Red 7.");
}

// The page's paragraphs one a line; its indented items lines of their own.
TEST(ToldTexts, TheInstructionsAreThePagesParagraphsWithSingleBlanks) {
  const std::string told = InstructionsTold();
  EXPECT_EQ(told.substr(0, told.find('\n')), "INSTRUCTIONS");
  // The page types this sentence over two lines; a line end on both sides here shows they were
  // joined into one.
  EXPECT_NE(told.find("\nKelmory is a game for two players -- you and the computer.\n"), std::string::npos);
  EXPECT_NE(told.find("\nThe rules are simple. Each player takes turns placing a piece"), std::string::npos);
  EXPECT_NE(told.find("exceptions:\n* The first move of the game may not be to the center square.\n"
                      "* No player may move to a square that faces another player's piece.\n"),
            std::string::npos);
  // Everything after the last line end is compared, so a line end closing the text would leave an
  // empty string and fail.
  EXPECT_EQ(told.substr(told.rfind('\n') + 1), "Play goes up to 7 points.");
  // The typed page has two blanks after full stops and indents its items, so both must have been
  // reduced.
  EXPECT_EQ(told.find("  "), std::string::npos);
  EXPECT_EQ(told.find('\r'), std::string::npos);
}

}  // namespace
