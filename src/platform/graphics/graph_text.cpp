// Stroked text: font registration, text style, metrics and drawing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_data.h"
#include "platform/graphics/graph_internal.h"

namespace {

using graph_internal::State;

// A registered font, copied so that the caller's data may go away.
struct OwnedFont {
  StrokedFontData data;
  std::vector<StrokePoint> points;
};

constexpr int FontSlots = 11;  // font numbers 0..10
std::array<std::unique_ptr<OwnedFont>, FontSlots> registered;

std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
  const std::int64_t twice = 2 * num + den;
  std::int64_t q = twice / (2 * den);
  if (twice % (2 * den) < 0) --q;
  return q;
}

// The font drawn for a font number, or nullptr when it has none. The default
// font (0) is drawn with the built-in Small strokes, whatever is registered.
const StrokedFontData* Lookup(int number) {
  if (number == DEFAULT_FONT) return &SmallFont;
  const auto slot = static_cast<std::size_t>(number);
  if (number > 0 && number < FontSlots && registered[slot]) return &registered[slot]->data;
  if (number == TRIPLEX_FONT) return &TriplexFont;
  if (number == SMALL_FONT) return &SmallFont;
  return nullptr;
}

std::string FontFileName(int number) {
  switch (number) {
    case TRIPLEX_FONT: return "TRIPLEX.CHR";
    case SMALL_FONT: return "SMALL.CHR";
    default: return "FONT" + std::to_string(number) + ".CHR";
  }
}

// The name a font's data gives itself, if it is a plain ASCII name.
std::string NameOf(const StrokedFontData& font) {
  const void* end = std::memchr(font.FileName, 0, sizeof font.FileName);
  if (end == nullptr || font.FileName[0] == 0) return FontFileName(font.FontNumber);
  for (const char* c = font.FileName; *c != 0; ++c) {
    if (*c < 33 || *c > 126) return FontFileName(font.FontNumber);
  }
  return font.FileName;
}

bool Valid(const StrokedFontData& font) {
  if (std::memcmp(font.Magic, StrokedFontMagic, sizeof StrokedFontMagic) != 0) return false;
  if (font.Version != StrokedFontVersion) return false;
  if (font.FontNumber < 1 || font.FontNumber >= FontSlots) return false;
  if (font.CellHeight <= 0) return false;
  if (font.PointCount > 0 && font.Points == nullptr) return false;
  // The glyphs must use exactly the points there are, so that a damaged
  // count cannot send the checksum past the end of the data.
  std::uint32_t end = 0;
  for (const GlyphEntry& g : font.Glyphs) {
    if (g.Advance < 0) return false;
    end = std::max<std::uint32_t>(end, std::uint32_t{g.FirstPoint} + g.PointCount);
  }
  if (end != font.PointCount) return false;
  // Every glyph starts by lifting the pen; otherwise its first stroke would
  // be drawn from wherever the last one ended, or from the screen's corner.
  for (const GlyphEntry& g : font.Glyphs) {
    if (g.PointCount > 0 && font.Points[g.FirstPoint].NewStroke == 0) return false;
  }
  return font.Checksum == StrokedFontChecksum(font);
}

struct Scale {
  const StrokedFontData* font;
  std::int64_t mx, dx, my, dy;
};

Scale Current() {
  const auto& s = State();
  const StrokedFontData* font = Lookup(s.font);
  if (font == nullptr) font = &SmallFont;
  return {font, s.multX, s.divX, s.multY, s.divY};
}

std::int64_t CharWidth(const Scale& scale, unsigned char c) {
  if (c >= FontGlyphCount) return 0;
  return RoundDiv(scale.font->Glyphs[c].Advance * scale.mx, scale.dx * 16);
}

std::int64_t Width(const Scale& scale, std::string_view text) {
  std::int64_t width = 0;
  for (char c : text) width += CharWidth(scale, static_cast<unsigned char>(c));
  return width;
}

std::int64_t Height(const Scale& scale) { return RoundDiv(scale.font->CellHeight * scale.my, scale.dy * 16); }

int Clamp(std::int64_t v) {
  return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(v, INT32_MIN), INT32_MAX));
}

