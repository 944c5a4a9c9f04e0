#include "platform/journal.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kelmory_build_id.h"
#include "platform/graphics/surface.h"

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
namespace {

constexpr char Magic[8] = {'K', 'E', 'L', 'M', 'O', 'R', 'Y', 'J'};
constexpr std::uint8_t Format = 1;
constexpr char TrailerMagic[4] = {'J', 'E', 'N', 'D'};
constexpr std::size_t FixedHeader = sizeof Magic + 1 + 8;  // up to the build id
constexpr std::size_t TrailerSize = JournalTrailerSize;
static_assert(TrailerSize == 4 + 1 + 4 + 4 + 4);

// Fact tags: the kind in bits 0-2.
enum Tag : std::uint8_t {
  TagKeys = 0,         // bits 4-7: 1-15 bytes follow; 0: a varint count, then the bytes
  TagPointer = 1,      // zigzag varint steps in x and y
  TagPointerNear = 2,  // bits 4-7: the step in x + 8 (-8..7); a byte: the step in y + 128
  TagButtonDown = 3,   // bits 4-7: the buttons
  TagButtonUp = 4,
  TagCloseRequest = 5,
};
constexpr std::uint8_t TagLast = 8;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutFixed(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetFixed(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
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

// One poll with something written: how many quiet polls came before it, and
// what it tells. False on bytes that are not a poll.
bool ReadPoll(Reader& in, int& pointerX, int& pointerY, std::uint64_t& quietBefore, JournalPoll& poll) {
  const std::uint64_t head = in.Varint();
  if (!in.Ok() || (head & 3) == 0) return false;
  quietBefore = head >> 2;
  poll.extraUs = (head & 1) != 0 ? UnZigZag(in.Varint()) : 0;
  poll.facts.clear();
  if ((head & 2) == 0) return in.Ok();
  for (;;) {
    const std::uint8_t tag = in.Byte();
    const std::uint8_t small = tag >> 4;
    InputFact fact;
    switch (tag & 7) {
      case TagKeys:
        fact.kind = InputFact::Kind::KeyCodes;
        fact.codes = in.Bytes(small != 0 ? small : in.Varint());
        if (fact.codes.empty()) return false;
        break;
      case TagPointer:
        fact.kind = InputFact::Kind::Pointer;
        pointerX += static_cast<int>(UnZigZag(in.Varint()));
        pointerY += static_cast<int>(UnZigZag(in.Varint()));
        break;
      case TagPointerNear:
        fact.kind = InputFact::Kind::Pointer;
        pointerX += small - 8;
        pointerY += in.Byte() - 128;
        break;
      case TagButtonDown:
      case TagButtonUp:
        fact.kind = (tag & 7) == TagButtonDown ? InputFact::Kind::ButtonDown : InputFact::Kind::ButtonUp;
        fact.buttons = small;
        if (small == 0 || small > 7) return false;
        break;
      case TagCloseRequest: fact.kind = InputFact::Kind::CloseRequest; break;
      default: return false;
    }
    if (!in.Ok()) return false;
    if (fact.kind == InputFact::Kind::Pointer) {
      // Positions are on the screen.
      if (pointerX < 0 || pointerX >= ScreenWidth || pointerY < 0 || pointerY >= ScreenHeight) return false;
      fact.x = pointerX;
      fact.y = pointerY;
    }
    poll.facts.push_back(std::move(fact));
    if ((tag & TagLast) != 0) return true;
  }
}

}  // namespace

const char* JournalErrorText(JournalError error) {
  switch (error) {
    case JournalError::None: return "a journal of this build";
    case JournalError::NotAJournal: return "not a Kelmory journal";
    case JournalError::OtherVersion: return "recorded by another version of Kelmory";
    case JournalError::CutShort: return "cut short: its end is missing";
    case JournalError::Damaged: return "damaged";
  }
  return "damaged";
}

std::uint64_t JournalBuildId() { return KELMORY_BUILD_ID; }

std::uint32_t FingerprintPoll(std::uint32_t fingerprint, PollKind kind, std::uint32_t ms) {
  const std::uint8_t bytes[5] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(ms),
                                 static_cast<std::uint8_t>(ms >> 8), static_cast<std::uint8_t>(ms >> 16),
                                 static_cast<std::uint8_t>(ms >> 24)};
  for (const std::uint8_t b : bytes) fingerprint = (fingerprint ^ b) * 16777619u;
  return fingerprint;
}

JournalError ReadJournal(std::span<const std::uint8_t> bytes, Journal& journal) {
  const std::size_t size = bytes.size();
  const std::size_t magicSeen = std::min(size, sizeof Magic);
  if (size == 0 || std::memcmp(bytes.data(), Magic, magicSeen) != 0) return JournalError::NotAJournal;
  if (size < FixedHeader) return JournalError::CutShort;
  if (bytes[sizeof Magic] != Format || GetFixed(bytes.data() + sizeof Magic + 1, 8) != JournalBuildId())
    return JournalError::OtherVersion;
  if (size < FixedHeader + TrailerSize ||
      std::memcmp(bytes.data() + size - TrailerSize, TrailerMagic, sizeof TrailerMagic) != 0)
    return JournalError::CutShort;
  if (Crc32(bytes.first(size - 4)) != GetFixed(bytes.data() + size - 4, 4)) return JournalError::Damaged;

  journal = Journal{};
  journal.bytes.assign(bytes.begin(), bytes.end());
  const std::uint8_t* const data = journal.bytes.data();
  const std::uint8_t* const trailer = data + size - TrailerSize;
  journal.finished = (trailer[4] & 1) != 0;
  journal.polls = static_cast<std::uint32_t>(GetFixed(trailer + 5, 4));
  journal.fingerprint = static_cast<std::uint32_t>(GetFixed(trailer + 9, 4));

  Reader in(data + FixedHeader, trailer);
  JournalStart& start = journal.start;
  start.seed = 0;
  for (int i = 0; i < 8; ++i) start.seed |= std::uint64_t{in.Byte()} << (8 * i);
  const std::uint8_t flags = in.Byte();
  start.mouse = (flags & 1) != 0;
  start.startUs = in.Varint();
  const std::uint64_t count = in.Varint();
  if (!in.Ok() || (flags & ~1u) != 0 || count > 255) return JournalError::Damaged;
  for (std::uint64_t i = 0; i < count && in.Ok(); ++i) start.arguments.push_back(in.Bytes(in.Varint()));
  if (!in.Ok()) return JournalError::Damaged;

  // Every poll must read as one, and they must come to the count written.
  journal.bodyBegin = static_cast<std::size_t>(in.At() - data);
  journal.bodyEnd = size - TrailerSize;
  int x = 0, y = 0;
  std::uint64_t polls = 0;
  JournalPoll poll;
  while (!in.AtEnd()) {
    std::uint64_t quiet = 0;
    if (!ReadPoll(in, x, y, quiet, poll)) return JournalError::Damaged;
    polls += quiet + 1;
    if (polls > journal.polls) return JournalError::Damaged;
  }
  return JournalError::None;
}

// --- recording ---------------------------------------------------------------------

JournalRecorder::JournalRecorder(const JournalStart& start) {
  for (const char c : Magic) bytes_.push_back(static_cast<std::uint8_t>(c));
  bytes_.push_back(Format);
  PutFixed(bytes_, JournalBuildId(), 8);
  PutFixed(bytes_, start.seed, 8);
  bytes_.push_back(start.mouse ? 1 : 0);
  PutVarint(bytes_, start.startUs);
  PutVarint(bytes_, start.arguments.size());
  for (const std::string& argument : start.arguments) {
    PutVarint(bytes_, argument.size());
    bytes_.insert(bytes_.end(), argument.begin(), argument.end());
  }
}

JournalRecorder::JournalRecorder(const Journal& journal)
    : bytes_(journal.bytes.begin(), journal.bytes.begin() + static_cast<std::ptrdiff_t>(journal.bodyEnd)),
      polls_(journal.polls),
      fingerprint_(journal.fingerprint) {
  // Where the journal's last pointer position and its last written poll are.
  Reader in(journal.bytes.data() + journal.bodyBegin, journal.bytes.data() + journal.bodyEnd);
  std::uint32_t written = 0;
  JournalPoll poll;
  while (!in.AtEnd()) {
    std::uint64_t quiet = 0;
    if (!ReadPoll(in, pointerX_, pointerY_, quiet, poll)) break;  // read whole before
    written += static_cast<std::uint32_t>(quiet) + 1;
  }
  quietPolls_ = polls_ - written;
}

void JournalRecorder::Fact(const InputFact& fact) {
  // Moves within one poll: only where the pointer ended counts, as the
  // program reads nothing before the poll returns.
  if (fact.kind == InputFact::Kind::Pointer && !facts_.empty() &&
      facts_.back().kind == InputFact::Kind::Pointer) {
    facts_.back() = fact;
    return;
  }
  facts_.push_back(fact);
}

void JournalRecorder::Encode(const InputFact& fact, bool last) {
  const std::uint8_t lastBit = last ? TagLast : 0;
  switch (fact.kind) {
    case InputFact::Kind::KeyCodes: {
      const std::size_t n = fact.codes.size();
      if (n <= 15) {
        bytes_.push_back(static_cast<std::uint8_t>(TagKeys | lastBit | (n << 4)));
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(TagKeys | lastBit));
        PutVarint(bytes_, n);
      }
      bytes_.insert(bytes_.end(), fact.codes.begin(), fact.codes.end());
      break;
    }
    case InputFact::Kind::Pointer: {
      const int dx = fact.x - pointerX_;
      const int dy = fact.y - pointerY_;
      if (dx >= -8 && dx <= 7 && dy >= -128 && dy <= 127) {
        bytes_.push_back(static_cast<std::uint8_t>(TagPointerNear | lastBit | ((dx + 8) << 4)));
        bytes_.push_back(static_cast<std::uint8_t>(dy + 128));
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(TagPointer | lastBit));
        PutVarint(bytes_, ZigZag(dx));
        PutVarint(bytes_, ZigZag(dy));
      }
      pointerX_ = fact.x;
      pointerY_ = fact.y;
      break;
    }
    case InputFact::Kind::ButtonDown:
    case InputFact::Kind::ButtonUp: {
      const std::uint8_t kind = fact.kind == InputFact::Kind::ButtonDown ? TagButtonDown : TagButtonUp;
      bytes_.push_back(static_cast<std::uint8_t>(kind | lastBit | ((fact.buttons & 7) << 4)));
      break;
    }
    case InputFact::Kind::CloseRequest:
      bytes_.push_back(static_cast<std::uint8_t>(TagCloseRequest | lastBit));
      break;
  }
}

