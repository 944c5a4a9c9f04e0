#include "screens/closing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/graph.h"
#include "support/frame.h"
#include "support/headless_run.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);  // an unended last row
  return lines;
}

struct ClosingRun {
  HeadlessBackend backend;
  int exitCode = -1;
  bool displayOpenBefore = false;
  std::vector<std::string> rows;

  explicit ClosingRun(const std::function<void()>& before = nullptr) {
    exitCode = RunScreens(backend, {}, [&] {
      if (before) before();
      displayOpenBefore = backend.DisplayOpen();
      ClosingScreen();
    });
    rows = SplitLines(backend.ConsoleOutput());
  }
};

TEST(ClosingScreen, LeavesGraphicsAndClearsTheConsoleOnce) {
  ClosingRun run;
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.displayOpenBefore);
  EXPECT_FALSE(run.backend.DisplayOpen()) << "back in text mode";
  EXPECT_EQ(run.backend.ConsoleClears(), 1u);
  // Every row ends with its line end: the cursor is left at the start of row 23.
  ASSERT_FALSE(run.backend.ConsoleOutput().empty());
  EXPECT_EQ(run.backend.ConsoleOutput().back(), '\n');
}

TEST(ClosingScreen, WritesTheTwentyTwoRowsWithTheirBlankRows) {
  ClosingRun run;
  ASSERT_EQ(run.rows.size(), 22u);
  EXPECT_EQ(run.rows[1], "Thank you for playing Kelmory!");
  EXPECT_EQ(run.rows[15], "I welcome your input about this program.  Send mail to:");
  for (std::size_t row : {1u, 3u, 4u, 8u, 11u, 12u, 13u, 14u, 15u, 17u, 21u, 22u}) {
    EXPECT_EQ(run.rows[row - 1], "") << "row " << row << " is blank";
  }
}

// The project's own notices and address: filled in, flush left (the address
// indented by exactly 29 blanks), and within an 80-column screen.
TEST(ClosingScreen, NoticesAndAddressAreInPlaceAndFitTheScreen) {
  ClosingRun run;
  ASSERT_EQ(run.rows.size(), 22u);
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    EXPECT_LE(run.rows[i].size(), 80u) << "row " << i + 1;
  }
  for (std::size_t row : {5u, 6u, 7u, 9u, 10u}) {
    const std::string& text = run.rows[row - 1];
    ASSERT_FALSE(text.empty()) << "row " << row;
    EXPECT_NE(text.front(), ' ') << "row " << row << " starts at column 1";
    EXPECT_NE(text.back(), ' ') << "row " << row;
  }
  // The terms of passing it on run as one sentence from row 9 into row 10.
  EXPECT_NE(run.rows[8].back(), '.');
  EXPECT_EQ(run.rows[9].back(), '.');
  for (std::size_t row : {18u, 19u, 20u}) {
    const std::string& text = run.rows[row - 1];
    ASSERT_GT(text.size(), 29u) << "row " << row;
    EXPECT_EQ(text.substr(0, 29), std::string(29, ' ')) << "row " << row;
    EXPECT_NE(text[29], ' ') << "row " << row << " is indented by exactly 29 blanks";
  }
  // The city row carries a postal code.
  EXPECT_NE(run.rows[19].find_first_of("0123456789"), std::string::npos);
}

// Light grey on black throughout, except the thanks in white.
TEST(ClosingScreen, OnlyTheThanksIsWhite) {
  ClosingRun run;
  const auto& log = run.backend.ConsoleColourLog();
  const std::string& out = run.backend.ConsoleOutput();
  const std::size_t thanksStart = out.find("Thank you");
  const std::size_t thanksEnd = out.find('\n', thanksStart) + 1;
  ASSERT_NE(thanksStart, std::string::npos);

  // The colour in force at an offset of the output: the last change at or before it.
  auto colourAt = [&](std::size_t offset) {
    int fg = -1, bg = -1;
    for (const auto& e : log) {
      if (e.offset <= offset) {
        fg = e.fg;
        bg = e.bg;
      }
    }
    return std::pair<int, int>{fg, bg};
  };
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n' || out[i] == ' ') continue;
    const auto [fg, bg] = colourAt(i);
    const bool inThanks = i >= thanksStart && i < thanksEnd;
    ASSERT_EQ(fg, inThanks ? 15 : 7) << "at offset " << i;
    ASSERT_EQ(bg, 0) << "at offset " << i;
  }
  // The colour goes back to grey right after the thanks' line end.
  EXPECT_EQ(colourAt(thanksEnd).first, 7);
}

// The page does not depend on what was on the screen or in the drawing state.
TEST(ClosingScreen, PageIsTheSameWhateverCameBefore) {
  ClosingRun plain;
  ClosingRun afterDrawing([] {
    setbkcolor(3);
    setcolor(12);
    settextstyle(TRIPLEX_FONT, 0, 4);
    outtextxy(10, 10, "Do you want to play again (Y/N)?");
  });
  EXPECT_EQ(afterDrawing.backend.ConsoleOutput(), plain.backend.ConsoleOutput());
  EXPECT_EQ(afterDrawing.rows.size(), 22u);
}

}  // namespace
