// The instructions page's text: its bytes as typed, and how it flows, laid
// out with a font whose every character is 12 pixels wide and high, so that
// rows and columns can be read back from the pen positions.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graph.h"
#include "screens/instructions.h"
#include "support/fixed_pitch_font.h"
#include "support/frame.h"
#include "support/headless_run.h"

namespace {

constexpr int Cell = 12;  // the fixed font's character width and height
// A 9-pixel font makes the limit (639 - 9 = 630) reachable exactly: 9 + 69 * 9.
constexpr int NarrowCell = 9;

struct PlacedWord {
  std::string text;
  int x, y;
  int penAfterDelimiters;  // x of the pen once the blanks after it were placed
};

struct FlowResult {
  std::vector<PlacedWord> words;
  std::vector<std::string> rows;  // reconstructed, row 1 first
  std::int16_t leftMargin = 0, topMargin = 0;
  std::uint16_t rightLimit = 0;
  bool blankPassedLimit = false;  // a blank moved the pen beyond RightLimit
  bool offGrid = false;           // a word not on the 12-pixel grid
  std::uint32_t finalTextPos = 0;
};

// Lays `text` out (the page's own text when empty) step by step, recording
// where every word was drawn: the pen stands at its right end afterwards.
FlowResult Flow(std::string_view text, int cell = Cell) {
  FlowResult result;
  HeadlessBackend backend;
  RunScreens(
      backend, {},
      [&] {
        SetUpInstructionsPage();
        if (!text.empty()) InstructionsFlow.Text = text;
        result.leftMargin = InstructionsFlow.LeftMargin;
        result.topMargin = InstructionsFlow.TopMargin;
        result.rightLimit = InstructionsFlow.RightLimit;
        int guard = 0;
        do {
          const std::uint16_t start = InstructionsFlow.TextPos;
          PlaceWord();
          std::string word(InstructionsFlow.Text.substr(start - 1, InstructionsFlow.TextPos - start));
          if (word.size() > 255) word.resize(255);
          result.words.push_back({word, getx() - textwidth(word), gety(), 0});
          const int penX = getx(), penY = gety();
          PlaceDelimiters();
          result.words.back().penAfterDelimiters = getx();
          if (gety() == penY && getx() != penX && getx() > InstructionsFlow.RightLimit) {
            result.blankPassedLimit = true;
          }
          ASSERT_LT(++guard, 10000) << "the flow does not end";
        } while (!InstructionsFlow.TextEnded);
        result.finalTextPos = InstructionsFlow.TextPos;
      },
      [cell] { StartGraphicsWithFixedSmallFont(cell); });

  for (const PlacedWord& w : result.words) {
    if (w.text.empty()) continue;
    const int dx = w.x - result.leftMargin;
    const int dy = w.y - result.topMargin;
    if (dx < 0 || dy < 0 || dx % cell != 0 || dy % cell != 0) {
      result.offGrid = true;
      continue;
    }
    const std::size_t row = static_cast<std::size_t>(dy / cell);
    const std::size_t col = static_cast<std::size_t>(dx / cell);
    if (result.rows.size() <= row) result.rows.resize(row + 1);
    std::string& line = result.rows[row];
    if (line.size() < col + w.text.size()) line.resize(col + w.text.size(), ' ');
    line.replace(col, w.text.size(), w.text);
  }
  return result;
}

TEST(InstructionsFlow, TwelvePixelFontMetricsGiveTheExpectedMargins) {
  const FlowResult r = Flow("x\r\n\x1a");
  EXPECT_EQ(r.leftMargin, 12);
  EXPECT_EQ(r.rightLimit, 627);
  EXPECT_EQ(r.topMargin, 12);
}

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

// Where the page's 51 columns of 12 pixels break the typed lines otherwise:
// `count` lines from line `first` (1-based) come out as `rows`.
struct Rewrap {
  std::size_t first, count;
  std::vector<std::string> rows;
};
const Rewrap PageRewraps[] = {
    {3, 2, {"Kelmory is a game for two players -- you and the", "computer."}},
    {18,
     5,
     {"of the round.  That player's score is then", "increased by the number of pieces he placed minus",
      "the number his opponent placed.  For example, if",
      "the round ends with red having placed 8 pieces and",
      "blue having placed 6 pieces, red adds 2 points to", "his score."}},
};

// The rows the page's text flows into: the typed lines, rewrapped where the
// table says.
std::vector<std::string> PageRows() {
  std::vector<std::string> rows;
  std::size_t line = 1;
  for (const Rewrap& rewrap : PageRewraps) {
    for (; line < rewrap.first; ++line) rows.emplace_back(PageLines[line - 1]);
    rows.insert(rows.end(), rewrap.rows.begin(), rewrap.rows.end());
    line += rewrap.count;
  }
  for (; line <= PageLines.size(); ++line) rows.emplace_back(PageLines[line - 1]);
  return rows;
}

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

// The page's own text: 25 rows, 12 pixels apart from y = 12.
TEST(InstructionsFlow, PageTextFlowsIntoTheTwentyFiveRows) {
  const std::vector<std::string> expected = PageRows();
  ASSERT_EQ(expected.size(), 25u);
  const FlowResult r = Flow("");
  EXPECT_FALSE(r.offGrid) << "every word starts on the 12-pixel grid";
  ASSERT_EQ(r.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.rows[i], expected[i]) << "row " << i + 1;
  }
  for (std::size_t row : {2u, 5u, 10u, 15u, 24u}) {
    EXPECT_TRUE(r.rows[row - 1].empty()) << "row " << row;
  }
  EXPECT_EQ(r.words.front().y, 12);
  EXPECT_EQ(r.words.back().text, "points.");
  EXPECT_EQ(r.words.back().y, 12 + 24 * Cell);
  EXPECT_FALSE(r.blankPassedLimit) << "blanks never carry the pen past the limit";
  for (const PlacedWord& w : r.words) {
    EXPECT_LE(w.x + Cell * static_cast<int>(w.text.size()), 627) << w.text;
  }
}

