#include "screens/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/state.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "support/expected_tunes.h"
#include "support/frame.h"
#include "support/headless_run.h"

namespace {

constexpr std::uint8_t Blue = 1;  // the picture's ground, a filled bar
constexpr std::uint8_t Red = 4;
constexpr std::uint8_t White = 15;

// Runs the title screen alone and keeps the picture as it stood when the
// first wait began (the moment the tune or the hold starts).
struct TitleRun {
  HeadlessBackend backend;
  std::unique_ptr<Frame> picture;
  std::unique_ptr<Frame> after;
  std::uint64_t startUs = 0;
  std::uint64_t endUs = 0;
  int exitCode = -1;
  std::vector<std::uint8_t> keysLeft;  // key codes still unread afterwards

  explicit TitleRun(bool soundOn, const std::function<void(HeadlessBackend&)>& script = nullptr) {
    backend.OnWait = [this](HeadlessBackend&, std::uint32_t) {
      if (!picture) picture = CopyFrame();
    };
    if (script) script(backend);
    exitCode = RunScreens(backend, {.soundOn = soundOn}, [this] {
      startUs = CurrentBackend().NowUs();
      TitleScreen();
      endUs = CurrentBackend().NowUs();
      after = CopyFrame();
      while (KeyWaiting()) keysLeft.push_back(ReadKeyCode());
    });
  }
};

TEST(TitleTune, PlaysSixteenNotesWithExactPitchesLengthsAndPauses) {
  TitleRun run(/*soundOn=*/true);
  ASSERT_EQ(run.exitCode, 0);
  const auto& tones = run.backend.Tones();
  ASSERT_EQ(tones.size(), 2 * expected::TitleTune.size());

  std::uint64_t at = tones.front().atUs;
  EXPECT_EQ(at, run.startUs) << "the tune starts as soon as the picture stands";
  for (std::size_t i = 0; i < expected::TitleTune.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "note " << i + 1);
    const auto& on = tones[2 * i];
    const auto& off = tones[2 * i + 1];
    EXPECT_EQ(on.hz, expected::TitleTune[i].hz);
    EXPECT_EQ(on.atUs, at);
    EXPECT_EQ(off.hz, 0);
    EXPECT_EQ(off.atUs - on.atUs, expected::TitleTune[i].ms * UsPerMs);
    at = off.atUs + expected::TitleTune[i].pause * UsPerMs;
  }
  // The last pause ends the tune, which lasts 10,647 ms in all.
  EXPECT_EQ(at - tones.front().atUs, 10647 * UsPerMs);
  EXPECT_EQ(run.endUs - run.startUs, 10647 * UsPerMs);
}

TEST(TitleTune, SoundOffHoldsThreeSecondsInSilence) {
  TitleRun run(/*soundOn=*/false);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.backend.Tones().empty());
  ASSERT_EQ(run.backend.Waits().size(), 1u);
  EXPECT_EQ(run.backend.Waits()[0].ms, 3000u);
  EXPECT_EQ(run.endUs - run.startUs, 3000 * UsPerMs);
}

// Neither keys nor clicks cut the screen short, and the keys stay unread for
// the instructions page to discard.
TEST(TitleTune, InputDoesNotShortenEitherHold) {
  for (bool soundOn : {false, true}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    TitleRun run(soundOn, [](HeadlessBackend& b) {
      b.KeysAt(100, "\r");
      b.KeysAt(200, "\x1b");
      b.MouseAt(300, 1, 320, 240);
      b.MouseAt(400, 0, 320, 240);
    });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.endUs - run.startUs, (soundOn ? 10647 : 3000) * UsPerMs);
    EXPECT_EQ(run.backend.PendingSteps(), 0u) << "the input arrived during the hold";
    EXPECT_EQ(run.keysLeft, (std::vector<std::uint8_t>{13, 27}));
  }
}

class TitlePicture : public testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new TitleRun(/*soundOn=*/false); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const Frame& Picture() { return *run_->picture; }
  static TitleRun* run_;
};
TitleRun* TitlePicture::run_ = nullptr;

TEST_F(TitlePicture, EdgesAndCornersAreWhiteFromTheBorderDrawnLast) {
  ASSERT_TRUE(run_->picture);
  const Frame& f = Picture();
  for (int x = 0; x < ScreenWidth; ++x) {
    ASSERT_EQ(PixelAt(x, 0, f), White) << "top edge at x " << x;
    ASSERT_EQ(PixelAt(x, ScreenHeight - 1, f), White) << "bottom edge at x " << x;
  }
  for (int y = 0; y < ScreenHeight; ++y) {
    ASSERT_EQ(PixelAt(0, y, f), White) << "left edge at y " << y;
    ASSERT_EQ(PixelAt(ScreenWidth - 1, y, f), White) << "right edge at y " << y;
  }
  EXPECT_EQ(f.Background, 1) << "colour 0 shows as blue";
}

