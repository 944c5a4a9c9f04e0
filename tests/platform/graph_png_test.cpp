// Frames written as PNG, read back with an independent decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "support/graph_fixture.h"

// A private copy of the decoder, so it cannot clash with another test's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// A PNG read back: its size, the channels in the file, and each pixel as
// 0xRRGGBB, with the alpha byte on top when four channels were asked for.
struct ReadBack {
  // All zero until a load succeeds. `channels` is what the file itself holds, while `asked` is how
  // many bytes each decoded pixel takes in memory.
  int w = 0, h = 0, channels = 0, asked = 0;
  // The buffer comes from the decoder's allocator, so it is released with stbi_image_free and not
  // with delete.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, &stbi_image_free};
  unsigned At(int x, int y) const {
    // Rows are packed without padding: with 3 channels and a width of 640, pixel (0, 1) starts at
    // byte 1920. Nothing is checked here, so callers make sure that `pixels` is set and the point
    // lies inside the image.
    const unsigned char* p = pixels.get() + asked * (y * w + x);
    // The byte is widened to unsigned before the shift, because 255 << 24 does not fit in an int.
    const unsigned alpha = asked == 4 ? static_cast<unsigned>(p[3]) << 24 : 0u;
    return alpha | (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
  }
};

// Reads the file with `asked` channels a pixel and removes it.
ReadBack ReadPng(const std::string& path, int asked) {
  ReadBack image;
  image.asked = asked;
  // The pixels are converted to `asked` channels, but image.channels still gets the file's own
  // count, so a test can tell RGB from RGBA output. A failed load leaves the pointer null.
  image.pixels.reset(stbi_load(path.c_str(), &image.w, &image.h, &image.channels, asked));
  // The decoder has the whole image in memory by now. Removing the file here also cleans up when
  // decoding failed.
  std::filesystem::remove(path);
  return image;
}

class PngTest : public GraphicsTest {
 protected:
  // The test name and the process id keep tests that run in parallel processes from writing to the
  // same file.
  std::string TempPng() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return (std::filesystem::temp_directory_path() /
            ("kelmory-" + std::string(info->name()) + "-" + std::to_string(getpid()) + ".png"))
        .string();
  }
};

TEST_F(PngTest, WritesTheFrameAsShownWithTheBackgroundColour) {
  setbkcolor(1);
  setfillstyle(1, 14);
  // Both corners belong to the bar, so it covers x 10 to 19: pixel (19, 29) is filled and (20, 29)
  // is background.
  bar(10, 20, 19, 29);
  setcolor(12);
  line(0, 479, 639, 479);
  const std::string path = TempPng();
  ASSERT_TRUE(WriteFramePng(CurrentFrame(), path));
  const ReadBack rgb = ReadPng(path, 3);
  ASSERT_NE(rgb.pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(rgb.w, 640);
  EXPECT_EQ(rgb.h, 480);
  EXPECT_EQ(rgb.channels, 3);
  // The cast lets the results be compared with plain int literals without a signedness warning.
  const auto at = [&](int x, int y) { return static_cast<int>(rgb.At(x, y)); };
  EXPECT_EQ(at(0, 0), 0x0000AA) << "index 0 as the background colour";
  EXPECT_EQ(at(10, 20), 0xFFFF55);
  EXPECT_EQ(at(19, 29), 0xFFFF55);
  EXPECT_EQ(at(20, 29), 0x0000AA);
  EXPECT_EQ(at(639, 479), 0xFF5555);
}

TEST_F(PngTest, WritesACornerWithOneColourSeeThrough) {
  setbkcolor(1);
  setfillstyle(1, 13);
  // Index 13 fills the whole 16 by 12 corner that is written, and the smaller bar then replaces x
  // 2 to 4, y 3 to 5 with index 4.
  bar(0, 0, 15, 15);
  setfillstyle(1, 4);
  bar(2, 3, 4, 5);
  const std::string path = TempPng();
  ASSERT_TRUE(WriteFrameCornerPng(CurrentFrame(), path, 16, 12, 13));
  const ReadBack rgba = ReadPng(path, 4);
  ASSERT_NE(rgba.pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(rgba.w, 16);
  EXPECT_EQ(rgba.h, 12);
  EXPECT_EQ(rgba.channels, 4);
  const auto at = [&](int x, int y) { return rgba.At(x, y); };
  // Only the alpha byte is compared, so the colour stored under a see-through pixel is left open.
  EXPECT_EQ(at(0, 0) >> 24, 0u) << "the chosen index is see-through";
  EXPECT_EQ(at(2, 3), 0xFFAA0000u);
  EXPECT_EQ(at(4, 5), 0xFFAA0000u);
  EXPECT_EQ(at(5, 5) >> 24, 0u);
}

TEST_F(PngTest, WritesACornerScaledUpWithNothingSeeThrough) {
  setbkcolor(1);
  setfillstyle(1, 4);
  bar(1, 0, 1, 0);
  setfillstyle(1, 14);
  bar(2, 1, 2, 1);
  const std::string path = TempPng();
  // An index of -1 matches no pixel, so everything is opaque. The last argument is the scale: 3 by
  // 2 frame pixels become 9 by 6.
  ASSERT_TRUE(WriteFrameCornerPng(CurrentFrame(), path, 3, 2, -1, 3));
  const ReadBack rgba = ReadPng(path, 4);
  ASSERT_NE(rgba.pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(rgba.w, 9);
  EXPECT_EQ(rgba.h, 6);
  const auto at = [&](int x, int y) { return rgba.At(x, y); };
  // Each frame pixel is a 3x3 block: its edges fall on multiples of 3.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      // Integer division maps an output pixel back to its frame pixel: (7, 4) gives column 2, row
      // 1, the yellow one. Index 0 has to come out as opaque background blue.
      const unsigned want = x / 3 == 1 && y / 3 == 0   ? 0xFFAA0000u
                            : x / 3 == 2 && y / 3 == 1 ? 0xFFFFFF55u
                                                       : 0xFF0000AAu;
      EXPECT_EQ(at(x, y), want) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(PngTest, ReportsAFileThatCannotBeWritten) {
  EXPECT_FALSE(WriteFramePng(CurrentFrame(), "/nonexistent-folder/kelmory/frame.png"));
}

}  // namespace
