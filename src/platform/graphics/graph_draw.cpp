// Lines, rectangles, bars and the current position.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"

namespace graph_internal {

namespace {

__extension__ typedef __int128 Wide;

// num / den to the nearest whole number, halves toward zero; den > 0.
template <typename Int>
std::int64_t Rounded(Int num, Int den) {
  const Int q = num / den;
  const Int r = num % den;
  const Int away = r < 0 ? -r : r;
  return static_cast<std::int64_t>(away > den - away ? q + (num < 0 ? -1 : 1) : q);
}

// The same for any den != 0. Division of 128-bit numbers is a library call
// on every target; numbers that fit in 64 bits (any line with an end near
// the screen) divide as such.
std::int64_t RoundTowardZeroOnTies(Wide num, Wide den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  constexpr Wide Low = std::numeric_limits<std::int64_t>::min();
  constexpr Wide High = std::numeric_limits<std::int64_t>::max();
  if (num >= Low && num <= High && den <= High)
    return Rounded(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
  return Rounded(num, den);
}

}  // namespace

Painter::Painter() : frame_(MutableFrame()), maxX_(State().maxX), maxY_(State().maxY) {}

Painter::~Painter() {
  if (right_ < left_) return;
  FrameChanged(PixelRect{static_cast<int>(left_), static_cast<int>(top_),
                         static_cast<int>(right_ - left_ + 1), static_cast<int>(bottom_ - top_ + 1)});
}

void Painter::Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   std::uint8_t colour) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min(right, maxX_);
  bottom = std::min(bottom, maxY_);
  for (std::int64_t y = top; y <= bottom; ++y) {
    std::uint8_t* row = frame_.Pixels[y];
    bool rowChanged = false;
    for (std::int64_t x = left; x <= right; ++x) {
      if (row[x] != colour) {
        row[x] = colour;
        rowChanged = true;
      }
    }
    if (rowChanged) Touched(left, y, right, y);
  }
}

// Steps along the longer axis and puts the other coordinate on the pixel
// nearest the ideal line; a tie goes toward the starting point, so a stroke
// turned a quarter comes out as the same pixels turned. Only the part over
// the screen is walked, so even a line with ends far outside costs at most
// one screen width of steps.
void Painter::Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t colour,
                   int thickness, std::uint16_t pattern) {
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int half = thickness >= THICK_WIDTH ? 1 : 0;
  if (xMajor) {
    const std::int64_t from = std::max<std::int64_t>(std::min(x1, x2), 0);
    const std::int64_t to = std::min(std::max(x1, x2), maxX_);
    for (std::int64_t x = from; x <= to; ++x) {
      const std::int64_t step = x > x1 ? x - x1 : x1 - x;
      if (((pattern >> (step & 15)) & 1) == 0) continue;
      const std::int64_t y = dx == 0 ? y1 : y1 + RoundTowardZeroOnTies(static_cast<Wide>(dy) * (x - x1), dx);
      for (int o = -half; o <= half; ++o) Plot(x, y + o, colour);
    }
  } else {
    const std::int64_t from = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t to = std::min(std::max(y1, y2), maxY_);
    for (std::int64_t y = from; y <= to; ++y) {
      const std::int64_t step = y > y1 ? y - y1 : y1 - y;
      if (((pattern >> (step & 15)) & 1) == 0) continue;
      const std::int64_t x = x1 + RoundTowardZeroOnTies(static_cast<Wide>(dx) * (y - y1), dy);
      for (int o = -half; o <= half; ++o) Plot(x + o, y, colour);
    }
  }
}

}  // namespace graph_internal

namespace {

using graph_internal::Painter;
using graph_internal::State;

// A line in the current colour and style. Its ends are put in order first,
// so that it looks the same drawn either way.
void StyledLine(Painter& painter, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const std::int64_t dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const auto& s = State();
  painter.Line(x1, y1, x2, y2, static_cast<std::uint8_t>(s.colour), s.thickness, s.linePattern);
}

void Outline(Painter& painter, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Thick horizontal edges reach one pixel further at each end, so that the
  // corners come out square instead of notched.
  const std::int64_t reach = State().thickness >= THICK_WIDTH ? 1 : 0;
  StyledLine(painter, left - reach, top, right + reach, top);
  StyledLine(painter, right, top, right, bottom);
  StyledLine(painter, right + reach, bottom, left - reach, bottom);
  StyledLine(painter, left, bottom, left, top);
}

}  // namespace

void setlinestyle(int style, unsigned pattern, int thickness) {
  // Solid, dotted, centre, dashed, and the caller's own pattern.
  static constexpr std::uint16_t Patterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
  if (style < SOLID_LINE || style > USERBIT_LINE || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    graph_internal::SetResult(grError);
    return;
  }
  auto& s = State();
  s.linePattern = style == USERBIT_LINE ? static_cast<std::uint16_t>(pattern) : Patterns[style];
  s.thickness = thickness;
}

void line(int x1, int y1, int x2, int y2) {
  Painter painter;
  StyledLine(painter, x1, y1, x2, y2);
}

void rectangle(int left, int top, int right, int bottom) {
  Painter painter;
  Outline(painter, left, top, right, bottom);
}

void setfillstyle(int pattern, int colour) {
  if (pattern < EMPTY_FILL || pattern > USER_FILL || colour < BLACK || colour > WHITE) {
    graph_internal::SetResult(grError);
    return;
  }
  State().fillPattern = pattern;
  State().fillColour = colour;
}

namespace {
void FillBar(Painter& painter, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The empty pattern fills with the background; every other pattern is drawn
  // solid in the fill colour.
  const auto& s = State();
  const int colour = s.fillPattern == EMPTY_FILL ? BLACK : s.fillColour;
  painter.Fill(left, top, right, bottom, static_cast<std::uint8_t>(colour));
}
}  // namespace

void bar(int left, int top, int right, int bottom) {
  Painter painter;
  FillBar(painter, left, top, right, bottom);
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
  Painter painter;
  std::int64_t l = left, t = top, r = right, b = bottom;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  FillBar(painter, l, t, r, b);
  Outline(painter, l, t, r, b);
  if (depth == 0) return;
  const std::int64_t d = depth;
  // The right side, receding `depth` right and up; the top when asked for.
  StyledLine(painter, r, b, r + d, b - d);
  StyledLine(painter, r + d, b - d, r + d, t - d);
  StyledLine(painter, r, t, r + d, t - d);
  if (topflag != TOPOFF) {
    StyledLine(painter, r + d, t - d, l + d, t - d);
    StyledLine(painter, l + d, t - d, l, t);
  }
}

void moveto(int x, int y) {
  State().x = x;
  State().y = y;
}

int getx() { return State().x; }
int gety() { return State().y; }