// Across each bar of the upright cross: blue, 5 pixels of white, 51 of red,
// 5 of white, blue.
TEST_F(TitlePicture, UprightCrossIsRedWithFivePixelWhiteEdges) {
  const Frame& f = Picture();
  const int y = 100;  // well away from the diagonal bands
  EXPECT_EQ(PixelAt(288, y, f), Blue);
  for (int x = 289; x <= 293; ++x) EXPECT_EQ(PixelAt(x, y, f), White) << x;
  for (int x = 294; x <= 344; ++x) EXPECT_EQ(PixelAt(x, y, f), Red) << x;
  for (int x = 345; x <= 349; ++x) EXPECT_EQ(PixelAt(x, y, f), White) << x;
  EXPECT_EQ(PixelAt(350, y, f), Blue);

  const int x = 60;
  EXPECT_EQ(PixelAt(x, 208, f), Blue);
  for (int yy = 209; yy <= 213; ++yy) EXPECT_EQ(PixelAt(x, yy, f), White) << yy;
  for (int yy = 214; yy <= 264; ++yy) EXPECT_EQ(PixelAt(x, yy, f), Red) << yy;
  for (int yy = 265; yy <= 269; ++yy) EXPECT_EQ(PixelAt(x, yy, f), White) << yy;
  EXPECT_EQ(PixelAt(x, 270, f), Blue);

  // The cross covers the diagonal bands where they meet.
  EXPECT_EQ(PixelAt(319, 180, f), Red);
  EXPECT_EQ(PixelAt(319, 300, f), Red);
  EXPECT_EQ(PixelAt(260, 239 + 20, f), Red);
}

std::set<std::pair<int, int>> PixelsOfLine(int x1, int y1, int x2, int y2) {
  std::set<std::pair<int, int>> pixels;
  HeadlessBackend backend;
  RunScreens(backend, {}, [&] {
    setbkcolor(0);
    cleardevice();
    setlinestyle(0, 0, 3);
    setcolor(15);
    line(x1, y1, x2, y2);
    const Frame& f = CurrentFrame();
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x)
        if (PixelAt(x, y, f) == 15) pixels.insert({x, y});
  });
  return pixels;
}

// Where a white line and the red line next to it overlap, red wins: the
// outer offsets are drawn first.
TEST_F(TitlePicture, RedOverdrawsWhiteWhereDiagonalLinesOverlap) {
  const Frame& f = Picture();
  const int maxX = ScreenWidth - 1, maxY = ScreenHeight - 1;
  struct Pair {
    const char* name;
    std::array<int, 4> white, red;
  };
  const Pair pairs[] = {
      {"first", {0, 16, maxX - 16, maxY}, {0, 15, maxX - 15, maxY}},
      {"second", {maxX, 16, 16, maxY}, {maxX, 15, 15, maxY}},
      {"third", {16, 0, maxX, maxY - 16}, {15, 0, maxX, maxY - 15}},
      {"fourth", {maxX - 16, 0, 0, maxY - 16}, {maxX - 15, 0, 0, maxY - 15}},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const auto white = PixelsOfLine(p.white[0], p.white[1], p.white[2], p.white[3]);
    const auto red = PixelsOfLine(p.red[0], p.red[1], p.red[2], p.red[3]);
    int overlapChecked = 0;
    int whiteOnlyWhite = 0;
    for (const auto& px : white) {
      const auto [x, y] = px;
      // Leave out the border and the upright cross, drawn over the bands.
      if (x < 2 || y < 2 || x > maxX - 2 || y > maxY - 2) continue;
      if (x >= 289 && x <= 349) continue;
      if (y >= 209 && y <= 269) continue;
      if (red.count(px) != 0) {
        ++overlapChecked;
        EXPECT_EQ(PixelAt(x, y, f), Red) << "overlap at " << x << "," << y;
      }
    }
    EXPECT_GT(overlapChecked, 100);
    // And the white edge of the band does show beyond the red.
    for (int x = 100; x < 200; ++x)
      for (int y = 2; y < maxY - 2; ++y)
        if (PixelAt(x, y, f) == White) ++whiteOnlyWhite;
    EXPECT_GT(whiteOnlyWhite, 100);
  }
}

