// State shared by the parts of the graphics library (start-up, drawing,
// text). Private to this folder: everything else uses graph.h, surface.h
// and graph_data.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/graphics/graph_constants.h"
#include "platform/graphics/surface.h"

namespace graph_internal {

struct DrawingState {
  int colour = WHITE;
  std::uint16_t linePattern = 0xFFFF;
  int thickness = NORM_WIDTH;
  int fillPattern = SOLID_FILL;
  int fillColour = WHITE;
  int x = 0, y = 0;  // current position
  int font = DEFAULT_FONT, direction = HORIZ_DIR;
  int multX = 1, divX = 1, multY = 1, divY = 1;                  // text scale in force
  int userMultX = 1, userDivX = 1, userMultY = 1, userDivY = 1;  // setusercharsize
  int justH = LEFT_TEXT, justV = TOP_TEXT;
  int maxX = ScreenWidth - 1, maxY = ScreenHeight - 1;  // the mode's clip limits
};

DrawingState& State();
Frame& MutableFrame();
// Whoever writes MutableFrame() tells what it changed (once a drawing
// operation, not once a pixel).
void FrameChanged(const PixelRect& area);
void SetResult(int code);
// Remembers the file name that the next error message names.
void SetErrorFile(const std::string& name);

// The drawing state that initgraph and setgraphmode start from, for a mode
// `height` pixels high.
void ApplyDefaults(int height);
// Back to the built-in fonts (forgets registered replacements).
void ResetFonts();

// Writes pixels into the frame, clipped to the mode's screen, and reports
// the rectangle it changed once, at its end (nothing if no pixel changed).
class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Plot(std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x > maxX_ || y > maxY_) return;
    std::uint8_t& p = frame_.Pixels[y][x];
    if (p != colour) {
      p = colour;
      Touched(x, y, x, y);
    }
  }
  // Fills the rectangle, edges included; corners already ordered.
  void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
            std::uint8_t colour);
  // A straight line from one end to the other, both ends included, clipped,
  // `thickness` 1 or 3 pixels wide (centred), with a 16-pixel on/off pattern
  // counted from the first end. Where the ideal line passes exactly between
  // two pixels, the one nearer the first end is taken.
  void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t colour,
            int thickness, std::uint16_t pattern);

 private:
  void Touched(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    left_ = std::min(left_, left);
    top_ = std::min(top_, top);
    right_ = std::max(right_, right);
    bottom_ = std::max(bottom_, bottom);
  }

  Frame& frame_;
  std::int64_t maxX_, maxY_;
  // What changed, edges included; right_ < left_ while nothing did.
  std::int64_t left_ = ScreenWidth, top_ = ScreenHeight, right_ = -1, bottom_ = -1;
};

}  // namespace graph_internal
