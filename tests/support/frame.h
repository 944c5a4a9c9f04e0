// Reading the frame the headless backend shows: the one way tests look at
// pixels. PixelAt reads one pixel, FindInk finds where a colour stands,
// InkPoints lists every lit pixel, CopyFrame/CopyPixels keep a frame to
// compare with a later one.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/surface.h"

// The palette index at (x, y) of `frame` (the current frame by default).
int PixelAt(int x, int y, const Frame& frame = CurrentFrame());

// A copy of the frame as it stands.
std::unique_ptr<Frame> CopyFrame();
// A copy of the current frame's pixels, row by row.
std::vector<std::uint8_t> CopyPixels();

// Pixels of one colour inside a region of the frame (bounds inclusive).
struct Ink {
  int Count = 0;
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // their bounding box
  bool Empty() const { return Count == 0; }
  double CenterX() const { return (Left + Right) / 2.0; }
  double CenterY() const { return (Top + Bottom) / 2.0; }
};
Ink FindInk(int colour, int left = 0, int top = 0, int right = 639, int bottom = 479);

using Point = std::pair<int, int>;  // x, y

// Every pixel of the current frame that is not 0.
std::set<Point> InkPoints();
// How many pixels of the current frame have `colour`.
int CountColour(int colour);

struct Bounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool operator==(const Bounds&) const = default;
};
Bounds BoundsOf(const std::set<Point>& points);
std::set<Point> Shifted(const std::set<Point>& points, int dx, int dy);
