// The data blocks that the graphics library registers from memory: the
// display driver and the stroked fonts. Both carry a header (a magic, a
// version or size, and a checksum) that registerbgidriver and registerbgifont
// check before they accept the data, so damaged data is refused with an error
// code instead of being drawn from.
//
// Font geometry is kept in 1/16 pixel at text size 4 (the unscaled size):
// a glyph's points are relative to the top-left corner of its character box,
// x to the right along the writing direction, y downward. The box is
// `Advance` wide and the font's `CellHeight` high; textwidth and textheight
// are these values scaled and rounded to whole pixels.
#pragma once

#include <cstdint>

// One point of a glyph's strokes. A point with NewStroke set starts a new
// stroke (the pen is lifted before it); the others continue the stroke from
// the point before.
struct StrokePoint {
  std::int16_t X;
  std::int16_t Y;
  std::uint16_t NewStroke;  // 0 or 1
};

// Where a character's strokes are and how far it moves the pen. A byte with
// Advance 0 and no points has no glyph: it draws nothing and is 0 wide.
struct GlyphEntry {
  std::uint16_t FirstPoint;
  std::uint16_t PointCount;
  std::int16_t Advance;  // 1/16 pixel at size 4
};

// Text sizes 1..10 as fractions (multiplier, divisor) of the unscaled size 4;
// index 0 stands for size 4.
constexpr int StrokedFontSizeScale[11][2] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                             {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

constexpr int FontGlyphCount = 128;  // bytes 128..255 never have a glyph
constexpr char StrokedFontMagic[4] = {'K', 'S', 'F', 'N'};
constexpr std::uint32_t StrokedFontVersion = 1;

struct StrokedFontData {
  char Magic[4];            // StrokedFontMagic
  std::uint32_t Version;    // StrokedFontVersion
  std::int32_t FontNumber;  // 1..10; the slot that registerbgifont fills
  char FileName[13];        // e.g. "TRIPLEX.CHR", for error messages
  std::int16_t CellHeight;  // 1/16 pixel at size 4 (textheight)
  GlyphEntry Glyphs[FontGlyphCount];
  const StrokePoint* Points;
  std::uint32_t PointCount;
  std::uint32_t Checksum;  // StrokedFontChecksum of everything above
};

constexpr char DriverMagic[4] = {'K', 'G', 'D', 'V'};

struct DriverData {
  char Magic[4];            // DriverMagic
  std::uint32_t Size;       // sizeof(DriverData)
  char FileName[13];        // "EGAVGA.BGI", the file it stands in for
  std::int32_t Drivers[2];  // the driver numbers it serves (EGA, VGA)
  std::uint32_t Checksum;   // DriverChecksum of everything above
};

namespace graph_data_detail {
constexpr std::uint32_t FnvStart = 2166136261u;
constexpr std::uint32_t Mix(std::uint32_t hash, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFFu;
    hash *= 16777619u;
  }
  return hash;
}
}  // namespace graph_data_detail

// FNV-1a over the fields (not the raw bytes, so padding never counts).
constexpr std::uint32_t StrokedFontChecksum(const StrokedFontData& font) {
  using graph_data_detail::Mix;
  std::uint32_t h = graph_data_detail::FnvStart;
  for (char c : font.Magic) h = Mix(h, static_cast<std::uint8_t>(c));
  h = Mix(h, font.Version);
  h = Mix(h, static_cast<std::uint32_t>(font.FontNumber));
  for (char c : font.FileName) h = Mix(h, static_cast<std::uint8_t>(c));
  h = Mix(h, static_cast<std::uint16_t>(font.CellHeight));
  for (const GlyphEntry& g : font.Glyphs) {
    h = Mix(h, g.FirstPoint);
    h = Mix(h, g.PointCount);
    h = Mix(h, static_cast<std::uint16_t>(g.Advance));
  }
  h = Mix(h, font.PointCount);
  if (font.Points != nullptr) {
    for (std::uint32_t i = 0; i < font.PointCount; ++i) {
      h = Mix(h, static_cast<std::uint16_t>(font.Points[i].X));
      h = Mix(h, static_cast<std::uint16_t>(font.Points[i].Y));
      h = Mix(h, font.Points[i].NewStroke);
    }
  }
  return h;
}

constexpr std::uint32_t DriverChecksum(const DriverData& driver) {
  using graph_data_detail::Mix;
  std::uint32_t h = graph_data_detail::FnvStart;
  for (char c : driver.Magic) h = Mix(h, static_cast<std::uint8_t>(c));
  h = Mix(h, driver.Size);
  for (char c : driver.FileName) h = Mix(h, static_cast<std::uint8_t>(c));
  for (std::int32_t d : driver.Drivers) h = Mix(h, static_cast<std::uint32_t>(d));
  return h;
}
