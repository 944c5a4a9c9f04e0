// The 640x480 frame fitted into a window of any size: as large as the window
// allows with the frame's shape kept, centred, black bars on the other sides,
// and every window pixel showing the nearest frame pixel (crisp at any scale).
// Window pixels map back to frame pixels for the pointer the way SDL's
// renderer maps them. No SDL here: it draws into plain memory, for any backend.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"

// Where the frame shows in a window of `width` x `height` and how large.
struct FrameFit {
  PixelRect Picture;
  float Scale = 1;  // window pixels per frame pixel
  // The frame column / row that window pixel `x` / `y` shows or points at
  // (outside 0..639 / 0..479 on the bars).
  int FrameX(int x) const;
  int FrameY(int y) const;
};
FrameFit FitFrame(int width, int height);

class FrameScaler {
 public:
  // Prepares for a target of this size (a no-op when it is the same).
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  const FrameFit& Fit() const { return fit_; }

  // The window pixels that show frame pixels [x0, x1) x [y0, y1).
  PixelRect Cover(int x0, int y0, int x1, int y1) const;
  // The bars beside or above and below the picture (zero, one or two).
  std::vector<PixelRect> Bars() const;

  // Draws frame pixels [x0, x1) x [y0, y1), scaled, into a target of the
  // prepared size: `pixels` its top-left, `pitch` bytes a row, `bytesPerPixel`
  // 1 to 4, each palette index as `colours[index]` (index 0 included: the
  // caller puts the background colour there).
  void Draw(const Frame& frame, const std::uint32_t colours[16], std::uint8_t* pixels, int pitch,
            int bytesPerPixel, int x0, int y0, int x1, int y1) const;

 private:
  int width_ = -1;
  int height_ = -1;
  FrameFit fit_;
  std::vector<int> column_;       // per picture column: the frame column shown
  std::vector<int> row_;          // per picture row: the frame row shown
  std::vector<int> firstColumn_;  // per frame column (and 640): its first picture column
  std::vector<int> firstRow_;
};
