// Shared by the graphics library's tests: a fixture with graphics started on
// a headless VGA backend, and ways to look at the frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless_backend.h"
#include "platform/surface.h"

namespace graph_test {

using Point = std::pair<int, int>;  // x, y

// The frame is stored by rows, so y comes first. Nothing checks the range; callers keep both
// values inside the screen.
inline int Pixel(int x, int y) { return CurrentFrame().Pixels[y][x]; }

// Every pixel that is not 0.
inline std::set<Point> Ink() {
  // Being a set, the result can be compared whatever order the pixels were drawn in.
  std::set<Point> ink;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (Pixel(x, y) != 0) ink.insert({x, y});
  return ink;
}

inline int CountColour(int colour) {
  int n = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) n += Pixel(x, y) == colour;
  return n;
}

struct Bounds {
  // The limits start inside out, so the first point sets all four. An empty set leaves them that
  // way.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool operator==(const Bounds&) const = default;
};

inline Bounds BoundsOf(const std::set<Point>& points) {
  Bounds b;
  for (auto [x, y] : points) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

inline std::set<Point> Shifted(const std::set<Point>& points, int dx, int dy) {
  std::set<Point> out;
  // Nothing is clipped here, so shifted points may lie outside the screen.
  for (auto [x, y] : points) out.insert({x + dx, y + dy});
  return out;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphicsLibrary();
    // The backend has to be in place before initgraph, which detects the adapter through it.
    InstallBackend(&backend_);
    int driver = DETECT, mode = 0;
    initgraph(driver, mode, "");
    // A fatal failure in SetUp makes googletest skip the test body.
    ASSERT_EQ(graphresult(), grOk);
    ASSERT_EQ(driver, VGA);
  }
  void TearDown() override {
    // Graphics are closed while the backend is still installed, and the backend is removed before
    // backend_ is destroyed.
    closegraph();
    ResetGraphicsLibrary();
    InstallBackend(nullptr);
  }

  HeadlessBackend backend_;
};

}  // namespace graph_test
