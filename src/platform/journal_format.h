// The byte layout of a journal (platform/journal.h) and the small codings
// its reader and its recorder share; private to journal.cpp and
// journal_recorder.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/crc32.h"

// The bytes of a journal:
//   header   "KELMORYJ", format (1 byte), build id (8), seed (8), flags (1:
//            bit 0 a mouse), program time at the start (varint), the
//            argument count and each argument (varint length, bytes)
//   polls    for each poll with something to tell, in order:
//              varint  polls passed over before it (nothing to tell) << 2
//                      | 1 when program time moved beyond the poll's length
//                      | 2 when facts follow
//              [zigzag varint: that move in microseconds]
//              [facts: a tag byte each, bits 0-2 the kind, bit 3 set on the
//               poll's last fact, bits 4-7 a small value; then its data]
//   trailer  "JEND", flags (1: bit 0 the run ended), polls (4), fingerprint
//            (4), CRC-32 of everything before it (4)
// Numbers of fixed size are little-endian. A pointer position is written as
// the step from the last one written.
namespace journal_format {

constexpr char Magic[8] = {'K', 'E', 'L', 'M', 'O', 'R', 'Y', 'J'};
constexpr std::uint8_t Format = 1;
constexpr char TrailerMagic[4] = {'J', 'E', 'N', 'D'};
constexpr std::size_t FixedHeader = sizeof Magic + 1 + 8;  // up to the build id
constexpr std::size_t TrailerSize = 4 + 1 + 4 + 4 + 4;

// Fact tags: the kind in bits 0-2.
enum Tag : std::uint8_t {
  TagKeys = 0,         // bits 4-7: 1-15 bytes follow; 0: a varint count, then the bytes
  TagPointer = 1,      // zigzag varint steps in x and y
  TagPointerNear = 2,  // bits 4-7: the step in x + 8 (-8..7); a byte: the step in y + 128
  TagButtonDown = 3,   // bits 4-7: the buttons
  TagButtonUp = 4,
  TagCloseRequest = 5,
  // Bits 4-7: a PadButton that went down (0-6) or, plus 8, up; 15: the
  // pads' stick, its PadDirection in the byte that follows.
  TagPad = 6,
};
constexpr std::uint8_t PadUp = 8, PadStick = 15;
constexpr std::uint8_t TagLast = 8;

using ::Crc32;

inline void PutFixed(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::uint64_t GetFixed(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

inline void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

inline std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

inline std::int64_t UnZigZag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Reads the bytes between two pointers; any read past the end, or a number
// too long, makes it fail for good.
class Reader {
 public:
  Reader(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == end_; }
  const std::uint8_t* At() const { return at_; }

  std::uint8_t Byte() {
    if (!ok_ || at_ == end_) return Fail();
    return *at_++;
  }
  std::uint64_t Varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      value |= std::uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return ok_ ? value : 0;
    }
    return Fail();
  }
  std::string Bytes(std::uint64_t n) {
    if (!ok_ || n > static_cast<std::uint64_t>(end_ - at_)) {
      Fail();
      return {};
    }
    std::string s(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(n));
    at_ += n;
    return s;
  }

 private:
  std::uint8_t Fail() {
    ok_ = false;
    at_ = end_;
    return 0;
  }
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

}  // namespace journal_format
