// The instructions page as drawn with the real fonts, and its wait for a
// fresh key or click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/graph.h"
#include "platform/services.h"
#include "screens/instructions.h"
#include "screens/title.h"
#include "screens_harness.h"

namespace {

constexpr std::uint8_t White = 15;

// Runs the page (after the title screen when `afterTitle`), keeping the
// frame as it stood when the page first waited for input.
struct PageRun {
  HeadlessBackend backend;
  std::unique_ptr<Frame> page;
  std::uint64_t pageStartUs = 0;
  std::uint64_t endUs = 0;
  std::uint32_t keysLeft = 0;
  int exitCode = -1;
  int textHeightAfter = -1, triplexTwoHeight = -1, colourAfter = -1;

  PageRun(HeadlessBackend::Options options, bool afterTitle,
          const std::function<void(HeadlessBackend&)>& script,
          const std::function<void()>& before = nullptr)
      : backend(options) {
    backend.OnIdle = [this](HeadlessBackend&) {
      if (!page) page = CopyFrame();
    };
    script(backend);
    exitCode = RunScreens(backend, {}, [&] {
      if (afterTitle) TitleScreen();
      if (before) before();
      pageStartUs = CurrentBackend().NowUs();
      ShowInstructions();
      endUs = CurrentBackend().NowUs();
      while (KeyWaiting()) {
        ReadKeyCode();
        ++keysLeft;
      }
      textHeightAfter = textheight("A");
      colourAfter = getcolor();
      settextstyle(TRIPLEX_FONT, 0, 2);
      triplexTwoHeight = textheight("A");
    });
  }
};

HeadlessBackend::Options WithMouse(bool mouse) {
  HeadlessBackend::Options o;
  o.mouse = mouse;
  return o;
}

// The border takes the line width that was in force before the page: the
// title screen's 3 pixels, or 1 pixel when something else set that.
TEST(InstructionsPage, BorderUsesTheLineStyleLeftBehind) {
  struct Case {
    bool afterTitle;
    int thickness;
    int edgeWidth;
  };
  for (const Case c : {Case{true, 0, 2}, Case{false, 1, 1}}) {
    SCOPED_TRACE(c.afterTitle ? "after the title" : "after a 1-pixel line");
    PageRun run(WithMouse(true), c.afterTitle, [](HeadlessBackend& b) { b.KeysAt(5000, "x"); },
                [&] {
                  if (c.afterTitle) return;
                  setlinestyle(0, 0, c.thickness);
                  setbkcolor(1);
                  cleardevice();
                });
    ASSERT_TRUE(run.page);
    const Frame& f = *run.page;
    EXPECT_EQ(f.Background, 1);
    // The 3-pixel line centred on the screen's edge shows 2 pixels of it.
    for (int y : {100, 240, 300}) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(PixelAt(f, x, y) == White, x < c.edgeWidth) << "x " << x << ", y " << y;
        EXPECT_EQ(PixelAt(f, ScreenWidth - 1 - x, y) == White, x < c.edgeWidth)
            << "x " << ScreenWidth - 1 - x << ", y " << y;
      }
    }
    for (int x : {5, 320, 600}) {
      EXPECT_EQ(PixelAt(f, x, 0), White);
      EXPECT_EQ(PixelAt(f, x, c.edgeWidth - 1), White);
      EXPECT_NE(PixelAt(f, x, c.edgeWidth), White);
    }
  }
}

