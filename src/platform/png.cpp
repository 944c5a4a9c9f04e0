#include <vector>

#include "platform/surface.h"

// The one definition of the PNG writer; the library's own code is not held
// to this project's warning set.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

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
