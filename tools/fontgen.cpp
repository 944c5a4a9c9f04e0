// Build-time generator of the two stroked fonts. Reads the public-domain
// Hershey Roman Triplex and Roman Simplex glyphs (.jhf files) and writes a C++
// source with the stroke data, so the program reads no font file at run time.
//
//   kelmory_fontgen <triplex.jhf> <simplex.jhf> <out.cpp>
//
// A .jhf record: a 5-character glyph number, a 3-character count of
// coordinate pairs (the first pair being the left and right bounds), then the
// pairs, each coordinate a character with 'R' as 0; " R" lifts the pen. Long
// records may run on over several lines. The records are the characters from
// blank (32) on, in order.
//
// Calibration. Hershey capitals stand 21 units high (y -12 to 9) with
// descenders down to y 16, so a cell from y -12 to 16 is 28 units.
//  - Triplex: 1 unit = 1 pixel high at size 4, so the cell (textheight) is 28
//    and capitals about 21 pixels. Shapes and advances are narrowed to 87%,
//    which sets a digit at 17 pixels and "Yes" at 51; the blank keeps its
//    full 16 so that a blank and a digit make 33, one level of the score
//    scale.
//  - Small: the cell is 8 pixels at size 4 (16 at size 7), so shapes are
//    scaled by 2/7; advances by 5/16, a little looser than the shapes, as
//    small text reads better slightly spaced (about 6 pixels a character at
//    size 4, 12 at size 7).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graph_data.h"