// White text on blue, rows inside the margins, and the closing line centred
// at the foot of the page, clear of the text.
TEST(InstructionsPage, TextAndClosingLineLieWhereTheyShould) {
  PageRun run(WithMouse(true), true, [](HeadlessBackend& b) { b.KeysAt(5000, "x"); });
  ASSERT_TRUE(run.page);
  const Frame& f = *run.page;

  std::vector<int> inkPerRow(ScreenHeight, 0);
  int left = ScreenWidth, right = -1;
  for (int y = 3; y < ScreenHeight - 3; ++y) {
    for (int x = 3; x < ScreenWidth - 3; ++x) {
      const std::uint8_t c = PixelAt(f, x, y);
      ASSERT_TRUE(c == 0 || c == White) << x << "," << y;
      if (c == White) {
        ++inkPerRow[y];
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  // Bands of ink rows separated by blank rows; the last band is the closing line.
  struct Band {
    int top, bottom;
  };
  std::vector<Band> bands;
  for (int y = 0; y < ScreenHeight; ++y) {
    if (inkPerRow[y] == 0) continue;
    if (bands.empty() || bands.back().bottom < y - 1) bands.push_back({y, y});
    bands.back().bottom = y;
  }
  ASSERT_GE(bands.size(), 10u);
  const Band footer = bands.back();
  const Band lastText = bands[bands.size() - 2];
  EXPECT_GT(footer.top - lastText.bottom, 10) << "the text stays clear of the closing line";
  EXPECT_LE(footer.bottom, ScreenHeight - 1 - run.triplexTwoHeight + 2);
  EXPECT_GT(footer.bottom, ScreenHeight - 1 - 2 * run.triplexTwoHeight);

  int footLeft = ScreenWidth, footRight = -1;
  for (int y = footer.top; y <= footer.bottom; ++y)
    for (int x = 3; x < ScreenWidth - 3; ++x)
      if (PixelAt(f, x, y) == White) {
        footLeft = std::min(footLeft, x);
        footRight = std::max(footRight, x);
      }
  EXPECT_NEAR((footLeft + footRight) / 2.0, 319.5, 3) << "centred";
  EXPECT_GT(footRight - footLeft, 200);

  // The text starts a character in from the left edge and ends before the
  // right limit.
  EXPECT_GE(left, 8);
  EXPECT_LE(right, ScreenWidth - 8);
  EXPECT_EQ(bands.front().top >= 8 && bands.front().top <= 24, true) << bands.front().top;
}

TEST(InstructionsPage, LeavesTriplexSizeTwoInWhite) {
  PageRun run(WithMouse(false), true, [](HeadlessBackend& b) { b.KeysAt(5000, "x"); });
  EXPECT_EQ(run.textHeightAfter, run.triplexTwoHeight);
  EXPECT_EQ(run.colourAfter, 15);
}

struct WaitCase {
  const char* name;
  bool mouse;
  std::function<void(HeadlessBackend&)> script;
  std::uint64_t endsNotBeforeMs;  // on the virtual clock, from the run's start
  std::uint64_t endsBeforeMs;
};

class InstructionsWait : public testing::TestWithParam<WaitCase> {};

// The title screen holds for 3000 ms; the page is drawn right after.
TEST_P(InstructionsWait, EndsOnlyOnFreshInput) {
  const WaitCase& c = GetParam();
  PageRun run(WithMouse(c.mouse), true, c.script);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_GE(run.endUs, c.endsNotBeforeMs * UsPerMs);
  EXPECT_LT(run.endUs, c.endsBeforeMs * UsPerMs);
  EXPECT_EQ(run.keysLeft, 0u) << "every code of the ending key was read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstructionsWait,
    testing::Values(
        WaitCase{"PlainKeyEndsIt", true, [](HeadlessBackend& b) { b.KeysAt(4000, "q"); }, 4000,
                 4100},
        WaitCase{"KeysTypedDuringTheTitleAreDiscarded", true,
                 [](HeadlessBackend& b) {
                   b.KeysAt(500, "\r");
                   b.KeysAt(1000, "abc");
                   b.KeysAt(6000, " ");
                 },
                 6000, 6100},
        WaitCase{"ExtendedKeyEndsItWithBothCodesRead", true,
                 [](HeadlessBackend& b) {
                   b.Push({.kind = HeadlessBackend::Step::KeyCodes,
                           .codes = std::string("\0\x48", 2),
                           .atUs = 4000 * UsPerMs});
                 },
                 4000, 4100},
        WaitCase{"ClickEndsItWhileTheButtonIsDown", true,
                 [](HeadlessBackend& b) { b.MouseAt(4000, 1, 100, 100); }, 4000, 4100},
        WaitCase{"RightButtonEndsIt", true, [](HeadlessBackend& b) { b.MouseAt(4000, 2, 10, 10); },
                 4000, 4100},
        WaitCase{"MiddleButtonEndsIt", true,
                 [](HeadlessBackend& b) { b.MouseAt(4000, 4, 10, 10); }, 4000, 4100},
        WaitCase{"ButtonHeldFromTheTitleMustBeReleasedAndPressedAgain", true,
                 [](HeadlessBackend& b) {
                   b.MouseAt(1000, 1, 300, 200);
                   b.MouseAt(5000, 0, 300, 200);
                   b.MouseAt(7000, 1, 300, 200);
                 },
                 7000, 7100},
        WaitCase{"WithoutAMouseClicksDoNotCount", false,
                 [](HeadlessBackend& b) {
                   b.MouseAt(4000, 1, 100, 100);
                   b.MouseAt(4100, 0, 100, 100);
                   b.KeysAt(8000, "\x1b");
                 },
                 8000, 8100}),
    [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// With nothing fresh to read, the page keeps waiting (the script runs dry).
TEST(InstructionsWait, KeysTypedAheadAloneNeverEndIt) {
  HeadlessBackend::Options options;
  options.maxIdlePolls = 2000;
  bool threw = false;
  try {
    PageRun run(options, true, [](HeadlessBackend& b) { b.KeysAt(1000, "yes\r"); });
  } catch (const HeadlessBackend::ScriptExhausted&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
}

}  // namespace