void JournalRecorder::EndPoll(PollKind kind, std::uint32_t ms, std::uint64_t movedUs) {
  ++polls_;
  fingerprint_ = FingerprintPoll(fingerprint_, kind, ms);
  const std::uint64_t ownUs = kind == PollKind::Wait ? std::uint64_t{ms} * 1000 : 0;
  const std::int64_t extraUs = static_cast<std::int64_t>(movedUs - ownUs);
  if (extraUs == 0 && facts_.empty()) {
    ++quietPolls_;
    return;
  }
  PutVarint(bytes_, (std::uint64_t{quietPolls_} << 2) | (extraUs != 0 ? 1 : 0) | (facts_.empty() ? 0 : 2));
  quietPolls_ = 0;
  if (extraUs != 0) PutVarint(bytes_, ZigZag(extraUs));
  for (std::size_t i = 0; i < facts_.size(); ++i) Encode(facts_[i], i + 1 == facts_.size());
  if (!facts_.empty()) inputSinceSaved_ = true;
  facts_.clear();
}

std::vector<std::uint8_t> JournalRecorder::Bytes(bool finished) {
  inputSinceSaved_ = false;
  std::vector<std::uint8_t> out;
  out.reserve(bytes_.size() + TrailerSize);
  out = bytes_;
  for (const char c : TrailerMagic) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(finished ? 1 : 0);
  PutFixed(out, polls_, 4);
  PutFixed(out, fingerprint_, 4);
  PutFixed(out, Crc32(out), 4);
  return out;
}

