// The frame fitted into windows of any size: where it shows, the bars, the
// nearest-pixel scaling, the pointer mapping that agrees with it, and drawing
// only a changed part.
#include "platform/frame_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lies outside 0..15, the only values the Identity palette can write, so a pixel still holding it
// was not drawn.
constexpr std::uint32_t Untouched = 0xDEADBEEF;

// Where pixel (x, y) sits in a buffer of rows `width` pixels long.
std::size_t Offset(int x, int y, int width) {
  // Both factors are widened before the multiplication, so the product is not limited to int.
  // Offset(0, height, width) gives the pixel count of a whole buffer, which Target relies on for
  // its size: 480 rows of 640 make 307200.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// Stands in for a window's memory. It starts with each pixel Untouched, so a test can ask both
// what Draw wrote and where it wrote nothing.
struct Target {
  int w, h;
  std::vector<std::uint32_t> pixels;
  Target(int width, int height) : w(width), h(height), pixels(Offset(0, height, width), Untouched) {}
  std::uint32_t At(int x, int y) const { return pixels[Offset(x, y, w)]; }
  // Draw takes a byte pointer and a row length in bytes, hence the w * 4 that goes with this
  // pointer in the calls.
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
};

// Palette index i shows as colour i, so that a target pixel tells the index.
const std::uint32_t Identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The index function must return 0..15, since each palette passed to Draw here has sixteen
// entries. It is a plain function pointer, so the lambdas given to it cannot capture anything.
std::unique_ptr<Frame> PatternFrame(int (*index)(int x, int y)) {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) frame->Pixels[y][x] = static_cast<std::uint8_t>(index(x, y));
  }
  return frame;
}

struct FitCase {
  int w, h;
  PixelRect picture;
};

TEST(FrameFit, KeepsTheShapeAndCentresTheFrame) {
  // The smaller of the two ratios sets the scale and the leftover is split evenly. For 1000x600,
  // 1000/640 is 1.5625 and 600/480 is 1.25, so the picture is 800x600 with (1000 - 800) / 2 = 100
  // on the left. In 1001x601 the scale is about 1.252, the width 801.3 becomes 801, and the left
  // bar is still 100.
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},   {1000, 600, {100, 0, 800, 600}},
      {3840, 2160, {480, 0, 2880, 2160}}, {1280, 1024, {0, 32, 1280, 960}}, {640, 600, {0, 60, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}}, {160, 120, {0, 0, 160, 120}},     {1001, 601, {100, 0, 801, 601}},
  };
  for (const FitCase& c : cases) {
    const FrameFit fit = FitFrame(c.w, c.h);
    EXPECT_EQ(fit.Picture.X, c.picture.X) << c.w << "x" << c.h;
    EXPECT_EQ(fit.Picture.Y, c.picture.Y) << c.w << "x" << c.h;
    EXPECT_EQ(fit.Picture.W, c.picture.W) << c.w << "x" << c.h;
    EXPECT_EQ(fit.Picture.H, c.picture.H) << c.w << "x" << c.h;
  }
}

TEST(FrameFit, PointerPositionsMapToFramePixelsAlsoAtFractionalScales) {
  // 1000x600: scale 1.25, bars of 100 window pixels left and right.
  const FrameFit fit = FitFrame(1000, 600);
  struct Case {
    int windowX, windowY, x, y;
  };
  // The bar is subtracted, then the scale divided out and rounded down: 101 gives 1 / 1.25 = 0.8,
  // so 0, and 102 gives 1.6, so 1. Positions over the bars are not held at the edge: 50 gives -40
  // and 990 gives 712, both outside 0..639.
  const Case cases[] = {{100, 0, 0, 0},       {101, 1, 0, 0},      {102, 2, 1, 1},      {500, 300, 320, 240},
                        {899, 599, 639, 479}, {50, 300, -40, 240}, {990, 300, 712, 240}};
  for (const Case& c : cases) {
    EXPECT_EQ(fit.FrameX(c.windowX), c.x) << c.windowX;
    EXPECT_EQ(fit.FrameY(c.windowY), c.y) << c.windowY;
  }
}

class FrameScalerSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

