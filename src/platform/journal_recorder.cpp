// Recording a run's journal: the header, each poll as it ends, and the
// trailer whenever the journal is taken (journal_format.h has the layout).
#include <string>

#include "platform/journal.h"
#include "platform/journal_format.h"

using namespace journal_format;

// The header is written once, here. bytes_ never receives a trailer, so polls can be appended to
// it for as long as the run lasts. Each argument's length precedes its bytes, so no separator is
// needed and an argument may contain any byte.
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

// Holds facts back until EndPoll, since the last one must be marked. Only neighbouring moves
// merge: move, button, move stays three facts, which keeps the position the button was pressed at.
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
      // The short form takes two bytes. A step of 3 and -5 puts 11 in the high bits, giving tag
      // 0xB2 (0xBA as the last fact), then the byte 123.
      if (dx >= -8 && dx <= 7 && dy >= -128 && dy <= 127) {
        bytes_.push_back(static_cast<std::uint8_t>(TagPointerNear | lastBit | ((dx + 8) << 4)));
        bytes_.push_back(static_cast<std::uint8_t>(dy + 128));
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(TagPointer | lastBit));
        PutVarint(bytes_, ZigZag(dx));
        PutVarint(bytes_, ZigZag(dy));
      }
      // Updated after either form, so that steps added up by a reader arrive at the same position.
      // Moves dropped by Fact never get here and leave no gap.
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
    case InputFact::Kind::PadButtonDown:
    case InputFact::Kind::PadButtonUp: {
      const std::uint8_t up = fact.kind == InputFact::Kind::PadButtonUp ? PadUp : 0;
      // The shift binds tighter than the bitwise or. Button 2 going up gives 2 | 8 = 10, so tag
      // 0xA6, or 0xAE as the last fact. Buttons end at 6, so releases reach 14 at most and 15
      // remains free for the stick.
      bytes_.push_back(static_cast<std::uint8_t>(TagPad | lastBit | ((fact.pad & 7) | up) << 4));
      break;
    }
    case InputFact::Kind::PadStick:
      bytes_.push_back(static_cast<std::uint8_t>(TagPad | lastBit | PadStick << 4));
      bytes_.push_back(fact.pad);
      break;
  }
}

// Every poll enters the count and the fingerprint, but one that took its expected time and brought
// no facts is merely counted as quiet. Example: after three quiet polls, a 10 ms wait that moved
// time by 10250 us and brought a key writes 3 << 2 | 1 | 2 = 15, then ZigZag(250) = 500, then the
// fact.
void JournalRecorder::EndPoll(PollKind kind, std::uint32_t ms, std::uint64_t movedUs) {
  ++polls_;
  fingerprint_ = FingerprintPoll(fingerprint_, kind, ms);
  const std::uint64_t ownUs = kind == PollKind::Wait ? std::uint64_t{ms} * 1000 : 0;
  // A wait cut short wraps in the unsigned subtraction and comes out negative after the cast: 4 ms
  // passed of 10 gives -6000, written as 11999.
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

// The trailer goes on a copy, so recording can continue afterwards. Quiet polls at the very end
// have no entry of their own; the poll count in the trailer includes them.
std::vector<std::uint8_t> JournalRecorder::Bytes(bool finished) {
  inputSinceSaved_ = false;
  std::vector<std::uint8_t> out;
  out.reserve(bytes_.size() + TrailerSize);
  out = bytes_;
  for (const char c : TrailerMagic) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(finished ? 1 : 0);
  PutFixed(out, polls_, 4);
  PutFixed(out, fingerprint_, 4);
  // Must come last: the checksum is worked out over all that `out` holds, trailer fields included,
  // before its own four bytes are added.
  PutFixed(out, Crc32(out), 4);
  return out;
}