// --- playing -----------------------------------------------------------------------

JournalPlayer::JournalPlayer(const Journal& journal)
    : at_(journal.bytes.data() + journal.bodyBegin),
      end_(journal.bytes.data() + journal.bodyEnd),
      polls_(journal.polls),
      expected_(journal.fingerprint) {
  nextWritten_ = polls_;  // until read otherwise: nothing written
  if (at_ != end_) {
    Reader in(at_, end_);
    nextWritten_ = static_cast<std::uint32_t>(in.Varint() >> 2);
  }
}

std::optional<JournalPoll> JournalPlayer::Next(PollKind kind, std::uint32_t ms) {
  if (played_ == polls_) return std::nullopt;
  fingerprint_ = FingerprintPoll(fingerprint_, kind, ms);
  JournalPoll poll;
  if (played_ == nextWritten_) {
    // ReadJournal has read all of it already: it reads.
    Reader in(at_, end_);
    std::uint64_t quiet = 0;
    ReadPoll(in, pointerX_, pointerY_, quiet, poll);
    at_ = in.At();
    if (at_ != end_) {
      Reader peek(at_, end_);
      nextWritten_ = played_ + 1 + static_cast<std::uint32_t>(peek.Varint() >> 2);
    } else {
      nextWritten_ = polls_;
    }
  }
  ++played_;
  return poll;
}
