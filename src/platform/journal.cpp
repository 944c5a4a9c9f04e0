/*
 * Checks a recorded run's bytes, plays its polls back, and sets a recorder up to go on from them.
 * ReadJournal tests magic, build, trailer and CRC, then decodes every poll with ReadPoll;
 * JournalPlayer and the resuming JournalRecorder walk the same body again and rely on that check.
 * Pointer positions are running sums, so each walk starts at 0, 0 and takes the polls in order.
 * Quiet polls have no bytes of their own: the next written poll counts them, and those after the
 * last one show only in the trailer's total.
 */
#include "platform/journal.h"

#include <algorithm>
#include <cstring>

#include "kelmory_build_id.h"
#include "platform/graphics/surface.h"
#include "platform/journal_format.h"

using namespace journal_format;

static_assert(TrailerSize == JournalTrailerSize);

namespace {

// One poll with something written: how many quiet polls came before it, and
// what it tells. False on bytes that are not a poll.
bool ReadPoll(Reader& in, int& pointerX, int& pointerY, std::uint64_t& quietBefore, JournalPoll& poll) {
  // The low two bits say what follows, 1 a time move and 2 facts; the rest counts quiet polls.
  // Head 14 is binary 1110: three quiet polls, then one with facts and no move. With neither bit
  // set the poll would itself be quiet, so it is refused.
  const std::uint64_t head = in.Varint();
  if (!in.Ok() || (head & 3) == 0) return false;
  quietBefore = head >> 2;
  poll.extraUs = (head & 1) != 0 ? UnZigZag(in.Varint()) : 0;
  if (poll.extraUs > JournalMaxPollMoveUs || poll.extraUs < -JournalMaxPollMoveUs) return false;
  // Callers may pass the same poll again, as ReadJournal does, so the last one's facts must go.
  poll.facts.clear();
  if ((head & 2) == 0) return in.Ok();
  for (;;) {
    // The low three bits give the kind and the top four a small value whose meaning depends on it;
    // TagLast marks the poll's final fact.
    const std::uint8_t tag = in.Byte();
    const std::uint8_t small = tag >> 4;
    InputFact fact;
    switch (tag & 7) {
      case TagKeys:
        fact.kind = InputFact::Kind::KeyCodes;
        // Up to 15 codes have their count in the tag; a 0 there means that the count follows as a
        // varint.
        fact.codes = in.Bytes(small != 0 ? small : in.Varint());
        if (fact.codes.empty()) return false;
        break;
      case TagPointer: {
        fact.kind = InputFact::Kind::Pointer;
        // A step is no longer than the screen: one longer cannot end on it,
        // and added it could overflow.
        const std::int64_t dx = UnZigZag(in.Varint());
        const std::int64_t dy = UnZigZag(in.Varint());
        if (dx <= -ScreenWidth || dx >= ScreenWidth || dy <= -ScreenHeight || dy >= ScreenHeight)
          return false;
        pointerX += static_cast<int>(dx);
        pointerY += static_cast<int>(dy);
        break;
      }
      case TagPointerNear:
        fact.kind = InputFact::Kind::Pointer;
        // Short steps, offset to stay unsigned: -8 to 7 across and -128 to 127 down. A small of 10
        // and a byte of 125 move the pointer by 2 and -3.
        pointerX += small - 8;
        pointerY += in.Byte() - 128;
        break;
      case TagButtonDown:
      case TagButtonUp:
        fact.kind = (tag & 7) == TagButtonDown ? InputFact::Kind::ButtonDown : InputFact::Kind::ButtonUp;
        fact.buttons = small;
        // The buttons are a mask of three bits with at least one set.
        if (small == 0 || small > 7) return false;
        break;
      case TagCloseRequest: fact.kind = InputFact::Kind::CloseRequest; break;
      case TagPad:
        if (small == PadStick) {
          fact.kind = InputFact::Kind::PadStick;
          fact.pad = in.Byte();
          if (fact.pad >= PadDirectionCount) return false;
        } else {
          // Codes below PadUp are presses and the others releases; the low three bits name the
          // button in both.
          fact.kind = small < PadUp ? InputFact::Kind::PadButtonDown : InputFact::Kind::PadButtonUp;
          fact.pad = small & 7;
          if (fact.pad >= PadButtonCount) return false;
        }
        break;
      default: return false;
    }
    // One test after all of a fact's reads: if the bytes ran out in any of them, the fact is not
    // kept.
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
  // This is 32-bit FNV-1a over the kind and then ms, low byte first whatever the machine's byte
  // order. A Wait of 300 ms goes in as 2, 44, 1, 0, 0.
  const std::uint8_t bytes[5] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(ms),
                                 static_cast<std::uint8_t>(ms >> 8), static_cast<std::uint8_t>(ms >> 16),
                                 static_cast<std::uint8_t>(ms >> 24)};
  for (const std::uint8_t b : bytes) fingerprint = (fingerprint ^ b) * 16777619u;
  return fingerprint;
}

JournalError ReadJournal(std::span<const std::uint8_t> bytes, Journal& journal) {
  const std::size_t size = bytes.size();
  // Compares only as many bytes as there are, so a journal cut within its magic is reported as cut
  // short, not as something else.
  const std::size_t magicSeen = std::min(size, sizeof Magic);
  if (size == 0 || std::memcmp(bytes.data(), Magic, magicSeen) != 0) return JournalError::NotAJournal;
  if (size < FixedHeader) return JournalError::CutShort;
  // Tested before the trailer and CRC, so a journal from another build is named as such even when
  // its end is missing.
  if (bytes[sizeof Magic] != Format || GetFixed(bytes.data() + sizeof Magic + 1, 8) != JournalBuildId())
    return JournalError::OtherVersion;
  if (size < FixedHeader + TrailerSize ||
      std::memcmp(bytes.data() + size - TrailerSize, TrailerMagic, sizeof TrailerMagic) != 0)
    return JournalError::CutShort;
  // The last four bytes hold the CRC itself and are left out of the sum.
  if (Crc32(bytes.first(size - 4)) != GetFixed(bytes.data() + size - 4, 4)) return JournalError::Damaged;

  journal = Journal{};
  // Everything below reads this copy, and the body is kept as offsets, so a Journal can be copied
  // or moved and still find its polls.
  journal.bytes.assign(bytes.begin(), bytes.end());
  const std::uint8_t* const data = journal.bytes.data();
  const std::uint8_t* const trailer = data + size - TrailerSize;
  // After the trailer's magic come the flags at 4, the poll count at 5, the fingerprint at 9 and
  // the CRC at 13, 17 bytes in all.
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
    if (quiet > JournalMaxQuietPolls) return JournalError::Damaged;
    // The 1 is the written poll itself: heads with 3 and 0 quiet polls make 4 + 1 = 5.
    polls += quiet + 1;
    // Tested each round, so the sum stays within the 32-bit count; the subtraction below and the
    // narrower counters of recorder and player depend on it.
    if (polls > journal.polls) return JournalError::Damaged;
  }
  // What is left are quiet polls after the last written one: 10 in the trailer and 5 read leave 5.
  if (journal.polls - polls > JournalMaxQuietPolls) return JournalError::Damaged;
  // No polls have the fingerprint of none: there is no run to find going
  // otherwise, before the program has even started.
  if (journal.polls == 0 && journal.fingerprint != FingerprintStart) return JournalError::Damaged;
  return JournalError::None;
}