// Two patterns separate the axes: one frame's colour depends only on x, the other's only on y, so
// a mistake in columns cannot hide behind the rows.
TEST_P(FrameScalerSizes, EveryWindowPixelShowsTheNearestFramePixel) {
  const auto [w, h] = GetParam();
  FrameScaler scaler;
  scaler.Resize(w, h);
  const FrameFit& fit = scaler.Fit();
  const PixelRect& p = fit.Picture;
  const auto columns = PatternFrame([](int x, int) { return x % 16; });
  const auto rows = PatternFrame([](int, int y) { return y % 16; });
  Target byColumn(w, h), byRow(w, h);
  // After the row length and the pixel size in bytes come the left, top, right and bottom of the
  // frame part to draw, with right and bottom exclusive.
  scaler.Draw(*columns, Identity, byColumn.Bytes(), w * 4, 4, 0, 0, ScreenWidth, ScreenHeight);
  scaler.Draw(*rows, Identity, byRow.Bytes(), w * 4, 4, 0, 0, ScreenWidth, ScreenHeight);
  // Where the picture is a whole number of window pixels per frame pixel or
  // an exact fraction (1.25, 4.5), the pointer reports the pixel it is over.
  const bool exact = static_cast<float>(p.W) == ScreenWidth * fit.Scale &&
                     static_cast<float>(p.H) == ScreenHeight * fit.Scale;
  // How many window columns each frame column got, and how many window rows each frame row got.
  std::vector<int> widths(ScreenWidth, 0), heights(ScreenHeight, 0);
  int wrong = 0, pointer = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= p.X && x < p.X + p.W && y >= p.Y && y < p.Y + p.H;
      if (!inside) {
        // The bars are not drawn into: they are cleared once per size.
        wrong += byColumn.At(x, y) != Untouched;
        continue;
      }
      // The frame stretched exactly across the picture.
      const int column = (x - p.X) * ScreenWidth / p.W;
      // Whole-number division gives the expected frame pixel without depending on the scaler's own
      // floating-point scale. At 1000x600, window row 1 gives 480 / 600 = 0 and row 2 gives 960 /
      // 600 = 1.
      const int row = (y - p.Y) * ScreenHeight / p.H;
      wrong += byColumn.At(x, y) != static_cast<std::uint32_t>(column % 16);
      wrong += byRow.At(x, y) != static_cast<std::uint32_t>(row % 16);
      // Skipped at 1001x601, where the picture is 801 wide but 640 times the scale is about 801.3,
      // so the pointer and the drawing may differ by a pixel.
      if (exact) pointer += fit.FrameX(x) != column || fit.FrameY(y) != row;
      // Counted along the picture's first row only, and below along its first column only, so that
      // each window column and row counts once.
      if (y == p.Y) ++widths[static_cast<std::size_t>(column)];
      if (x == p.X) ++heights[static_cast<std::size_t>(row)];
    }
  }
  EXPECT_EQ(wrong, 0) << w << "x" << h;
  EXPECT_EQ(pointer, 0) << w << "x" << h;
  // From the frame's own size up, every frame pixel shows, none more than one
  // window pixel wider or taller than another: crisp, nothing lost.
  if (fit.Scale >= 1) {
    // At scale 1.25, 800 window columns are shared by 640 frame columns, so each gets one or two.
    // A window of 160x120 skips this check, because there three of four frame columns have no
    // window pixel at all.
    for (const std::vector<int>* sizes : {&widths, &heights}) {
      const auto [least, most] = std::minmax_element(sizes->begin(), sizes->end());
      EXPECT_GE(*least, 1) << w << "x" << h;
      EXPECT_LE(*most - *least, 1) << w << "x" << h;
    }
  }
}

TEST_P(FrameScalerSizes, BarsAndPictureTileTheWindow) {
  const auto [w, h] = GetParam();
  FrameScaler scaler;
  scaler.Resize(w, h);
  std::vector<int> covered(Offset(0, h, w), 0);
  // Counts how often each window pixel is covered, so a gap shows as 0 and an overlap as 2 or
  // more; both fail the single comparison with 1 below.
  auto add = [&](const PixelRect& r) {
    for (int y = r.Y; y < r.Y + r.H; ++y) {
      for (int x = r.X; x < r.X + r.W; ++x) ++covered[Offset(x, y, w)];
    }
  };
  add(scaler.Fit().Picture);
  for (const PixelRect& bar : scaler.Bars()) add(bar);
  int wrong = 0;
  for (int n : covered) wrong += n != 1;
  EXPECT_EQ(wrong, 0) << w << "x" << h;
}

