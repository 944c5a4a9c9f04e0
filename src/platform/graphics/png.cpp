#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/surface.h"

namespace {
// The PNG writer's own compressor knows only the fixed Huffman codes; zlib's
// makes the pictures (the web app's icons among them) a quarter the size.
unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out == nullptr) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
}  // namespace

// The one definition of the PNG writer. Included as a system header, so the
// library's own code is not held to this project's warning set.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS ZlibCompress
#include <stb/stb_image_write.h>

namespace {
// The corner of the frame as 3 (RGB) or 4 (RGBA, `transparent` see-through)
// channels a pixel, each frame pixel `scale` x `scale` image pixels.
bool WriteCorner(const Frame& frame, const std::string& path, int width, int height, int channels,
                 int transparent, int scale) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
  ConvertFrame(frame, pixels.data());
  const int outWidth = width * scale;
  const int outHeight = height * scale;
  std::vector<unsigned char> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) *
                                 static_cast<std::size_t>(channels));
  unsigned char* p = out.data();
  for (int row = 0; row < outHeight; ++row) {
    const int y = row / scale;
    for (int column = 0; column < outWidth; ++column) {
      const int x = column / scale;
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * ScreenWidth + x)];
      *p++ = static_cast<unsigned char>(pixel >> 16);
      *p++ = static_cast<unsigned char>(pixel >> 8);
      *p++ = static_cast<unsigned char>(pixel);
      if (channels == 4) *p++ = frame.Pixels[y][x] == transparent ? 0 : 255;
    }
  }
  return stbi_write_png(path.c_str(), outWidth, outHeight, channels, out.data(), outWidth * channels) != 0;
}
}  // namespace

bool WriteFramePng(const Frame& frame, const std::string& path) {
  return WriteCorner(frame, path, ScreenWidth, ScreenHeight, 3, -1, 1);
}

bool WriteFrameCornerPng(const Frame& frame, const std::string& path, int width, int height, int transparent,
                         int scale) {
  return WriteCorner(frame, path, width, height, 4, transparent, scale);
}
