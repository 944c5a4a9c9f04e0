#include <vector>

#include "platform/graphics/surface.h"

// The one definition of the PNG writer. Included as a system header, so the
// library's own code is not held to this project's warning set.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {
// The corner of the frame as 3 (RGB) or 4 (RGBA, `transparent` see-through)
// channels a pixel.
bool WriteCorner(const Frame& frame, const std::string& path, int width, int height,
                 int channels, int transparent) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
  ConvertFrame(frame, pixels.data());
  std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * channels);
  unsigned char* p = out.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * ScreenWidth + x];
      *p++ = static_cast<unsigned char>(pixel >> 16);
      *p++ = static_cast<unsigned char>(pixel >> 8);
      *p++ = static_cast<unsigned char>(pixel);
      if (channels == 4) *p++ = frame.Pixels[y][x] == transparent ? 0 : 255;
    }
  }
  return stbi_write_png(path.c_str(), width, height, channels, out.data(), width * channels) != 0;
}
}  // namespace

bool WriteFramePng(const Frame& frame, const std::string& path) {
  return WriteCorner(frame, path, ScreenWidth, ScreenHeight, 3, -1);
}

bool WriteFrameCornerPng(const Frame& frame, const std::string& path, int width, int height,
                         int transparent) {
  return WriteCorner(frame, path, width, height, 4, transparent);
}