// --- going on from a journal read back ----------------------------------------------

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
  // These go into the head of the next poll written. With 10 polls, 7 of them accounted for by the
  // body, 3 are still owed.
  quietPolls_ = polls_ - written;
}

// --- playing -----------------------------------------------------------------------

JournalPlayer::JournalPlayer(const Journal& journal)
    : at_(journal.bytes.data() + journal.bodyBegin),
      end_(journal.bytes.data() + journal.bodyEnd),
      polls_(journal.polls),
      expected_(journal.fingerprint) {
  // at_ and end_ point into the journal's own bytes, so the Journal must outlive the player and
  // stay unchanged.
  nextWritten_ = polls_;  // until read otherwise: nothing written
  if (at_ != end_) {
    Reader in(at_, end_);
    // Only a look ahead: at_ stays put, because Next reads this head again with its poll. A head
    // with 3 quiet polls puts the written one at index 3.
    nextWritten_ = static_cast<std::uint32_t>(in.Varint() >> 2);
  }
}

std::optional<JournalPoll> JournalPlayer::Next(PollKind kind, std::uint32_t ms) {
  // Returns before the fingerprint, so polls made after the journal's end do not disturb
  // WentAsRecorded().
  if (played_ == polls_) return std::nullopt;
  // Mixes in what the program does now, not what was recorded; a run that strays is not stopped
  // here, it shows in the final comparison.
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
      // Counted from the poll being played: at index 3, with 2 quiet polls ahead, the next written
      // one is 3 + 1 + 2 = 6.
      nextWritten_ = played_ + 1 + static_cast<std::uint32_t>(peek.Varint() >> 2);
    } else {
      // played_ cannot equal polls_ past the test at the top, so the polls that remain come back
      // empty.
      nextWritten_ = polls_;
    }
  }
  ++played_;
  return poll;
}
