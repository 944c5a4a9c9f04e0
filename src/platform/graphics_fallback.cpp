// Stand-ins for the graphics surface while it is being written: weak, so the
// real definitions replace them as soon as they exist. To be removed then.
#include <cstring>

#include "platform/surface.h"

namespace {
Frame fallbackFrame{};
}

__attribute__((weak)) const Frame& CurrentFrame() { return fallbackFrame; }
__attribute__((weak)) void ResetGraphicsLibrary() { std::memset(&fallbackFrame, 0, sizeof fallbackFrame); }
__attribute__((weak)) void ConvertFrame(const Frame& frame, std::uint32_t* out) {
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) out[y * ScreenWidth + x] = 0xFF000000u | (frame.Pixels[y][x] * 0x111111u);
}
__attribute__((weak)) bool WriteFramePng(const Frame&, const std::string&) { return false; }
