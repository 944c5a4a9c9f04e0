// Build-time generator of the text screen's 8x16 font. Reads a Linux console
// font (PSF version 1, gzip-compressed or not, with its table of Unicode
// characters) and writes a C++ source with one 16-byte glyph for each
// printable ASCII character, so that the program reads no font file at run
// time.
//
//   kelmory_consolefontgen <font.psf.gz> <out.cpp>
//
// The glyph of a character is found through the font's Unicode table, not by
// its position: console fonts order their glyphs in many ways.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The inflater of stb_image (Debian's libstb-dev), a private copy for this
// tool. Included as a system header, so its code is not held to this
// project's warning set.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

constexpr int GlyphHeight = 16;

bool Fail(const std::string& message) {
  std::cerr << "kelmory_consolefontgen: " << message << "\n";
  return false;
}

// Unpacks a gzip member (RFC 1952) into `out`.
bool Gunzip(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  if (in.size() < 18 || in[0] != 0x1f || in[1] != 0x8b || in[2] != 8) {
    return Fail("not a gzip file");
  }
  const std::uint8_t flags = in[3];
  std::size_t pos = 10;
  if (flags & 4) {  // FEXTRA
    if (pos + 2 > in.size()) return Fail("truncated gzip header");
    pos += 2 + static_cast<std::size_t>(in[pos] | (in[pos + 1] << 8));
  }
  for (std::uint8_t zeroEnded : {std::uint8_t{8}, std::uint8_t{16}}) {  // FNAME, FCOMMENT
    if (!(flags & zeroEnded)) continue;
    while (pos < in.size() && in[pos] != 0) ++pos;
    ++pos;
  }
  if (flags & 2) pos += 2;  // FHCRC
  if (pos + 8 > in.size()) return Fail("truncated gzip file");
  const std::size_t end = in.size() - 8;
  const std::uint32_t size = std::uint32_t{in[end + 4]} | (std::uint32_t{in[end + 5]} << 8) |
                             (std::uint32_t{in[end + 6]} << 16) | (std::uint32_t{in[end + 7]} << 24);
  // The trailer is handed over too: the inflater reads ahead of the end of
  // the compressed data (in a PNG the checksum follows it).
  int length = 0;
  char* data = stbi_zlib_decode_noheader_malloc(reinterpret_cast<const char*>(in.data() + pos),
                                                static_cast<int>(in.size() - pos), &length);
  if (data == nullptr) return Fail("the gzip data does not inflate");
  out.assign(data, data + length);
  std::free(data);
  if (out.size() != size) return Fail("the gzip data has the wrong length");
  return true;
}

struct ConsoleFont {
  std::size_t glyphCount = 0;
  std::vector<std::uint8_t> data;
  std::map<std::uint32_t, std::size_t> glyphOf;  // Unicode -> glyph index
};

constexpr std::size_t Psf1Header = 4;

// Reads a PSF1 font of 8x16 glyphs (the kind Debian's console fonts are)
// with its Unicode table.
bool ReadPsf(std::vector<std::uint8_t> bytes, ConsoleFont& font) {
  font.data = std::move(bytes);
  const std::vector<std::uint8_t>& b = font.data;
  if (b.size() < Psf1Header || b[0] != 0x36 || b[1] != 0x04) return Fail("not a PSF1 font");
  const std::uint8_t mode = b[2];
  if (b[3] != GlyphHeight) return Fail("the glyphs are not 16 rows high");
  if (!(mode & 0x02)) return Fail("the font has no Unicode table");
  font.glyphCount = (mode & 0x01) ? 512 : 256;
  std::size_t pos = Psf1Header + font.glyphCount * GlyphHeight;
  if (pos > b.size()) return Fail("truncated font");

  // The table: for each glyph its characters (16-bit), then sequences of
  // combined characters after 0xFFFE (skipped), then 0xFFFF.
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (pos + 2 > b.size()) return Fail("truncated Unicode table");
      const std::uint32_t code = std::uint32_t{b[pos]} | (std::uint32_t{b[pos + 1]} << 8);
      pos += 2;
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) {
        inSequence = true;
        continue;
      }
      if (!inSequence) font.glyphOf.emplace(code, glyph);
    }
  }
  return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot read " + path);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelmory_consolefontgen <font.psf[.gz]> <out.cpp>\n";
    return 2;
  }
  std::vector<std::uint8_t> raw;
  if (!ReadFile(argv[1], raw)) return 1;
  std::vector<std::uint8_t> psf;
  if (raw.size() >= 2 && raw[0] == 0x1f && raw[1] == 0x8b) {
    if (!Gunzip(raw, psf)) return 1;
  } else {
    psf = std::move(raw);
  }
  ConsoleFont font;
  if (!ReadPsf(std::move(psf), font)) {
    std::cerr << "kelmory_consolefontgen: in " << argv[1] << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by kelmory_consolefontgen from " << argv[1] << ". Do not edit.\n"
      << "#include \"platform/text_screen.h\"\n\n"
      << "const std::uint8_t TextGlyphs[256][TextGlyphHeight] = {\n";
  for (int code = 0; code < 256; ++code) {
    std::array<std::uint8_t, GlyphHeight> rows{};
    // Printable ASCII only; other bytes show as a blank cell.
    if (code >= 32 && code < 127) {
      const auto found = font.glyphOf.find(static_cast<std::uint32_t>(code));
      if (found == font.glyphOf.end()) {
        std::cerr << "kelmory_consolefontgen: " << argv[1] << " has no glyph for '" << static_cast<char>(code)
                  << "'\n";
        return 1;
      }
      const std::uint8_t* glyph = font.data.data() + Psf1Header + found->second * GlyphHeight;
      std::copy(glyph, glyph + GlyphHeight, rows.begin());
    }
    out << "    {";
    for (int row = 0; row < GlyphHeight; ++row) {
      out << "0x" << std::hex << std::setw(2) << std::setfill('0') << int{rows[static_cast<std::size_t>(row)]}
          << std::dec << (row + 1 < GlyphHeight ? ", " : "");
    }
    out << "},";
    if (code >= 32 && code < 127 && code != '\\') out << "  // " << static_cast<char>(code);
    out << "\n";
  }
  out << "};\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "kelmory_consolefontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
