/*
 * Builds a stroked font in memory whose printable characters share one advance and, except for the
 * blank, one outline. The constructor turns the wanted pixel box back into font units, fills the
 * glyph table and point list, and finishes the record with its checksum.
 * StartGraphicsWithFixedSmallFont passes such a font to graphics start-up.
 */
#include "support/fixed_pitch_font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/graphics/graph.h"
#include "screen/graphics_startup.h"

FixedPitchFont::FixedPitchFont(int fontNumber, int width, int height, int size) : data_{} {
  const int* scale = StrokedFontSizeScale[std::min(std::max(size, 1), 10)];
  // The unscaled box, in sixteenths of a pixel.
  const auto unscaled = [&](int pixels) {
    // Rounded to the nearest sixteenth; every value here is positive.
    return static_cast<std::int16_t>((std::int64_t{pixels} * 32 * scale[1] + scale[0]) / (2 * scale[0]));
  };
  // At a 1:1 scale 12 pixels give (12 * 32 + 1) / 2 = 192, which is 12 * 16.
  const std::int16_t w = unscaled(width);
  const std::int16_t h = unscaled(height);
  std::memcpy(data_.Magic, StrokedFontMagic, sizeof StrokedFontMagic);
  data_.Version = StrokedFontVersion;
  data_.FontNumber = fontNumber;
  std::snprintf(data_.FileName, sizeof data_.FileName, "BOXES%d.CHR", fontNumber % 100);
  data_.CellHeight = h;
  // A width of 192 puts the sides at 32 and 160, an equal margin of 32 each.
  const auto left = static_cast<std::int16_t>(w / 6), right = static_cast<std::int16_t>(w - w / 6);
  const auto top = static_cast<std::int16_t>(h / 6), bottom = static_cast<std::int16_t>(h - h / 6);
  for (int c = 32; c < 127; ++c) {
    GlyphEntry& g = data_.Glyphs[c];
    g.Advance = w;
    g.FirstPoint = static_cast<std::uint16_t>(points_.size());
    // The blank keeps its advance but gets a PointCount of 0.
    if (c != ' ') {
      points_.push_back({left, top, 1});
      points_.push_back({right, top, 0});
      points_.push_back({right, bottom, 0});
      points_.push_back({left, bottom, 0});
      points_.push_back({left, top, 0});
    }
    g.PointCount = static_cast<std::uint16_t>(points_.size() - g.FirstPoint);
  }
  // Taken only after the last push_back, since a growing vector may move its storage.
  data_.Points = points_.data();
  data_.PointCount = static_cast<std::uint32_t>(points_.size());
  data_.Checksum = StrokedFontChecksum(data_);
}

void StartGraphicsWithFixedSmallFont(int cell) {
  // The library keeps its own copy of the font once registered.
  const FixedPitchFont boxes(SMALL_FONT, cell, cell, 7);
  StartGraphicsWith({&EgaVgaDriver, &boxes.Data(), &TriplexFont});
}