TEST_P(FrameScalerSizes, DrawingTheChangedPartGivesTheWholeNewPicture) {
  const auto [w, h] = GetParam();
  FrameScaler scaler;
  scaler.Resize(w, h);
  // A pattern that varies in both directions, so that a partial draw shifted along either axis
  // leaves visible differences.
  auto before = PatternFrame([](int x, int y) { return (x / 7 + y / 5) % 16; });
  auto after = std::make_unique<Frame>(*before);
  for (int y = 93; y < 155; ++y) {
    for (int x = 186; x < 248; ++x) after->Pixels[y][x] = 15;
  }
  after->Pixels[300][400] = 4;
  // The smallest rectangle around the square at 186..247 x 93..154 and the lone pixel at (400,
  // 300): 215 x 208. Most of it did not change, and redrawing that part must give the same pixels
  // as before.
  const PixelRect changed{186, 93, 400 - 186 + 1, 300 - 93 + 1};  // as the library reports it

  Target stepwise(w, h), whole(w, h);
  scaler.Draw(*before, Identity, stepwise.Bytes(), w * 4, 4, 0, 0, ScreenWidth, ScreenHeight);
  // Starts untouched, unlike stepwise, so it shows exactly which window pixels the partial draw
  // writes.
  Target onlyChange(w, h);
  scaler.Draw(*after, Identity, onlyChange.Bytes(), w * 4, 4, changed.X, changed.Y, changed.X + changed.W,
              changed.Y + changed.H);
  scaler.Draw(*after, Identity, stepwise.Bytes(), w * 4, 4, changed.X, changed.Y, changed.X + changed.W,
              changed.Y + changed.H);
  scaler.Draw(*after, Identity, whole.Bytes(), w * 4, 4, 0, 0, ScreenWidth, ScreenHeight);
  EXPECT_EQ(stepwise.pixels, whole.pixels);
  // Drawn exactly within the rectangle the display is told about.
  const PixelRect cover = scaler.Cover(changed.X, changed.Y, changed.X + changed.W, changed.Y + changed.H);
  int outside = 0, missed = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = x >= cover.X && x < cover.X + cover.W && y >= cover.Y && y < cover.Y + cover.H;
      if (in) {
        // Inside the cover the partial draw must match the full one; a pixel it skipped would
        // still be Untouched and be counted here.
        missed += onlyChange.At(x, y) != whole.At(x, y);
      } else {
        outside += onlyChange.At(x, y) != Untouched;
      }
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(missed, 0);
}

// The sizes give whole scales 1 and 2, exact fractions 1.25 and 4.5, one scale that comes out
// uneven, and a reduction to a quarter, with bars at the sides, above and below, or none.
INSTANTIATE_TEST_SUITE_P(Windows, FrameScalerSizes,
                         ::testing::Values(std::pair{640, 480}, std::pair{1280, 960}, std::pair{1000, 600},
                                           std::pair{1280, 1024}, std::pair{3840, 2160}, std::pair{1001, 601},
                                           std::pair{160, 120}),
                         [](const auto& p) {
                           // Joined by a letter because test names may hold only letters, digits
                           // and underscores.
                           return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

TEST(FrameScaler, NarrowerPixelsAreWrittenAtTheirOwnWidth) {
  const auto frame = PatternFrame([](int x, int y) { return (x + y) % 16; });
  // Each colour fits in 16 bits, so the two-byte target can hold it whole and be compared directly
  // with the four-byte one.
  const std::uint32_t colours[16] = {0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                     0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};
  FrameScaler scaler;
  scaler.Resize(1000, 600);
  std::vector<std::uint16_t> two(1000 * 600, 0xBEEF);
  // A three-byte pixel left alone reads 0xEEEEEE. Colour 14 is 0xEEEE with a zero third byte, so
  // the two stay distinct.
  std::vector<std::uint8_t> three(1000 * 600 * 3, 0xEE);
  Target four(1000, 600);
  scaler.Draw(*frame, colours, reinterpret_cast<std::uint8_t*>(two.data()), 2000, 2, 0, 0, ScreenWidth,
              ScreenHeight);
  scaler.Draw(*frame, colours, three.data(), 3000, 3, 0, 0, ScreenWidth, ScreenHeight);
  scaler.Draw(*frame, colours, four.Bytes(), 4000, 4, 0, 0, ScreenWidth, ScreenHeight);
  int wrong = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const std::size_t i = Offset(x, y, 1000);
      // Only x matters: at 1000x600 the picture fills the full height and the bars are the 100
      // columns at each side.
      const bool inside = x >= 100 && x < 900;
      const std::uint32_t want = inside ? four.At(x, y) : 0xBEEF;
      wrong += two[i] != want;
      const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(three[3 * i + k]); };
      // The lowest byte of the colour comes first in memory.
      const std::uint32_t got3 = byte(0) | (byte(1) << 8) | (byte(2) << 16);
      wrong += got3 != (inside ? four.At(x, y) : 0xEEEEEEu);
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
