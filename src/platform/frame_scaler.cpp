#include "platform/frame_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The fit and the pointer mapping follow SDL's renderer with a logical size
// (letterboxing, scale in single precision, offsets rounded down), so that
// both drawing paths place the frame and read the pointer alike.
FrameFit FitFrame(int width, int height) {
  FrameFit fit;
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float want = static_cast<float>(ScreenWidth) / ScreenHeight;
  const float real = static_cast<float>(width) / static_cast<float>(height);
  if (std::fabs(want - real) < 0.0001f) {
    fit.Scale = static_cast<float>(width) / ScreenWidth;
    fit.Picture = {0, 0, width, height};
  } else if (want > real) {
    fit.Scale = static_cast<float>(width) / ScreenWidth;
    const int h = static_cast<int>(std::floor(ScreenHeight * fit.Scale));
    fit.Picture = {0, (height - h) / 2, width, h};
  } else {
    fit.Scale = static_cast<float>(height) / ScreenHeight;
    const int w = static_cast<int>(std::floor(ScreenWidth * fit.Scale));
    fit.Picture = {(width - w) / 2, 0, w, height};
  }
  return fit;
}

int FrameFit::FrameX(int x) const { return static_cast<int>(static_cast<float>(x - Picture.X) / Scale); }
int FrameFit::FrameY(int y) const { return static_cast<int>(static_cast<float>(y - Picture.Y) / Scale); }

namespace {
// For each of `count` picture pixels, the frame pixel it shows (below `limit`):
// the frame stretched exactly across the picture, so that every frame pixel
// shows also where the picture is not a whole multiple of it. And for each
// frame pixel (and `limit`), the first picture pixel showing it.
void MapAxis(int count, int limit, std::vector<int>& source, std::vector<int>& first) {
  source.resize(static_cast<std::size_t>(std::max(count, 0)));
  first.assign(static_cast<std::size_t>(limit) + 1, count);
  for (int i = count - 1; i >= 0; --i) {
    const int s = static_cast<int>(static_cast<std::int64_t>(i) * limit / count);
    source[static_cast<std::size_t>(i)] = s;
    first[static_cast<std::size_t>(s)] = i;
  }
  // A frame pixel too thin to show at all (a picture smaller than the frame)
  // starts where the next one does.
  for (int s = limit - 1; s >= 0; --s) {
    first[static_cast<std::size_t>(s)] =
        std::min(first[static_cast<std::size_t>(s)], first[static_cast<std::size_t>(s) + 1]);
  }
}
}  // namespace

void FrameScaler::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  fit_ = FitFrame(width, height);
  MapAxis(fit_.Picture.W, ScreenWidth, column_, firstColumn_);
  MapAxis(fit_.Picture.H, ScreenHeight, row_, firstRow_);
}

PixelRect FrameScaler::Cover(int x0, int y0, int x1, int y1) const {
  x0 = std::clamp(x0, 0, ScreenWidth);
  x1 = std::clamp(x1, x0, ScreenWidth);
  y0 = std::clamp(y0, 0, ScreenHeight);
  y1 = std::clamp(y1, y0, ScreenHeight);
  const int left = firstColumn_[static_cast<std::size_t>(x0)];
  const int top = firstRow_[static_cast<std::size_t>(y0)];
  return {fit_.Picture.X + left, fit_.Picture.Y + top, firstColumn_[static_cast<std::size_t>(x1)] - left,
          firstRow_[static_cast<std::size_t>(y1)] - top};
}

std::vector<PixelRect> FrameScaler::Bars() const {
  std::vector<PixelRect> bars;
  const PixelRect& p = fit_.Picture;
  if (p.X > 0) bars.push_back({0, 0, p.X, height_});
  if (p.X + p.W < width_) bars.push_back({p.X + p.W, 0, width_ - p.X - p.W, height_});
  if (p.Y > 0) bars.push_back({0, 0, width_, p.Y});
  if (p.Y + p.H < height_) bars.push_back({0, p.Y + p.H, width_, height_ - p.Y - p.H});
  return bars;
}

namespace {
template <typename Pixel>
void DrawRows(const Frame& frame, const std::uint32_t colours[16], std::uint8_t* pixels, int pitch,
              const PixelRect& area, const std::vector<int>& column, const std::vector<int>& row,
              int pictureX, int pictureY) {
  const std::size_t rowBytes = static_cast<std::size_t>(area.W) * sizeof(Pixel);
  for (int r = area.Y; r < area.Y + area.H; ++r) {
    auto* out = reinterpret_cast<Pixel*>(pixels + static_cast<std::ptrdiff_t>(pictureY + r) * pitch) +
                pictureX + area.X;
    const int source = row[static_cast<std::size_t>(r)];
    if (r > area.Y && row[static_cast<std::size_t>(r) - 1] == source) {
      // The same frame row as the line above: copy that line.
      std::memcpy(out, reinterpret_cast<const std::uint8_t*>(out) - pitch, rowBytes);
      continue;
    }
    const std::uint8_t* in = frame.Pixels[source];
    const int* from = column.data() + area.X;
    for (int c = 0; c < area.W; ++c) out[c] = static_cast<Pixel>(colours[in[from[c]] & 15]);
  }
}
}  // namespace

void FrameScaler::Draw(const Frame& frame, const std::uint32_t colours[16], std::uint8_t* pixels, int pitch,
                       int bytesPerPixel, int x0, int y0, int x1, int y1) const {
  PixelRect area = Cover(x0, y0, x1, y1);
  if (area.Empty()) return;
  // In picture coordinates from here on.
  area.X -= fit_.Picture.X;
  area.Y -= fit_.Picture.Y;
  switch (bytesPerPixel) {
    case 4:
      DrawRows<std::uint32_t>(frame, colours, pixels, pitch, area, column_, row_, fit_.Picture.X,
                              fit_.Picture.Y);
      break;
    case 2:
      DrawRows<std::uint16_t>(frame, colours, pixels, pitch, area, column_, row_, fit_.Picture.X,
                              fit_.Picture.Y);
      break;
    case 1:
      DrawRows<std::uint8_t>(frame, colours, pixels, pitch, area, column_, row_, fit_.Picture.X,
                             fit_.Picture.Y);
      break;
    default:
      // Three bytes a pixel: written byte by byte, as stored (low byte first).
      for (int r = area.Y; r < area.Y + area.H; ++r) {
        std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(fit_.Picture.Y + r) * pitch +
                            static_cast<std::ptrdiff_t>(fit_.Picture.X + area.X) * 3;
        const std::uint8_t* in = frame.Pixels[row_[static_cast<std::size_t>(r)]];
        for (int c = 0; c < area.W; ++c) {
          const std::uint32_t v = colours[in[column_[static_cast<std::size_t>(area.X + c)]] & 15];
          out[3 * c] = static_cast<std::uint8_t>(v);
          out[3 * c + 1] = static_cast<std::uint8_t>(v >> 8);
          out[3 * c + 2] = static_cast<std::uint8_t>(v >> 16);
        }
      }
      break;
  }
}
