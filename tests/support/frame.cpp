/*
 * Reads pixels from the current frame, or from a given one in PixelAt, and reduces them to copies,
 * counts, point sets and bounding boxes that tests can compare. Coordinates are passed as x, y
 * while Pixels is indexed row first.
 */
#include "support/frame.h"

#include <algorithm>

int PixelAt(int x, int y, const Frame& frame) { return frame.Pixels[y][x]; }

std::unique_ptr<Frame> CopyFrame() { return std::make_unique<Frame>(CurrentFrame()); }

std::vector<std::uint8_t> CopyPixels() {
  const Frame& frame = CurrentFrame();
  const auto* first = &frame.Pixels[0][0];
  return {first, first + ScreenWidth * ScreenHeight};
}

Ink FindInk(int colour, int left, int top, int right, int bottom) {
  const Frame& frame = CurrentFrame();
  Ink ink;
  // The region is clipped to the screen, so bounds beyond its edges are allowed; if nothing
  // matches, the box keeps its defaults with Right and Bottom at -1.
  for (int y = std::max(top, 0); y <= std::min(bottom, ScreenHeight - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, ScreenWidth - 1); ++x) {
      if (frame.Pixels[y][x] != colour) continue;
      // The first hit seeds the box. Left and Top start at 0, so std::min alone would never move
      // them up to the ink.
      if (ink.Count == 0) {
        ink.Left = ink.Right = x;
        ink.Top = ink.Bottom = y;
      }
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
      ++ink.Count;
    }
  }
  return ink;
}

std::set<Point> InkPoints() {
  std::set<Point> ink;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (PixelAt(x, y) != 0) ink.insert({x, y});
  return ink;
}

int CountColour(int colour) {
  int n = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) n += PixelAt(x, y) == colour;
  return n;
}

// An empty set returns the INT_MAX and INT_MIN defaults untouched.
Bounds BoundsOf(const std::set<Point>& points) {
  Bounds b;
  for (auto [x, y] : points) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

// Nothing is clipped here: shifted points may lie off the screen.
std::set<Point> Shifted(const std::set<Point>& points, int dx, int dy) {
  std::set<Point> out;
  for (auto [x, y] : points) out.insert({x + dx, y + dy});
  return out;
}