struct FlowCase {
  const char* name;
  std::string text;
  std::vector<std::string> rows;
  int cell = Cell;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

class InstructionsFlowCases : public testing::TestWithParam<FlowCase> {};

TEST_P(InstructionsFlowCases, RowsComeOutAsLaidDown) {
  const FlowCase& c = GetParam();
  const FlowResult r = Flow(c.text, c.cell);
  EXPECT_FALSE(r.offGrid);
  EXPECT_EQ(r.rows, c.rows);
  EXPECT_FALSE(r.blankPassedLimit);
}

// 51 characters fill a row exactly (12 + 51 * 12 = 624 <= 627).
INSTANTIATE_TEST_SUITE_P(
    Cases, InstructionsFlowCases,
    testing::Values(
        FlowCase{"LineEndInsideParagraphIsOneBlank", "one\r\ntwo\r\n\x1a", {"one two"}},
        FlowCase{"EmptyLineGivesExactlyOneEmptyRow", "one\r\n\r\ntwo\r\n\x1a", {"one", "", "two"}},
        FlowCase{"BlanksAfterLineEndKeepTheBreakAndIndent",
                 "one\r\n  two\r\nthree\r\n\x1a",
                 {"one", "  two three"}},
        FlowCase{"TwoBlanksBetweenWordsStayTwo", "a.  b\r\n\x1a", {"a.  b"}},
        FlowCase{"TabIsOneBlankWide", "a\tb\r\n\x1a", {"a b"}},
        FlowCase{
            "WordThatFitsExactlyStaysOnTheRow", Repeat('x', 49) + " z\r\n\x1a", {Repeat('x', 49) + " z"}},
        FlowCase{"WordOnePixelTooWideWraps", Repeat('x', 49) + " zz\r\n\x1a", {Repeat('x', 49), "zz"}},
        // The blank after a full row is dropped: the next row starts at the
        // margin, not one blank in.
        FlowCase{"BlankAtTheEndOfAFullRowIsDropped", Repeat('x', 51) + " y\r\n\x1a", {Repeat('x', 51), "y"}},
        FlowCase{"SecondBlankThatWouldPassTheLimitIsDropped",
                 Repeat('x', 50) + "  yy\r\n\x1a",
                 {Repeat('x', 50), "yy"}},
        FlowCase{"LineEndAtAFullRowWrapsCleanly", Repeat('x', 51) + "\r\ny\r\n\x1a", {Repeat('x', 51), "y"}},
        // A word wider than a row is drawn anyway on a row of its own, cut to
        // 255 characters; the text after it goes on normally.
        FlowCase{"OverlongWordIsCutTo255AndDrawnPastTheLimit",
                 "a " + Repeat('w', 300) + " b\r\n\x1a",
                 {"a", Repeat('w', 255), "b"}},
        FlowCase{"WordThatEndsExactlyAtTheLimitStaysOnTheRow",
                 Repeat('x', 67) + " z\r\n\x1a",
                 {Repeat('x', 67) + " z"},
                 NarrowCell},
        // The fit is tested even at the start of a row: a word wider than
        // the row leaves that row empty.
        FlowCase{"WordOneCharacterWiderThanTheRowMovesDown",
                 Repeat('x', 70) + "\r\n\x1a",
                 {"", Repeat('x', 70)},
                 NarrowCell},
        FlowCase{"TextWithoutEndMarkStillEnds", "one two", {"one two"}},
        FlowCase{"LastLineEndBeforeTheEndMarkIsAHardBreak", "end.\r\n\x1a", {"end."}}),
    [](const testing::TestParamInfo<FlowCase>& p) { return p.param.name; });

// A blank that brings the pen exactly to the limit is taken; the next one,
// which would pass it, is dropped.
TEST(InstructionsFlow, BlankReachingTheLimitExactlyIsTaken) {
  const FlowResult r = Flow(Repeat('x', 68) + "   y\r\n\x1a", NarrowCell);
  ASSERT_EQ(r.rightLimit, 630);
  ASSERT_EQ(r.words.size(), 2u);
  EXPECT_EQ(r.words[0].penAfterDelimiters, 630);
  EXPECT_EQ(r.words[1].x, 9);
  EXPECT_EQ(r.words[1].y, 2 * 9);
}

TEST(InstructionsFlow, OverlongWordIsPassedWholeByTextPos) {
  const std::string text = "a " + Repeat('w', 300) + " b\r\n\x1a";
  const FlowResult r = Flow(text);
  ASSERT_EQ(r.words.size(), 3u);
  EXPECT_EQ(r.words[1].x, 12) << "the long word starts a row of its own";
  EXPECT_EQ(r.words[1].y, 24);
  EXPECT_EQ(r.words[2].text, "b");
  // TextPos went past the end mark: nothing of the long word was taken for
  // another word.
  EXPECT_EQ(r.finalTextPos, text.size() + 1);
}

}  // namespace
