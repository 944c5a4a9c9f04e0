// The instructions page as drawn with the real fonts, and its wait for a
// fresh key or click.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "screens/instructions.h"
#include "screens/title.h"
#include "support/frame.h"
#include "support/headless_run.h"

namespace {

constexpr std::uint8_t White = 15;

// One thing the user does, at a time on the virtual clock (ms from the start).
struct UserAction {
  std::uint64_t ms;
  std::string keyCodes;  // key-code bytes, or empty for a mouse state
  std::uint16_t buttons = 0;
};
UserAction Key(std::uint64_t ms, std::string codes) { return {ms, std::move(codes), 0}; }
UserAction Buttons(std::uint64_t ms, std::uint16_t buttons) { return {ms, "", buttons}; }

// The title screen holds for 3000 ms without sound.
constexpr std::uint64_t TitleMs = 3000;

// Runs the page (after the title screen when `afterTitle`), keeping the
// frame as it stood when the page first polled for input. What the user
// does during the title is delivered during its hold; what the user does
// later is handed over when the program, polling, reaches that time (each
// idle poll costs 1 ms), as a person at the keyboard would. With `timed`,
// every action is a timed step of the script instead, and the backend skips
// ahead to it whenever the program finds nothing to read.
struct PageRun {
  HeadlessBackend backend;
  std::unique_ptr<Frame> page;
  std::uint64_t endUs = 0;
  std::uint32_t keysLeft = 0;
  int exitCode = -1;
  int textHeightAfter = -1, triplexTwoHeight = -1, colourAfter = -1;
  std::vector<UserAction> later;

