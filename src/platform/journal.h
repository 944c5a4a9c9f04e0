// The journal of a run: everything the program took from outside, so that the
// run can be played again exactly. The program is one thread that sees input
// only through the backend's facts, time only through NowUs and randomness
// only from its seed; so a run is its seed, its arguments, whether a mouse was
// there, and for every poll the program made (Pump, Idle, Wait, counted) the
// facts that arrived during it and how far program time moved beyond what the
// poll itself says (a Wait moves it by its length, the others not at all).
//
// The bytes: a header (what the run started from), the polls, and a trailer
// (how many polls, a fingerprint of their kinds and lengths, whether the run
// ended, a CRC-32 of all before it). A journal is whole as it stands after
// any poll, so a run's journal can be saved after each input and read back
// after the run was cut off; a run played again from it goes on where the
// last saved input left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"

// Every journal ends with a trailer of this many bytes.
constexpr std::size_t JournalTrailerSize = 17;

// The most polls in a row with nothing to tell (no input, program time
// moving only by the polls' own lengths) that a journal may hold: a run
// makes a few hundred in a row at most, and playing the polls a few bytes
// could otherwise claim (billions) would keep a review or a resumed page
// busy for hours.
constexpr std::uint32_t JournalMaxQuietPolls = 4096;

// The most a poll may move program time beyond its own length, either way
// (2^44 us, half a year): a recording has nothing near it, and the sums the
// player makes stay in range.
constexpr std::int64_t JournalMaxPollMoveUs = std::int64_t{1} << 44;

// Which service call the program made into the backend.
enum class PollKind : std::uint8_t { Pump, Idle, Wait };

// What a run started from.
struct JournalStart {
  std::uint64_t seed = 0;
  bool mouse = true;                   // the backend offered a mouse
  std::vector<std::string> arguments;  // the program's command line, without its name
  std::uint64_t startUs = 0;           // program time at the start
};

// What went on at one poll.
struct JournalPoll {
  std::int64_t extraUs = 0;  // program time moved by this much beyond the poll's own length
  std::vector<InputFact> facts;
};

// Why a journal could not be read; each has one line of text.
enum class JournalError {
  None,
  NotAJournal,   // does not start as a journal does
  OtherVersion,  // written by another build of the program
  CutShort,      // its end is missing
  Damaged,       // its bytes are not what was written
};
const char* JournalErrorText(JournalError error);

// A journal read back and checked whole.
struct Journal {
  JournalStart start;
  std::uint32_t polls = 0;
  bool finished = false;                   // the run ended (its farewell was shown)
  std::uint32_t fingerprint = 0;           // of the polls' kinds and lengths
  std::vector<std::uint8_t> bytes;         // as read
  std::size_t bodyBegin = 0, bodyEnd = 0;  // the polls within `bytes`
};

// Reads `bytes` as a journal of this build; on failure `journal` is left
// unspecified.
JournalError ReadJournal(std::span<const std::uint8_t> bytes, Journal& journal);

// This build's identity, as journals carry it: a journal from another build is
// refused, because the same input could make a different run there.
std::uint64_t JournalBuildId();

// The fingerprint of a sequence of polls, one poll at a time.
std::uint32_t FingerprintPoll(std::uint32_t fingerprint, PollKind kind, std::uint32_t ms);
constexpr std::uint32_t FingerprintStart = 2166136261u;

// Writes a run's journal as it goes; the backend tells it the facts.
class JournalRecorder : public InputListener {
 public:
  explicit JournalRecorder(const JournalStart& start);
  // Goes on from a journal read back: the next poll follows its last one.
  explicit JournalRecorder(const Journal& journal);

  // A fact taken during the current poll.
  void Fact(const InputFact& fact) override;
  // The poll has returned; program time moved by `movedUs` during it.
  void EndPoll(PollKind kind, std::uint32_t ms, std::uint64_t movedUs);
  // True when input was taken since the last Bytes().
  bool InputSinceSaved() const { return inputSinceSaved_; }
  // The whole journal as it stands.
  std::vector<std::uint8_t> Bytes(bool finished);
  std::uint32_t Polls() const { return polls_; }

 private:
  void Encode(const InputFact& fact, bool last);

  std::vector<std::uint8_t> bytes_;  // header and polls so far
  std::vector<InputFact> facts_;     // of the current poll
  std::uint32_t polls_ = 0;
  std::uint32_t quietPolls_ = 0;  // since the last poll written
  std::uint32_t fingerprint_ = FingerprintStart;
  int pointerX_ = 0, pointerY_ = 0;  // the last pointer position written
  bool inputSinceSaved_ = false;
};

// Reads a checked journal's polls back, one poll at a time.
class JournalPlayer {
 public:
  explicit JournalPlayer(const Journal& journal);

  // What happened at the next poll, which the program makes as `kind`, `ms`;
  // nullopt once all the journal's polls are played.
  std::optional<JournalPoll> Next(PollKind kind, std::uint32_t ms);
  bool Done() const { return played_ == polls_; }
  // True when the polls played were the journal's (same kinds and lengths):
  // the run went as recorded. Meaningful once Done().
  bool WentAsRecorded() const { return fingerprint_ == expected_; }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  std::uint32_t polls_;
  std::uint32_t played_ = 0;
  std::uint32_t nextWritten_;  // index of the next poll with something written
  std::uint32_t fingerprint_ = FingerprintStart;
  std::uint32_t expected_;
  int pointerX_ = 0, pointerY_ = 0;
};