void DrawText(std::int64_t x, std::int64_t y, std::string_view text) {
  const auto& s = State();
  const Scale scale = Current();
  const std::int64_t width = Width(scale, text);
  const std::int64_t height = Height(scale);
  // Pixel (u, v) of the text's own box, u along the writing, v downward
  // across it, goes to (x0 + u, y0 + v) when horizontal; vertical text is
  // turned a quarter anticlockwise, to (x0 + v, y0 - u).
  std::int64_t x0, y0;
  const bool vertical = s.direction == VERT_DIR;
  if (!vertical) {
    x0 = s.justH == LEFT_TEXT ? x : s.justH == CENTER_TEXT ? x - width / 2 : x - width + 1;
    y0 = s.justV == TOP_TEXT ? y : s.justV == CENTER_TEXT ? y - height / 2 : y - height + 1;
  } else {
    x0 = s.justH == LEFT_TEXT ? x : s.justH == CENTER_TEXT ? x - height / 2 : x - height + 1;
    y0 = s.justV == BOTTOM_TEXT ? y : s.justV == CENTER_TEXT ? y + width / 2 : y + width - 1;
  }
  auto place = [&](std::int64_t u, std::int64_t v, std::int64_t& px, std::int64_t& py) {
    if (!vertical) {
      px = x0 + u;
      py = y0 + v;
    } else {
      px = x0 + v;
      py = y0 - u;
    }
  };
  graph_internal::Painter painter;
  const auto colour = static_cast<std::uint8_t>(s.colour);
  std::int64_t pen = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= FontGlyphCount) continue;
    const GlyphEntry& glyph = scale.font->Glyphs[c];
    std::int64_t lastX = 0, lastY = 0;
    for (std::uint32_t i = 0; i < glyph.PointCount; ++i) {
      const StrokePoint& p = scale.font->Points[glyph.FirstPoint + i];
      std::int64_t px, py;
      place(pen + RoundDiv(p.X * scale.mx, scale.dx * 16), RoundDiv(p.Y * scale.my, scale.dy * 16), px, py);
      const bool lone = p.NewStroke != 0 && (i + 1 == glyph.PointCount ||
                                             scale.font->Points[glyph.FirstPoint + i + 1].NewStroke != 0);
      if (lone) painter.Plot(px, py, colour);
      if (p.NewStroke == 0) painter.Line(lastX, lastY, px, py, colour, 1, 0xFFFF);
      lastX = px;
      lastY = py;
    }
    pen += CharWidth(scale, c);
  }
}

}  // namespace

namespace graph_internal {
void ResetFonts() {
  for (auto& slot : registered) slot.reset();
}
}  // namespace graph_internal

int registerbgifont(const StrokedFontData& font) {
  if (!Valid(font)) {
    graph_internal::SetErrorFile(NameOf(font));
    graph_internal::SetResult(grInvalidFont);
    return grInvalidFont;
  }
  auto owned = std::make_unique<OwnedFont>();
  owned->data = font;
  owned->points.assign(font.Points, font.Points + font.PointCount);
  owned->data.Points = owned->points.data();
  const int number = font.FontNumber;
  registered[static_cast<std::size_t>(number)] = std::move(owned);
  return number;
}

void settextstyle(int font, int direction, int charsize) {
  if (font < 0 || font >= FontSlots) {
    graph_internal::SetResult(grInvalidFontNum);
    return;
  }
  if (direction != HORIZ_DIR && direction != VERT_DIR) {
    graph_internal::SetResult(grError);
    return;
  }
  auto& s = State();
  if (Lookup(font) == nullptr) {
    // Only the built-in fonts exist: the default font stands in.
    graph_internal::SetErrorFile(FontFileName(font));
    graph_internal::SetResult(grFontNotFound);
    font = DEFAULT_FONT;
  }
  s.font = font;
  s.direction = direction;
  const int size = std::min(std::max(charsize, 0), 10);
  if (font == DEFAULT_FONT) {
    // The default font grows in whole steps: size n is n times its 8 pixels.
    const int n = std::max(size, 1);
    s.multX = s.multY = n;
    s.divX = s.divY = 1;
  } else if (size == USER_CHAR_SIZE) {
    // The scale given by setusercharsize.
    s.multX = s.userMultX;
    s.divX = s.userDivX;
    s.multY = s.userMultY;
    s.divY = s.userDivY;
  } else {
    s.multX = s.multY = StrokedFontSizeScale[size][0];
    s.divX = s.divY = StrokedFontSizeScale[size][1];
  }
}

void setusercharsize(int multx, int divx, int multy, int divy) {
  if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) {
    graph_internal::SetResult(grError);
    return;
  }
  auto& s = State();
  s.userMultX = s.multX = multx;
  s.userDivX = s.divX = divx;
  s.userMultY = s.multY = multy;
  s.userDivY = s.divY = divy;
}

void settextjustify(int horiz, int vert) {
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    graph_internal::SetResult(grError);
    return;
  }
  State().justH = horiz;
  State().justV = vert;
}

int textwidth(std::string_view text) { return Clamp(Width(Current(), text)); }

int textheight(std::string_view /*text*/) { return Clamp(Height(Current())); }

void outtextxy(int x, int y, std::string_view text) { DrawText(x, y, text); }

void outtext(std::string_view text) {
  auto& s = State();
  DrawText(s.x, s.y, text);
  if (s.direction == HORIZ_DIR && s.justH == LEFT_TEXT) {
    s.x = Clamp(s.x + Width(Current(), text));
  }
}