namespace {

struct HersheyGlyph {
  int number = 0;
  int left = 0, right = 0;
  // Points; pen-up marks as {INT32_MIN, 0}.
  std::vector<std::pair<int, int>> points;
};

constexpr int PenUp = INT32_MIN;

bool ReadJhf(const std::string& path, std::vector<HersheyGlyph>& glyphs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "kelmory_fontgen: cannot read " << path << "\n";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t pos = 0;
  auto skipLineEnds = [&] {
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
  };
  // Takes the next character of a record, stepping over line breaks that
  // split long records.
  auto next = [&](char& c) {
    skipLineEnds();
    if (pos >= text.size()) return false;
    c = text[pos++];
    return true;
  };
  while (true) {
    skipLineEnds();
    if (pos >= text.size()) break;
    if (pos + 8 > text.size()) {
      std::cerr << "kelmory_fontgen: " << path << ": truncated record\n";
      return false;
    }
    HersheyGlyph g;
    try {
      g.number = std::stoi(text.substr(pos, 5));
      const int count = std::stoi(text.substr(pos + 5, 3));
      pos += 8;
      for (int i = 0; i < count; ++i) {
        char a = 0, b = 0;
        if (!next(a) || !next(b)) {
          std::cerr << "kelmory_fontgen: " << path << ": glyph " << g.number << " is cut short\n";
          return false;
        }
        if (i == 0) {
          g.left = a - 'R';
          g.right = b - 'R';
        } else if (a == ' ' && b == 'R') {
          g.points.push_back({PenUp, 0});
        } else {
          g.points.push_back({a - 'R', b - 'R'});
        }
      }
    } catch (const std::exception&) {
      std::cerr << "kelmory_fontgen: " << path << ": not a Hershey glyph file\n";
      return false;
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.size() < 95) {
    std::cerr << "kelmory_fontgen: " << path << ": expected the 95 printable ASCII glyphs, found "
              << glyphs.size() << "\n";
    return false;
  }
  return true;
}

struct Calibration {
  const char* symbol;  // C++ name of the font object
  int fontNumber;
  const char* fileName;
  double shapeX, shapeY;  // pixels per unit at size 4
  double advance;         // pixels of advance per unit of Hershey width
  double blankAdvance;    // pixels per unit for the blank
  int cellTop;            // Hershey y at the top of the cell
  double cellHeight;      // pixels at size 4
};

int Round16(double pixels) { return static_cast<int>(std::lround(pixels * 16.0)); }

StrokedFontData Build(const std::vector<HersheyGlyph>& glyphs, const Calibration& cal,
                      std::vector<StrokePoint>& points) {
  StrokedFontData font{};
  std::memcpy(font.Magic, StrokedFontMagic, 4);
  font.Version = StrokedFontVersion;
  font.FontNumber = cal.fontNumber;
  std::strncpy(font.FileName, cal.fileName, sizeof font.FileName - 1);
  font.CellHeight = static_cast<std::int16_t>(Round16(cal.cellHeight));
  // Printable ASCII only: 127 (delete) is a control character and has no glyph.
  for (int code = 32; code < 127; ++code) {
    const HersheyGlyph& g = glyphs[static_cast<std::size_t>(code - 32)];
    int left = g.left, right = g.right;
    int inkLeft = INT32_MAX, inkRight = INT32_MIN;
    for (auto [x, y] : g.points) {
      if (x == PenUp) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
    // One record of the Triplex file has its right bound equal to its left
    // one; give such a glyph its ink's width and the usual 3 units each side.
    if (right <= left && inkLeft <= inkRight) {
      left = inkLeft - 3;
      right = inkRight + 3;
    }
    const double perUnit = code == ' ' ? cal.blankAdvance : cal.advance;
    const double advance = (right - left) * perUnit;
    const double centre = (left + right) / 2.0;
    GlyphEntry& entry = font.Glyphs[code];
    entry.Advance = static_cast<std::int16_t>(Round16(advance));
    entry.FirstPoint = static_cast<std::uint16_t>(points.size());
    bool newStroke = true;
    for (auto [x, y] : g.points) {
      if (x == PenUp) {
        newStroke = true;
        continue;
      }
      const double px = advance / 2.0 + (x - centre) * cal.shapeX;
      const double py = (y - cal.cellTop) * cal.shapeY;
      points.push_back(StrokePoint{static_cast<std::int16_t>(Round16(px)),
                                   static_cast<std::int16_t>(Round16(py)),
                                   static_cast<std::uint16_t>(newStroke ? 1 : 0)});
      newStroke = false;
    }
    entry.PointCount = static_cast<std::uint16_t>(points.size() - entry.FirstPoint);
  }
  return font;
}

void Emit(std::ostream& out, const Calibration& cal, StrokedFontData font,
          const std::vector<StrokePoint>& points) {
  font.Points = points.data();
  font.PointCount = static_cast<std::uint32_t>(points.size());
  font.Checksum = StrokedFontChecksum(font);
  const std::string name = cal.symbol;
  out << "static const StrokePoint " << name << "Points[] = {\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out << "  {" << points[i].X << ", " << points[i].Y << ", " << points[i].NewStroke << "},";
    out << ((i % 4 == 3) ? "\n" : "");
  }
  out << "\n};\n\n";
  out << "static const StrokedFontData " << name << "Data = {\n";
  out << "  {'" << font.Magic[0] << "', '" << font.Magic[1] << "', '" << font.Magic[2] << "', '"
      << font.Magic[3] << "'}, " << font.Version << "u, " << font.FontNumber << ", \"" << font.FileName
      << "\", " << font.CellHeight << ",\n  {\n";
  for (int code = 0; code < FontGlyphCount; ++code) {
    const GlyphEntry& g = font.Glyphs[code];
    out << "    {" << g.FirstPoint << ", " << g.PointCount << ", " << g.Advance << "},";
    if (code >= 32 && code < 127) out << "  // '" << static_cast<char>(code) << "'";
    out << "\n";
  }
  out << "  },\n  " << name << "Points, " << font.PointCount << "u, " << font.Checksum << "u,\n};\n";
  out << "const StrokedFontData& " << name << " = " << name << "Data;\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: kelmory_fontgen <triplex.jhf> <simplex.jhf> <out.cpp>\n";
    return 2;
  }
  const Calibration triplex{"TriplexFont", 1, "TRIPLEX.CHR", 0.87, 1.0, 0.87, 1.0, -12, 28.0};
  const Calibration small{"SmallFont", 2, "SMALL.CHR", 2.0 / 7, 2.0 / 7, 5.0 / 16, 5.0 / 16, -12, 8.0};
  std::ostringstream out;
  out << "// Generated by kelmory_fontgen from the Hershey Roman Triplex and Roman\n"
         "// Simplex glyphs. Do not edit.\n"
         "#include \"platform/graphics/graph.h\"\n"
         "#include \"platform/graphics/graph_data.h\"\n\n";
  const Calibration* cals[2] = {&triplex, &small};
  for (int i = 0; i < 2; ++i) {
    std::vector<HersheyGlyph> glyphs;
    if (!ReadJhf(argv[1 + i], glyphs)) return 1;
    std::vector<StrokePoint> points;
    const StrokedFontData font = Build(glyphs, *cals[i], points);
    Emit(out, *cals[i], font, points);
  }
  const std::string text = out.str();
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file << text;
  file.close();  // a write that fails only as the file is flushed counts too
  if (!file) {
    std::cerr << "kelmory_fontgen: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
