#include <vector>

#include "platform/surface.h"

// The one definition of the PNG writer. Included as a system header, so the
// library's own code is not held to this project's warning set.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

bool WriteFramePng(const Frame& frame, const std::string& path) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
  ConvertFrame(frame, pixels.data());
  std::vector<unsigned char> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
  }
  return stbi_write_png(path.c_str(), ScreenWidth, ScreenHeight, 3, rgb.data(),
                        ScreenWidth * 3) != 0;
}
