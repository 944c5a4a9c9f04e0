// The 640x480 frame of palette indices that every drawing operation writes,
// and its conversion to 32-bit pixels for whatever shows it.
#pragma once

#include <cstdint>
#include <string>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The standard 16-colour EGA/VGA palette, 0x00RRGGBB.
extern const std::uint32_t EgaPalette[16];

struct Frame {
  std::uint8_t Pixels[ScreenHeight][ScreenWidth];  // palette indices 0..15
  std::uint8_t Background;                         // the colour that index 0 shows (setbkcolor)
  // Changes whenever pixels or Background change: lets an onlooker (a test)
  // see that something changed without taking the changes (TakeFrameChanges).
  std::uint64_t Generation;
};

// A rectangle of pixels: columns X..X+W-1, rows Y..Y+H-1.
struct PixelRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Empty() const { return W <= 0 || H <= 0; }
  // The smallest rectangle that holds both.
  PixelRect United(const PixelRect& other) const;
  bool operator==(const PixelRect&) const = default;
};
constexpr PixelRect WholeScreen{0, 0, ScreenWidth, ScreenHeight};

// The one frame of the graphics surface.
const Frame& CurrentFrame();
// The part of the frame that changed since the last call (a changed
// background changes all of it); empty when nothing did. Taken by the
// platform when it hands the frame to the backend.
PixelRect TakeFrameChanges();

// How a 32-bit pixel holds its colour.
enum class PixelLayout {
  Argb,       // the value 0xAARRGGBB
  RgbaBytes,  // the bytes R, G, B, A in memory (a canvas's image data)
};

// Writes 640*480 opaque pixels, row by row; index 0 shows as Background.
void ConvertFrame(const Frame& frame, std::uint32_t* out, PixelLayout layout = PixelLayout::Argb);
// The same for the pixels of `rect` (held to the screen) only, each at its
// place in the 640*480 `out`; the rest of `out` is left as it was.
void ConvertFrameRect(const Frame& frame, const PixelRect& rect, std::uint32_t* out,
                      PixelLayout layout = PixelLayout::Argb);

// Writes the frame as a 640x480 RGB PNG (index 0 as Background); false on an
// I/O error.
bool WriteFramePng(const Frame& frame, const std::string& path);

// Writes the frame's top left width x height corner as an RGBA PNG in which
// the palette index `transparent` is see-through and every other is opaque
// (-1: none is), each frame pixel `scale` x `scale` pixels of the image.
bool WriteFrameCornerPng(const Frame& frame, const std::string& path, int width, int height, int transparent,
                         int scale = 1);
