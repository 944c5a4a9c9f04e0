// Frames written as PNG, read back with an independent decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/graph_fixture.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"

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

class PngTest : public GraphicsTest {
 protected:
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
  bar(10, 20, 19, 29);
  setcolor(12);
  line(0, 479, 639, 479);
  const std::string path = TempPng();
  ASSERT_TRUE(WriteFramePng(CurrentFrame(), path));
  int w = 0, h = 0, channels = 0;
  unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
  std::filesystem::remove(path);
  ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(channels, 3);
  const auto at = [&](int x, int y) {
    const unsigned char* p = rgb + 3 * (y * 640 + x);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(at(0, 0), 0x0000AA) << "index 0 as the background colour";
  EXPECT_EQ(at(10, 20), 0xFFFF55);
  EXPECT_EQ(at(19, 29), 0xFFFF55);
  EXPECT_EQ(at(20, 29), 0x0000AA);
  EXPECT_EQ(at(639, 479), 0xFF5555);
  stbi_image_free(rgb);
}

TEST_F(PngTest, WritesACornerWithOneColourSeeThrough) {
  setbkcolor(1);
  setfillstyle(1, 13);
  bar(0, 0, 15, 15);
  setfillstyle(1, 4);
  bar(2, 3, 4, 5);
  const std::string path = TempPng();
  ASSERT_TRUE(WriteFrameCornerPng(CurrentFrame(), path, 16, 12, 13));
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
  std::filesystem::remove(path);
  ASSERT_NE(rgba, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(channels, 4);
  const auto at = [&](int x, int y) {
    const unsigned char* p = rgba + 4 * (y * 16 + x);
    return (static_cast<unsigned>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(at(0, 0) >> 24, 0u) << "the chosen index is see-through";
  EXPECT_EQ(at(2, 3), 0xFFAA0000u);
  EXPECT_EQ(at(4, 5), 0xFFAA0000u);
  EXPECT_EQ(at(5, 5) >> 24, 0u);
  stbi_image_free(rgba);
}

TEST_F(PngTest, ReportsAFileThatCannotBeWritten) {
  EXPECT_FALSE(WriteFramePng(CurrentFrame(), "/nonexistent-folder/kelmory/frame.png"));
}

}  // namespace