// Inside the red horizontal bar everything is red except the white title,
// centred on the screen's middle.
TEST_F(TitlePicture, TitleIsWhiteOnTheRedHorizontalBar) {
  const Frame& f = Picture();
  int left = ScreenWidth, right = -1, top = ScreenHeight, bottom = -1;
  for (int y = 2; y < ScreenHeight - 2; ++y) {
    for (int x = 2; x < ScreenWidth - 2; ++x) {
      const bool inRedBar = y >= 214 && y <= 264;
      if (!inRedBar) continue;
      const int c = PixelAt(x, y, f);
      ASSERT_TRUE(c == Red || c == White) << x << "," << y << " is " << c;
      if (c == White) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, 0) << "no title drawn";
  EXPECT_NEAR((left + right) / 2.0, 319, 3);
  EXPECT_GT(right - left, 100) << "seven Triplex letters at size 4";
  EXPECT_LT(right - left, 200);
  EXPECT_GT(top, 214) << "the title stands within the bar";
  EXPECT_LT(bottom, 264);
  EXPECT_GE(bottom - top, 18) << "capitals about 21 pixels high";
}

TEST_F(TitlePicture, DiagonalBandsCrossTheBlueField) {
  const Frame& f = Picture();
  // A column through the top-left band: blue, white edge, red, white edge, blue.
  const int x = 100;
  std::vector<std::pair<int, int>> runs;
  for (int y = 20; y < 150; ++y) {
    const int c = PixelAt(x, y, f);
    if (runs.empty() || runs.back().first != c) runs.push_back({c, 0});
    ++runs.back().second;
  }
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].first, Blue);
  EXPECT_EQ(runs[1].first, White);
  EXPECT_EQ(runs[2].first, Red);
  EXPECT_EQ(runs[3].first, White);
  EXPECT_EQ(runs[4].first, Blue);
  EXPECT_NEAR(runs[2].second, 29, 3) << "offsets 0 to 15 on either side";
  EXPECT_NEAR(runs[1].second, 4, 2);
  EXPECT_NEAR(runs[3].second, 4, 2);
  EXPECT_EQ(PixelAt(50, 150, f), Blue);
}

// What the instructions page relies on: an all-blue screen, a solid 3-pixel
// line, white, Triplex size 4 centred both ways.
TEST_F(TitlePicture, LeavesBlueScreenAndThreePixelLinesForTheNextPage) {
  HeadlessBackend backend;
  std::unique_ptr<Frame> cleared, lineDrawn, afterSecondClear;
  int colour = -1, bk = -1, height = -1, textX = -1;
  RunScreens(backend, {}, [&] {
    TitleScreen();
    cleared = CopyFrame();
    colour = getcolor();
    bk = getbkcolor();
    height = textheight("A");
    rectangle(100, 100, 300, 200);
    lineDrawn = CopyFrame();
    cleardevice();
    afterSecondClear = CopyFrame();
    // Centred text: its left half lies left of the point.
    outtextxy(320, 400, "Kelmory");
    const Frame& f = CurrentFrame();
    for (int x = 0; x < ScreenWidth && textX < 0; ++x)
      for (int y = 380; y < 420; ++y)
        if (PixelAt(x, y, f) != 0) {
          textX = x;
          break;
        }
  });
  ASSERT_TRUE(cleared);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      ASSERT_EQ(PixelAt(x, y, *cleared), 0) << x << "," << y;
      ASSERT_EQ(PixelAt(x, y, *afterSecondClear), 0) << x << "," << y;
    }
  EXPECT_EQ(cleared->Background, 1);
  EXPECT_EQ(afterSecondClear->Background, 1) << "a later clear is blue again";
  EXPECT_EQ(colour, 15);
  EXPECT_EQ(bk, 1);
  EXPECT_EQ(height, 28) << "Triplex at size 4";
  // The rectangle's top edge is 3 pixels thick, centred on y 100.
  EXPECT_EQ(PixelAt(200, 98, *lineDrawn), 0);
  EXPECT_EQ(PixelAt(200, 99, *lineDrawn), 15);
  EXPECT_EQ(PixelAt(200, 100, *lineDrawn), 15);
  EXPECT_EQ(PixelAt(200, 101, *lineDrawn), 15);
  EXPECT_EQ(PixelAt(200, 102, *lineDrawn), 0);
  EXPECT_GT(textX, 320 - 100);
  EXPECT_LT(textX, 320 - 40);
}

}  // namespace