  PageRun(HeadlessBackend::Options options, bool afterTitle, std::vector<UserAction> actions,
          const std::function<void()>& before = nullptr, bool timed = false)
      : backend(options) {
    for (const UserAction& a : actions) {
      if (timed || (afterTitle && a.ms < TitleMs)) {
        Apply(a, a.ms);
      } else {
        later.push_back(a);
      }
    }
    if (!timed)
      backend.OnIdle = [this](HeadlessBackend& b) {
        if (!page) page = CopyFrame();
        while (!later.empty() && later.front().ms * UsPerMs <= b.NowUs()) {
          Apply(later.front(), 0);
          later.erase(later.begin());
        }
      };
    exitCode = RunScreens(backend, {}, [&] {
      if (afterTitle) TitleScreen();
      if (before) before();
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

  void Apply(const UserAction& a, std::uint64_t atMs) {
    if (a.keyCodes.empty()) {
      backend.MouseAt(atMs, a.buttons, 300, 200);
    } else {
      backend.KeysAt(atMs, a.keyCodes);
    }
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
    PageRun run(WithMouse(true), c.afterTitle, {Key(5000, "x")}, [&] {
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
        EXPECT_EQ(PixelAt(x, y, f) == White, x < c.edgeWidth) << "x " << x << ", y " << y;
        EXPECT_EQ(PixelAt(ScreenWidth - 1 - x, y, f) == White, x < c.edgeWidth)
            << "x " << ScreenWidth - 1 - x << ", y " << y;
      }
    }
    for (int x : {5, 320, 600}) {
      EXPECT_EQ(PixelAt(x, 0, f), White);
      EXPECT_EQ(PixelAt(x, c.edgeWidth - 1, f), White);
      EXPECT_NE(PixelAt(x, c.edgeWidth, f), White);
    }
  }
}

// White text on blue, rows inside the margins, and the closing line centred
// at the foot of the page, clear of the text.
TEST(InstructionsPage, TextAndClosingLineLieWhereTheyShould) {
  PageRun run(WithMouse(true), true, {Key(5000, "x")});
  ASSERT_TRUE(run.page);
  const Frame& f = *run.page;

  std::vector<int> inkPerRow(ScreenHeight, 0);
  int left = ScreenWidth, right = -1;
  for (int y = 3; y < ScreenHeight - 3; ++y) {
    for (int x = 3; x < ScreenWidth - 3; ++x) {
      const int c = PixelAt(x, y, f);
      ASSERT_TRUE(c == 0 || c == White) << x << "," << y;
      if (c == White) {
        ++inkPerRow[static_cast<std::size_t>(y)];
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
    if (inkPerRow[static_cast<std::size_t>(y)] == 0) continue;
    if (bands.empty() || bands.back().bottom < y - 1) bands.push_back({y, y});
    bands.back().bottom = y;
  }
  // The heading, four paragraphs, the last line and the closing line, set
  // apart by the empty rows.
  ASSERT_EQ(bands.size(), 7u);
  const Band footer = bands.back();
  const Band lastText = bands[bands.size() - 2];
  EXPECT_GT(footer.top - lastText.bottom, 10) << "the text stays clear of the closing line";

  // The closing line is Triplex size 2, centred on the middle of the page and
  // standing on the height of an "A" above the bottom edge.
  HeadlessBackend reference;
  std::unique_ptr<Frame> expected;
  RunScreens(reference, {}, [&] {
    setbkcolor(1);
    cleardevice();
    settextstyle(TRIPLEX_FONT, 0, 2);
    settextjustify(1, 0);
    setcolor(15);
    outtextxy(319, 479 - textheight("A"), "Press a key to continue.");
    expected = CopyFrame();
  });
  int footerInk = 0;
  for (int y = lastText.bottom + 1; y < ScreenHeight - 3; ++y) {
    for (int x = 3; x < ScreenWidth - 3; ++x) {
      ASSERT_EQ(PixelAt(x, y, f), PixelAt(x, y, *expected)) << x << "," << y;
      if (PixelAt(x, y, f) == White) ++footerInk;
    }
  }
  EXPECT_GT(footerInk, 200);

  // The text starts a character in from the left edge and ends before the
  // right limit.
  EXPECT_GE(left, 8);
  EXPECT_LE(right, ScreenWidth - 8);
  EXPECT_EQ(bands.front().top >= 8 && bands.front().top <= 24, true) << bands.front().top;
}

TEST(InstructionsPage, LeavesTriplexSizeTwoInWhite) {
  PageRun run(WithMouse(false), true, {Key(5000, "x")});
  EXPECT_EQ(run.textHeightAfter, run.triplexTwoHeight);
  EXPECT_EQ(run.colourAfter, 15);
}

struct WaitCase {
  const char* name;
  bool mouse;
  std::vector<UserAction> actions;
  std::uint64_t endsAtMs;  // the wait ends within a few polls of this
  bool timed = false;      // see PageRun
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class InstructionsWait : public testing::TestWithParam<WaitCase> {};

TEST_P(InstructionsWait, EndsOnlyOnFreshInput) {
  const WaitCase& c = GetParam();
  PageRun run(WithMouse(c.mouse), true, c.actions, nullptr, c.timed);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_GE(run.endUs, c.endsAtMs * UsPerMs);
  EXPECT_LT(run.endUs, (c.endsAtMs + 5) * UsPerMs);
  EXPECT_EQ(run.keysLeft, 0u) << "every code of the ending key was read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstructionsWait,
    testing::Values(
        WaitCase{"PlainKeyEndsIt", true, {Key(4000, "q")}, 4000},
        WaitCase{"KeysTypedDuringTheTitleAreDiscarded",
                 true,
                 {Key(500, "\r"), Key(1000, "abc"), Key(6000, " ")},
                 6000},
        WaitCase{"ExtendedKeyEndsItWithBothCodesRead", true, {Key(4000, std::string("\0\x48", 2))}, 4000},
        WaitCase{"ClickEndsItWhileTheButtonIsDown", true, {Buttons(4000, 1)}, 4000},
        WaitCase{"RightButtonEndsIt", true, {Buttons(4000, 2)}, 4000},
        WaitCase{"MiddleButtonEndsIt", true, {Buttons(4000, 4)}, 4000},
        WaitCase{"ButtonHeldFromTheTitleMustBeReleasedAndPressedAgain",
                 true,
                 {Buttons(1000, 1), Buttons(5000, 0), Buttons(7000, 1)},
                 7000},
        // Timed: the headless backend stops its clock while a key waits
        // unread and a test's idle hook is set, and this page polls only the
        // mouse until the button is released.
        WaitCase{"KeyTypedWhileTheButtonIsStillHeldEndsItAfterRelease",
                 true,
                 {Buttons(1000, 1), Key(4000, "k"), Buttons(6000, 0)},
                 6000,
                 true},
        WaitCase{"WithoutAMouseClicksDoNotCount",
                 false,
                 {Buttons(4000, 1), Buttons(4100, 0), Key(8000, "\x1b")},
                 8000}),
    [](const testing::TestParamInfo<WaitCase>& p) { return p.param.name; });

// With nothing fresh to read, the page keeps waiting (the script runs dry).
TEST(InstructionsWait, KeysTypedAheadAloneNeverEndIt) {
  HeadlessBackend::Options options;
  options.maxIdlePolls = 2000;
  bool threw = false;
  try {
    PageRun run(options, true, {Key(1000, "yes\r")});
  } catch (const HeadlessBackend::ScriptExhausted&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
}

}  // namespace
