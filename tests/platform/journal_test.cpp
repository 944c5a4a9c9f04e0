// The journal's bytes: what is written reads back the same, poll by poll; a
// journal goes on from one read back; and bytes that are not a whole journal
// of this build are refused with the right reason.
#include "platform/journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"

namespace {

// The codes are a counted string, so a key code may hold a zero byte, as the one in SamplePolls
// does.
InputFact Keys(std::string codes) {
  InputFact f;
  f.kind = InputFact::Kind::KeyCodes;
  f.codes = std::move(codes);
  return f;
}
InputFact Pointer(int x, int y) {
  InputFact f;
  f.kind = InputFact::Kind::Pointer;
  f.x = x;
  f.y = y;
  return f;
}
InputFact Button(InputFact::Kind kind, std::uint16_t buttons) {
  InputFact f;
  f.kind = kind;
  f.buttons = buttons;
  return f;
}
InputFact Close() {
  InputFact f;
  f.kind = InputFact::Kind::CloseRequest;
  return f;
}

// The pad field is not compared, so this will not do for gamepad facts: PadFactsReadBackAsWritten
// checks kind and pad itself.
bool Same(const InputFact& a, const InputFact& b) {
  return a.kind == b.kind && a.codes == b.codes && a.x == b.x && a.y == b.y && a.buttons == b.buttons;
}

struct Poll {
  PollKind kind;
  std::uint32_t ms;
  // The whole time the poll moved the clock, a wait's own length included: a Wait of 500 ms with
  // 500000 here has nothing beyond its length.
  std::uint64_t movedUs;
  std::vector<InputFact> facts;
};

// Polls with every kind of fact and of time move: quiet ones between, keys
// short and long, pointer steps small and large (to the screen's corners),
// buttons, a wait cut short, an idle that waited long.
std::vector<Poll> SamplePolls() {
  // The string with the zero byte needs its length 2 given, or it would end up empty. The Wait of
  // 1500 ms that moved only 640000 us is the one cut short, and the Wait after it makes up the
  // other 860 ms. Two quiet pumps stand side by side so that a journal can be cut between them.
  return {
      {PollKind::Pump, 0, 0, {}},
      {PollKind::Idle, 0, 1234, {}},
      {PollKind::Pump, 0, 0, {Keys("y")}},
      {PollKind::Wait, 500, 500000, {}},
      {PollKind::Wait, 75, 75000, {Keys(std::string("\0\x48", 2))}},
      {PollKind::Idle, 0, 7'654'321, {Pointer(3, 200), Button(InputFact::Kind::ButtonDown, 1)}},
      {PollKind::Pump, 0, 0, {Pointer(639, 479), Pointer(0, 0), Button(InputFact::Kind::ButtonUp, 1)}},
      {PollKind::Pump, 0, 0, {Pointer(5, 120)}},
      {PollKind::Idle, 0, 0, {Keys(std::string(40, 'k'))}},
      {PollKind::Pump, 0, 0, {}},
      {PollKind::Pump, 0, 0, {}},
      {PollKind::Wait, 1500, 640000, {Button(InputFact::Kind::ButtonDown, 6), Close()}},
      {PollKind::Wait, 860, 860000, {}},
      {PollKind::Idle, 0, 1000, {}},
  };
}

JournalStart SampleStart() {
  JournalStart start;
  start.seed = 0x0123456789ABCDEFu;
  start.mouse = false;
  // The empty argument and the one of 255 characters try both ends of the argument lengths.
  start.arguments = {"EASY", "", std::string(255, 'x')};
  start.startUs = 42;
  return start;
}

// Consecutive pointer facts in one poll are kept as the last one alone.
std::vector<InputFact> AsKept(const std::vector<InputFact>& facts) {
  // A poll with Pointer(639, 479), Pointer(0, 0) and a button up becomes Pointer(0, 0) and the
  // button up. Two pointer facts with another fact between them both stay, since the order against
  // buttons and keys matters.
  std::vector<InputFact> kept;
  for (const InputFact& f : facts) {
    if (f.kind == InputFact::Kind::Pointer && !kept.empty() && kept.back().kind == InputFact::Kind::Pointer) {
      kept.back() = f;
    } else {
      kept.push_back(f);
    }
  }
  return kept;
}

// Facts come before the EndPoll of the poll that took them: EndPoll closes the poll, and facts
// given after it belong to the next one.
void RecordPolls(JournalRecorder& recorder, const std::vector<Poll>& polls) {
  for (const Poll& p : polls) {
    for (const InputFact& f : p.facts) recorder.Fact(f);
    recorder.EndPoll(p.kind, p.ms, p.movedUs);
  }
}

// The journal the damage tests start from. It is built anew on each call with nothing taken from
// outside, so two calls with the same argument can be compared byte for byte.
std::vector<std::uint8_t> Sample(bool finished = false) {
  JournalRecorder recorder(SampleStart());
  RecordPolls(recorder, SamplePolls());
  return recorder.Bytes(finished);
}

TEST(Journal, WhatIsWrittenReadsBackPollByPoll) {
  const std::vector<Poll> polls = SamplePolls();
  Journal journal;
  ASSERT_EQ(ReadJournal(Sample(true), journal), JournalError::None);
  EXPECT_EQ(journal.start.seed, SampleStart().seed);
  EXPECT_FALSE(journal.start.mouse);
  EXPECT_EQ(journal.start.arguments, SampleStart().arguments);
  EXPECT_EQ(journal.start.startUs, 42u);
  EXPECT_TRUE(journal.finished);
  EXPECT_EQ(journal.polls, polls.size());

  JournalPlayer player(journal);
  for (std::size_t i = 0; i < polls.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(player.Done());
    const auto poll = player.Next(polls[i].kind, polls[i].ms);
    ASSERT_TRUE(poll.has_value());
    // Only a wait has a length of its own, and extraUs is what the clock moved beyond it. For the
    // wait cut short this is 640000 - 1500000 = -860000, so the difference must be signed.
    const std::int64_t own = polls[i].kind == PollKind::Wait ? std::int64_t{polls[i].ms} * 1000 : 0;
    EXPECT_EQ(poll->extraUs, static_cast<std::int64_t>(polls[i].movedUs) - own);
    const std::vector<InputFact> want = AsKept(polls[i].facts);
    ASSERT_EQ(poll->facts.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(Same(poll->facts[k], want[k])) << "fact " << k;
  }
  EXPECT_TRUE(player.Done());
  EXPECT_TRUE(player.WentAsRecorded());
  // Past the last poll the player gives nothing rather than an empty poll, so a caller can tell
  // the end from quiet.
  EXPECT_FALSE(player.Next(PollKind::Pump, 0).has_value());
}

TEST(Journal, PollsOfOtherKindsOrLengthsAreSeenNotToGoAsRecorded) {
  const std::vector<Poll> polls = SamplePolls();
  Journal journal;
  ASSERT_EQ(ReadJournal(Sample(), journal), JournalError::None);
  for (const bool otherKind : {false, true}) {
    JournalPlayer player(journal);
    for (std::size_t i = 0; i < polls.size(); ++i) {
      PollKind kind = polls[i].kind;
      std::uint32_t ms = polls[i].ms;
      // Poll 3 is the Wait of 500 ms. It is asked for either as an Idle or as a Wait of 501 ms,
      // one change at a time, so that kind and length are each shown to count.
      if (i == 3 && otherKind) kind = PollKind::Idle;
      if (i == 3 && !otherKind) ms += 1;
      player.Next(kind, ms);
    }
    // The player does not stop at the difference: the polls are handed out to the end, and only
    // WentAsRecorded tells that the run took another course.
    EXPECT_TRUE(player.Done());
    EXPECT_FALSE(player.WentAsRecorded()) << (otherKind ? "another kind" : "another length");
  }
}

TEST(Journal, AJournalReadBackGoesOnAsIfNeverCutOff) {
  const std::vector<Poll> polls = SamplePolls();
  // Both ends are tried: a cut of 0 goes on from a journal without polls, and a cut of
  // polls.size() adds nothing to a full one. A cut of 10 falls between two quiet pumps, so the
  // count of quiet polls still open has to be taken over from the journal read, or the bytes would
  // differ.
  for (std::size_t cut = 0; cut <= polls.size(); ++cut) {
    SCOPED_TRACE(cut);
    JournalRecorder first(SampleStart());
    RecordPolls(first, {polls.begin(), polls.begin() + static_cast<std::ptrdiff_t>(cut)});
    Journal read;
    ASSERT_EQ(ReadJournal(first.Bytes(false), read), JournalError::None);
    EXPECT_FALSE(read.finished);
    // Built from the journal alone, without SampleStart: seed, arguments and start time have to
    // come out of what was read.
    JournalRecorder goingOn(read);
    RecordPolls(goingOn, {polls.begin() + static_cast<std::ptrdiff_t>(cut), polls.end()});
    EXPECT_EQ(goingOn.Bytes(true), Sample(true));
  }
}

TEST(Journal, InputSinceSavedMeansAPollTookFacts) {
  JournalRecorder recorder(SampleStart());
  recorder.EndPoll(PollKind::Idle, 0, 5000);
  EXPECT_FALSE(recorder.InputSinceSaved()) << "time alone is no input";
  recorder.Fact(Keys("n"));
  EXPECT_FALSE(recorder.InputSinceSaved()) << "until its poll has returned";
  recorder.EndPoll(PollKind::Pump, 0, 0);
  EXPECT_TRUE(recorder.InputSinceSaved());
  // The bytes are not looked at; the call itself is what counts, as taking them marks the input so
  // far as saved.
  recorder.Bytes(false);
  EXPECT_FALSE(recorder.InputSinceSaved());
}

TEST(Journal, AQuietPollCostsNothingAndAKeyTwoBytes) {
  JournalRecorder recorder(SampleStart());
  const std::size_t empty = recorder.Bytes(false).size();
  // The waits move the clock by exactly their own 10 ms and the pumps not at all, so there is no
  // extra time to write. Such polls are only counted, in the trailer's number of fixed width,
  // which is why the size stays the same.
  for (int i = 0; i < 1000; ++i)
    recorder.EndPoll(i % 2 == 0 ? PollKind::Pump : PollKind::Wait, 10, i % 2 == 0 ? 0 : 10000);
  EXPECT_EQ(recorder.Bytes(false).size(), empty);
  recorder.Fact(Keys("y"));
  recorder.EndPoll(PollKind::Pump, 0, 0);
  // The count of quiet polls before it (1000) takes two bytes, the key two.
  EXPECT_EQ(recorder.Bytes(false).size(), empty + 4);
}

// --- refused journals ---------------------------------------------------------------

constexpr std::size_t BuildIdAt = 9;  // after the 8-byte mark and the format byte
// Four bytes of mark, one that WithPolls writes as 0, and four each for the count of polls, the
// fingerprint and the checksum: 4 + 1 + 4 + 4 + 4 = 17.
constexpr std::size_t TrailerSize = 17;

TEST(Journal, BytesThatAreNotAJournalAreSaidToBeNone) {
  // The third text shares its first seven letters with the program's name, so a likeness at the
  // start is not enough to pass for a journal.
  const std::vector<std::string> others = {"", "#!/bin/sh\necho hello\n",
                                           "KELMORYX and more bytes than a header", std::string(64, '\0')};
  for (const std::string& text : others) {
    Journal journal;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(ReadJournal(bytes, journal), JournalError::NotAJournal) << text;
  }
}

TEST(Journal, EveryShorterPieceOfAJournalIsCutShort) {
  const std::vector<std::uint8_t> whole = Sample();
  // Starts at one byte because no bytes at all are NotAJournal, as the test above has it. From the
  // first byte on, a piece that agrees with the mark counts as a journal with its end missing.
  for (std::size_t n = 1; n < whole.size(); ++n) {
    Journal journal;
    EXPECT_EQ(ReadJournal(std::span(whole).first(n), journal), JournalError::CutShort) << n << " bytes";
  }
}

TEST(Journal, AnotherBuildsJournalIsFromAnotherVersion) {
  // The format byte, then the first and the last of the build id's eight bytes. The checksum no
  // longer fits these bytes either, so OtherVersion as the answer shows that the version is judged
  // before the damage.
  for (const std::size_t at : {std::size_t{8}, BuildIdAt, BuildIdAt + 7}) {
    std::vector<std::uint8_t> bytes = Sample();
    bytes[at] ^= 0x10;
    Journal journal;
    EXPECT_EQ(ReadJournal(bytes, journal), JournalError::OtherVersion) << "byte " << at;
    // Also when it is cut short as well: the version is what it says first.
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(ReadJournal(bytes, journal), JournalError::OtherVersion) << "byte " << at;
  }
}

TEST(Journal, AnyByteChangedAfterTheBuildIdIsDamage) {
  const std::vector<std::uint8_t> whole = Sample();
  const std::size_t trailer = whole.size() - TrailerSize;
  // Starts at byte 17, just after the build id, and runs through the trailer too, checksum
  // included. Flipping the lowest and the highest bit in turn shows that neither end of a byte
  // goes unchecked.
  for (std::size_t at = BuildIdAt + 8; at < whole.size(); ++at) {
    for (const std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
      std::vector<std::uint8_t> bytes = whole;
      bytes[at] ^= flip;
      Journal journal;
      const JournalError error = ReadJournal(bytes, journal);
      // The trailer's mark changed reads as a missing end.
      const bool mark = at >= trailer && at < trailer + 4;
      EXPECT_EQ(error, mark ? JournalError::CutShort : JournalError::Damaged) << "byte " << at;
    }
  }
}

// A CRC-32 of our own, to write journals whose checksum is right but whose
// polls are not.
std::uint32_t Crc(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  // The register starts as all ones and is inverted at the end, as CRC-32 has it. Without both
  // steps the sums would not agree with those ReadJournal works out.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    // Takes the byte lowest bit first. 0 - (crc & 1) is all ones when the bit falling out is 1 and
    // zero otherwise, so the polynomial is mixed in only for a 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::vector<std::uint8_t> WithPolls(std::vector<std::uint8_t> body, std::uint32_t polls,
                                    std::uint32_t fingerprint = FingerprintStart) {
  // A journal without polls is just its header and trailer. With the trailer cut off, what remains
  // is a header of this build, and the body given can follow it directly.
  JournalRecorder recorder(JournalStart{});
  std::vector<std::uint8_t> bytes = recorder.Bytes(false);
  bytes.resize(bytes.size() - TrailerSize);
  bytes.insert(bytes.end(), body.begin(), body.end());
  const char mark[4] = {'J', 'E', 'N', 'D'};
  bytes.insert(bytes.end(), mark, mark + 4);
  bytes.push_back(0);
  // Lowest byte first, as the two numbers below: 4097, which is 0x1001, is written 01 10 00 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(polls >> (8 * i)));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(fingerprint >> (8 * i)));
  // Taken over everything before it, the trailer's mark and numbers included, so it must come
  // after them and before its own four bytes.
  const std::uint32_t crc = Crc(bytes, bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return bytes;
}

TEST(Journal, PollsThatDoNotReadAsPollsAreDamageEvenWithTheRightChecksum) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    std::uint32_t polls;
    JournalError error;
  };
  // A poll opens with a varint: bit 0 says that time moved, bit 1 that facts follow, and the rest
  // counts the quiet polls before it. 82 80 01 is 16386 = 4096 * 4 + 2, so 4096 quiet polls and
  // then facts. In a fact byte the low three bits give the kind, 8 marks the poll's last fact, and
  // the high four bits belong to the kind: 0x18 is one key, while 0x38 promises three and only y
  // follows.
  const Case cases[] = {
      {"a key, as written", {0x02, 0x18, 'y'}, 1, JournalError::None},
      {"more polls than counted", {0x02, 0x18, 'y'}, 0, JournalError::Damaged},
      {"a poll with nothing to tell", {0x00}, 1, JournalError::Damaged},
      {"a fact of no known kind", {0x02, 0x0F}, 1, JournalError::Damaged},
      {"keys running past the end", {0x02, 0x38, 'y'}, 1, JournalError::Damaged},
      {"no key at all", {0x02, 0x08, 0x00}, 1, JournalError::Damaged},
      {"a button of no mouse", {0x02, 0x8B}, 1, JournalError::Damaged},
      {"the pointer off the screen", {0x02, 0x09, 0x01, 0x00}, 1, JournalError::Damaged},
      // To x = 10, then a step of 2^31 - 4: added, it would overflow.
      {"a pointer step past any screen",
       {0x02, 0x01, 0x14, 0x00, 0x09, 0xF8, 0xFF, 0xFF, 0xFF, 0x0F, 0x00},
       1,
       JournalError::Damaged},
      {"a pointer step of the most a varint holds",
       {0x02, 0x09, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00},
       1,
       JournalError::Damaged},
      {"a fact without its last mark", {0x02, 0x05}, 1, JournalError::Damaged},
      // Quiet polls, at most JournalMaxQuietPolls (4096) in a row: after
      // the last poll written, before one, or with none written at all.
      {"4096 quiet polls after the last", {0x02, 0x18, 'y'}, 1 + 4096, JournalError::None},
      {"4097 quiet polls after the last", {0x02, 0x18, 'y'}, 1 + 4097, JournalError::Damaged},
      {"4096 quiet polls before a key", {0x82, 0x80, 0x01, 0x18, 'y'}, 4097, JournalError::None},
      {"4097 quiet polls before a key", {0x86, 0x80, 0x01, 0x18, 'y'}, 4098, JournalError::Damaged},
      {"billions of quiet polls before a key",
       {0xFA, 0xFF, 0xFF, 0xFF, 0x3F, 0x18, 'y'},
       0xFFFFFFFF,
       JournalError::Damaged},
      {"4096 quiet polls and nothing written", {}, 4096, JournalError::None},
      {"4097 quiet polls and nothing written", {}, 4097, JournalError::Damaged},
      // A poll moves program time by at most JournalMaxPollMoveUs (2^44 us)
      // beyond its own length, either way.
      {"time moved by 2^44 us", {0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08}, 1, JournalError::None},
      {"time moved by 2^44 + 1 us",
       {0x01, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08},
       1,
       JournalError::Damaged},
      {"time moved back by 2^44 us", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 1, JournalError::None},
      {"time moved back by 2^44 + 1 us",
       {0x01, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08},
       1,
       JournalError::Damaged},
      {"time moved by the most a number holds",
       {0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       1,
       JournalError::Damaged},
      {"a number that never ends",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       1,
       JournalError::Damaged},
  };
  // Pointer steps and times are zigzag numbers, even ones forwards and odd ones back: 0x14 is +10
  // and 0x01 is -1, which takes the pointer from 0 off the screen. In the case of billions, the
  // 0xFFFFFFFE quiet polls and the key add up to the 0xFFFFFFFF counted, so the count is right and
  // the limit on quiet polls alone has to refuse it.
  for (const Case& c : cases) {
    Journal journal;
    EXPECT_EQ(ReadJournal(WithPolls(c.body, c.polls), journal), c.error) << c.what;
  }
}

// A journal of no polls has the fingerprint of none: with another one it
// would go otherwise than recorded before the program had started.
TEST(Journal, NoPollsWithAnotherFingerprintIsDamage) {
  // One Journal serves all three reads, so a read that succeeds must not depend on the target
  // being fresh.
  Journal journal;
  EXPECT_EQ(ReadJournal(WithPolls({}, 0), journal), JournalError::None);
  EXPECT_EQ(ReadJournal(WithPolls({}, 0, FingerprintStart + 1), journal), JournalError::Damaged);
  // With polls, a fingerprint is only known once they are played.
  EXPECT_EQ(ReadJournal(WithPolls({0x02, 0x18, 'y'}, 1, FingerprintStart + 1), journal), JournalError::None);
}

// Played, a poll that says program time moved back (more than the poll's
// own length) leaves it where it was: a journal cannot turn the clock back.
TEST(Journal, APollCannotTurnProgramTimeBack) {
  Journal journal;
  // One poll, time moved by -64 us (zigzag 127); the run starts at 0.
  ASSERT_EQ(ReadJournal(WithPolls({0x01, 0x7F}, 1), journal), JournalError::None);
  // The whole program is run rather than a JournalPlayer alone, because the player only reports
  // the extra time. Whether the clock goes back is decided where that time is added to it.
  HeadlessBackend io;
  RunJournal run;
  run.play = &journal;
  run.pace = JournalPace::AtOnce;
  RunProgram(io, 0, nullptr, ProgramSequence, run);
  // The clock is unsigned and starts at 0: taking 64 us off it would wrap round to nearly 2^64,
  // far above this bound of one second.
  EXPECT_LT(io.NowUs(), 1000000u);
}

TEST(Journal, EveryErrorHasItsLine) {
  // JournalError::None is left out, as it is no error to tell of. The texts must hold no line end,
  // since they are printed as part of a single line.
  for (const JournalError e : {JournalError::NotAJournal, JournalError::OtherVersion, JournalError::CutShort,
                               JournalError::Damaged}) {
    const std::string text = JournalErrorText(e);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
  EXPECT_STRNE(JournalErrorText(JournalError::CutShort), JournalErrorText(JournalError::Damaged));
}

}  // namespace

// Gamepads' facts: every control down and up, every stick direction, as
// written and read back.
TEST(Journal, PadFactsReadBackAsWritten) {
  std::vector<InputFact> facts;
  for (const auto kind : {InputFact::Kind::PadButtonDown, InputFact::Kind::PadButtonUp}) {
    for (int b = 0; b < PadButtonCount; ++b) {
      InputFact f;
      f.kind = kind;
      f.pad = static_cast<std::uint8_t>(b);
      facts.push_back(f);
    }
  }
  // Runs downwards so that direction 0 comes last. The facts stand one after another in a single
  // poll, and unlike pointer facts they must all be kept, as the comparison of sizes below asks.
  for (int d = PadDirectionCount - 1; d >= 0; --d) {
    InputFact f;
    f.kind = InputFact::Kind::PadStick;
    f.pad = static_cast<std::uint8_t>(d);
    facts.push_back(f);
  }
  JournalRecorder recorder(SampleStart());
  // A quiet poll comes first, so the facts are read from a poll that also carries a count of quiet
  // ones before it.
  recorder.EndPoll(PollKind::Pump, 0, 0);
  for (const InputFact& f : facts) recorder.Fact(f);
  recorder.EndPoll(PollKind::Idle, 0, 2500);
  Journal journal;
  ASSERT_EQ(ReadJournal(recorder.Bytes(true), journal), JournalError::None);
  JournalPlayer player(journal);
  ASSERT_TRUE(player.Next(PollKind::Pump, 0).has_value());
  const auto poll = player.Next(PollKind::Idle, 0);
  ASSERT_TRUE(poll.has_value());
  // An idle has no length of its own, so the whole 2500 us are extra.
  EXPECT_EQ(poll->extraUs, 2500);
  ASSERT_EQ(poll->facts.size(), facts.size());
  for (std::size_t i = 0; i < facts.size(); ++i) {
    EXPECT_EQ(poll->facts[i].kind, facts[i].kind) << i;
    EXPECT_EQ(poll->facts[i].pad, facts[i].pad) << i;
  }
  EXPECT_TRUE(player.Done());
  EXPECT_TRUE(player.WentAsRecorded());
}

// A pad fact that names no control or direction is damage.
TEST(Journal, PadFactsOfNoControlAreDamage) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    JournalError error;
  };
  // The low four bits, E, are the pad kind with the last mark. In the high four, 8 stands for up
  // and the rest names the control: 0x0E is control 0 down, 0xEE is 8 + 6, so control 6 up, and
  // 0x7E is control 7 down, which does not exist. A high F means the stick, whose direction
  // follows in a byte of its own, and 5 is no direction.
  const Case cases[] = {
      {"South down, as written", {0x02, 0x0E}, JournalError::None},
      {"Right up, as written", {0x02, 0xEE}, JournalError::None},
      {"the stick left, as written", {0x02, 0xFE, 0x03}, JournalError::None},
      {"a control down past the last", {0x02, 0x7E}, JournalError::Damaged},
      {"the stick past the last direction", {0x02, 0xFE, 0x05}, JournalError::Damaged},
      {"a stick with no direction byte", {0x02, 0xFE}, JournalError::Damaged},
  };
  for (const Case& c : cases) {
    Journal journal;
    EXPECT_EQ(ReadJournal(WithPolls(c.body, 1), journal), c.error) << c.what;
  }
}
