/*
 * Turns palette indices into 32-bit pixels by building a 16-entry colour table for the requested
 * layout once per call, then looking up each pixel in it. Whole-frame conversion is the rectangle
 * conversion applied to the full screen.
 */
#include "platform/graphics/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

const std::uint32_t EgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

PixelRect PixelRect::United(const PixelRect& other) const {
  // An empty rectangle must not count, or its position would stretch the result: a default one at
  // 0,0 would drag the union to the corner.
  if (other.Empty()) return *this;
  if (Empty()) return other;
  const int left = std::min(X, other.X), top = std::min(Y, other.Y);
  const int right = std::max(X + W, other.X + other.W), bottom = std::max(Y + H, other.Y + other.H);
  return {left, top, right - left, bottom - top};
}

namespace {
std::uint32_t Pixel(std::uint32_t rgb, PixelLayout layout) {
  if (layout == PixelLayout::Argb) return 0xFF000000u | rgb;
  // Copying bytes keeps R, G, B, A order in memory on any byte order; 0xAA5500 reads as 0xFF0055AA
  // on a little-endian machine.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb), 255};
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}
}  // namespace

void ConvertFrame(const Frame& frame, std::uint32_t* out, PixelLayout layout) {
  ConvertFrameRect(frame, WholeScreen, out, layout);
}

void ConvertFrameRect(const Frame& frame, const PixelRect& rect, std::uint32_t* out, PixelLayout layout) {
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = Pixel(EgaPalette[i], layout);
  // Must follow the loop, which fills entry 0 with palette black.
  colours[0] = Pixel(EgaPalette[frame.Background & 15], layout);
  // A rectangle wholly off screen leaves an empty range, so nothing is written.
  const int left = std::max(rect.X, 0), top = std::max(rect.Y, 0);
  const int right = std::min(rect.X + rect.W, ScreenWidth), bottom = std::min(rect.Y + rect.H, ScreenHeight);
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* in = &frame.Pixels[y][0];
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * ScreenWidth;
    // Indices above 15 never occur; the mask keeps a damaged frame in bounds.
    for (int x = left; x < right; ++x) row[x] = colours[in[x] & 15];
  }
}
