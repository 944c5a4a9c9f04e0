// Reads a window's pixels straight from the X server for the end-to-end
// scripts: what a screenshot shows, without an image tool's start-up and an
// image file written and decoded for every look (which made most of a
// script's CPU time and the time between two looks).
//
//   screen_probe WINDOW pixel X Y            "R G B" of the window pixel that
//                                            shows logical pixel X Y
//   screen_probe WINDOW count X Y W H R G B  how many pixels of that colour the
//                                            logical rectangle X Y W H shows
//
// Logical pixels are the program's 640x480, scaled to fit the window with
// the aspect kept and centred (as the desktop backend shows them). Exit code
// 1, with the reason on standard error, when the window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int OnXError(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "screen_probe: X error: %s\n", text);
  std::exit(1);
}

struct Point {
  int x;
  int y;
};

// The window pixel that shows logical pixel (x, y); with x = 640 or y = 480,
// the first pixel past the picture's edge.
Point ToWindow(int width, int height, double x, double y) {
  const double s = std::min(width / 640.0, height / 480.0);
  const double ox = (width - 640 * s) / 2;
  const double oy = (height - 480 * s) / 2;
  return {static_cast<int>(ox + (x + 0.5) * s), static_cast<int>(oy + (y + 0.5) * s)};
}

// The colour of an image pixel as 8-bit red, green and blue.
unsigned long Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

int Usage() {
  std::fprintf(stderr,
               "usage: screen_probe WINDOW pixel X Y\n"
               "       screen_probe WINDOW count X Y W H R G B\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[2];
  if (!((what == "pixel" && argc == 5) || (what == "count" && argc == 10))) return Usage();
  auto number = [&](int i) { return std::atoi(argv[i]); };

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "screen_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(OnXError);
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const int width = attributes.width;
  const int height = attributes.height;

  // The window's pixels in the rectangle [x0, x1) x [y0, y1), clipped to it.
  Point a{};
  Point b{};
  if (what == "pixel") {
    a = ToWindow(width, height, number(3), number(4));
    b = {a.x + 1, a.y + 1};
  } else {
    a = ToWindow(width, height, number(3), number(4));
    b = ToWindow(width, height, number(3) + number(5), number(4) + number(6));
  }
  const int x0 = std::clamp(a.x, 0, width);
  const int y0 = std::clamp(a.y, 0, height);
  const int x1 = std::clamp(b.x, 0, width);
  const int y1 = std::clamp(b.y, 0, height);
  if (x1 <= x0 || y1 <= y0) {
    if (what == "count") {
      std::printf("0\n");
      return 0;
    }
    std::fprintf(stderr, "screen_probe: pixel outside the %dx%d window\n", width, height);
    return 1;
  }
  XImage* image = XGetImage(display, window, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "screen_probe: the window could not be read\n");
    return 1;
  }
  auto rgb = [&](int x, int y) {
    // 32 bits a pixel (Xvfb's depth 24) is read in place: XGetPixel for a
    // whole window takes longer than the rest.
    unsigned long p = 0;
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
      const auto* row = reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line;
      const unsigned char* q = row + 4 * x;
      p = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<unsigned long>(q[3]) << 24);
    } else {
      p = XGetPixel(image, x, y);
    }
    return (Channel(p, image->red_mask) << 16) | (Channel(p, image->green_mask) << 8) |
           Channel(p, image->blue_mask);
  };
  if (what == "pixel") {
    const unsigned long c = rgb(0, 0);
    std::printf("%lu %lu %lu\n", c >> 16, (c >> 8) & 255, c & 255);
  } else {
    const unsigned long want = (static_cast<unsigned long>(number(7)) << 16) |
                               (static_cast<unsigned long>(number(8)) << 8) |
                               static_cast<unsigned long>(number(9));
    long n = 0;
    for (int y = 0; y < y1 - y0; ++y) {
      for (int x = 0; x < x1 - x0; ++x) n += rgb(x, y) == want ? 1 : 0;
    }
    std::printf("%ld\n", n);
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
