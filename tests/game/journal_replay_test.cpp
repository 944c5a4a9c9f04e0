// A run's journal makes the same run again: whole matches played by the
// scenario harness are recorded, then played back on a fresh backend, in
// real time (as a demo file is) and at once from a journal cut off mid-run
// (as a page resumes), also on past its end to how far the run had got, and
// must give the same frames, tones and program time as the run recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "game/program.h"
#include "game/state.h"
#include "platform/key_codes.h"
#include "support/headless_run.h"
#include "support/journal_util.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using journal_test::FrameHash;
using journal_test::MemorySink;
using ::testing::IsEmpty;

// What the program had on screen, and the time, whenever it polled or waited.
struct Moment {
  std::uint64_t atUs;
  std::uint64_t frame;
  std::uint32_t ms;  // for a wait
  bool operator==(const Moment&) const = default;
};

// Counts the runs that did not go as their journal said.
struct Watcher : JournalWatcher {
  int diverged = 0;
  void Diverged() override { ++diverged; }
};
std::ostream& operator<<(std::ostream& os, const Moment& m) {
  return os << "{" << m.atUs << " us, frame " << m.frame << ", " << m.ms << " ms}";
}

void WatchPolls(HeadlessBackend& io, std::vector<Moment>& seen,
                std::vector<std::size_t>* deliveredBefore = nullptr) {
  io.OnPoll = [&seen, deliveredBefore](HeadlessBackend& b) {
    seen.push_back({b.NowUs(), FrameHash(), 0});
    if (deliveredBefore != nullptr) deliveredBefore->push_back(b.Delivered().size());
  };
}

// A run of the whole program with sound: the easy level, two matches (by
// keyboard, then by mouse), and no more.
struct RecordedRun {
  Scenario s;
  MemorySink sink{&s.Io()};
  std::vector<Moment> polls;
  // Steps the backend had delivered before each poll (and after the last).
  std::vector<std::size_t> deliveredBefore;
  Journal journal;

  RecordedRun() {
    PlayerFn keyboard = StandardPlayer({.sound = true, .humanFirst = true, .playAgain = 1});
    PlayerFn mouse = StandardPlayer({.sound = true, .humanFirst = false, .mouse = true});
    int matches = 0;
    s.Player = [keyboard, mouse, matches](Scenario& sc, Screen screen) mutable {
      if (screen == Screen::FirstMoveQuestion) ++matches;
      (matches >= 2 ? mouse : keyboard)(sc, screen);
    };
    WatchPolls(s.Io(), polls, &deliveredBefore);
    s.journal.record = &sink;
    EXPECT_EQ(s.Run({"EASY"}), 0);
    deliveredBefore.push_back(s.Io().Delivered().size());
    EXPECT_THAT(s.faults, IsEmpty());
    EXPECT_EQ(s.finals.size(), 2u);
    EXPECT_FALSE(sink.saves.empty());
    EXPECT_TRUE(sink.saves.back().finished);
    EXPECT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);
  }
};

RecordedRun& Recorded() {
  static RecordedRun* run = [] {
    PrepareTextReading();
    return new RecordedRun;
  }();
  return *run;
}

TEST(JournalReplay, AMatchPlayedBackInRealTimeShowsAndSoundsTheSameAtTheSameTimes) {
  RecordedRun& recorded = Recorded();
  ASSERT_TRUE(recorded.journal.finished);

  HeadlessBackend io;
  std::vector<Moment> polls;
  WatchPolls(io, polls);
  Watcher watcher;
  RunJournal play;
  play.play = &recorded.journal;
  play.pace = JournalPace::RealTime;
  play.watcher = &watcher;
  // The arguments are the journal's, whatever the command line says.
  EXPECT_EQ(RunOnHeadless(io, ProgramSequence, {}, play), 0);
  EXPECT_EQ(watcher.diverged, 0);
  EXPECT_TRUE(EasyLevel);

  // Every poll comes at the same program time with the same frame.
  ASSERT_EQ(polls.size(), recorded.polls.size());
  for (std::size_t i = 0; i < polls.size(); ++i) ASSERT_EQ(polls[i], recorded.polls[i]) << "poll " << i;
  EXPECT_EQ(io.Tones(), recorded.s.Io().Tones());
  EXPECT_EQ(io.ConsoleOutput(), recorded.s.Io().ConsoleOutput());
  EXPECT_GT(io.Tones().size(), 100u) << "the run had sound";
}

TEST(JournalReplay, PlayedAtOnceFromAnyInputTheRunGoesOnLiveAsRecorded) {
  RecordedRun& recorded = Recorded();
  const HeadlessBackend& was = recorded.s.Io();
  const std::size_t saves = recorded.sink.saves.size();
  ASSERT_GT(saves, 40u);
  // Journals as they stood after early, middle and late inputs.
  for (const std::size_t at : {std::size_t{1}, saves / 5, saves / 2, saves * 4 / 5, saves - 3}) {
    const MemorySink::Saved& cut = recorded.sink.saves[at];
    SCOPED_TRACE(Text("journal saved after input ", at, " of ", saves, " at ", cut.atUs, " us"));
    Journal journal;
    ASSERT_EQ(ReadJournal(cut.bytes, journal), JournalError::None);
    ASSERT_FALSE(journal.finished);

    // Live from there, the rest of the input comes as it came to the run
    // recorded: at the same polls, with no time passing at an idle poll
    // where none did.
    HeadlessBackend io;
    std::vector<Moment> polls;
    const std::size_t first = journal.polls;  // the recorded run's poll that comes first now
    bool pushedEarly = false;
    auto push = [&](std::size_t poll) {
      for (std::size_t i = recorded.deliveredBefore[poll]; i < recorded.deliveredBefore[poll + 1]; ++i) {
        HeadlessBackend::Step step = was.Delivered()[i];
        step.atUs = io.NowUs();
        io.Push(step);
      }
    };
    io.OnPoll = [&](HeadlessBackend& b) {
      const std::size_t poll = first + polls.size();
      polls.push_back({b.NowUs(), FrameHash(), 0});
      if (!pushedEarly && poll < recorded.polls.size()) push(poll);
      pushedEarly = false;
    };
    io.OnIdle = [&](HeadlessBackend&) {
      const std::size_t poll = first + polls.size() - 1;
      if (poll + 1 < recorded.polls.size() && recorded.polls[poll + 1].atUs == recorded.polls[poll].atUs) {
        push(poll + 1);
        pushedEarly = true;
      }
    };
    MemorySink kept;
    Watcher watcher;
    RunJournal resume;
    resume.record = &kept;
    resume.play = &journal;
    resume.watcher = &watcher;
    ASSERT_EQ(RunOnHeadless(io, ProgramSequence, {}, resume), 0);
    EXPECT_EQ(watcher.diverged, 0);

    // Nothing was waited or sounded before the journal's last input; from
    // there on every poll comes at the same time with the same frame.
    ASSERT_EQ(polls.size(), recorded.polls.size() - first);
    for (std::size_t i = 0; i < polls.size(); ++i)
      ASSERT_EQ(polls[i], recorded.polls[first + i]) << "poll " << i;
    std::vector<HeadlessBackend::ToneEvent> tones = io.Tones();
    const std::vector<HeadlessBackend::ToneEvent> wasTones(
        was.Tones().begin() + static_cast<std::ptrdiff_t>(cut.tones), was.Tones().end());
    // A tone sounding then sounds on from there.
    const std::uint16_t sounding = cut.tones == 0 ? 0 : was.Tones()[cut.tones - 1].hz;
    if (sounding != 0) {
      ASSERT_FALSE(tones.empty());
      EXPECT_EQ(tones.front().atUs, cut.atUs);
      EXPECT_EQ(tones.front().hz, sounding);
      tones.erase(tones.begin());
    }
    EXPECT_TRUE(tones == wasTones);
    EXPECT_EQ(io.ConsoleOutput(), was.ConsoleOutput());

    // The journal kept goes on from the one played, to the run's end: the
    // same journal as the whole run's.
    ASSERT_FALSE(kept.saves.empty());
    EXPECT_TRUE(kept.saves.back().finished);
    EXPECT_TRUE(kept.saves.back().bytes == recorded.sink.saves.back().bytes);
  }
}

TEST(JournalReplay, ATuneCutOffByTheJournalsEndSoundsOnFromThere) {
  // A key typed two seconds into the title tune, as a note sounds, is the
  // last input the journal kept; the window is closed when the program next
  // waits for input.
  auto closeWhenIdle = [](HeadlessBackend& io) {
    io.OnIdle = [closed = false](HeadlessBackend& b) mutable {
      if (!closed) b.Close();
      closed = true;
    };
  };
  HeadlessBackend recording;
  recording.KeysAt(100, "y");
  recording.OnWait = [&](HeadlessBackend& b, std::uint32_t) {
    const bool noteSounds = !b.Tones().empty() && b.Tones().back().hz != 0;
    if (b.NowUs() < 2'000'000 || !noteSounds || recording.OnIdle) return;
    b.Keys(" ");  // comes as the wait ends
    closeWhenIdle(b);
  };
  MemorySink sink(&recording);
  RunJournal record;
  record.record = &sink;
  ASSERT_EQ(RunOnHeadless(recording, ProgramSequence, {}, record), 0);
  ASSERT_EQ(sink.saves.size(), 5u) << "at the start, the two keys, the close and the end";
  const MemorySink::Saved& cut = sink.saves[2];
  const auto& wasTones = recording.Tones();
  ASSERT_GT(cut.tones, 0u);
  const std::uint16_t sounding = wasTones[cut.tones - 1].hz;
  ASSERT_NE(sounding, 0) << "a note sounds as the key comes";

  Journal journal;
  ASSERT_EQ(ReadJournal(cut.bytes, journal), JournalError::None);
  HeadlessBackend io;
  closeWhenIdle(io);
  RunJournal resume;
  resume.play = &journal;
  ASSERT_EQ(RunOnHeadless(io, ProgramSequence, {}, resume), 0);
  const std::vector<HeadlessBackend::ToneEvent> rest(
      wasTones.begin() + static_cast<std::ptrdiff_t>(cut.tones), wasTones.end());
  std::vector<HeadlessBackend::ToneEvent> want{{cut.atUs, sounding}};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_GT(rest.size(), 10u) << "the rest of the tune";
  EXPECT_TRUE(io.Tones() == want);
  EXPECT_EQ(io.ConsoleOutput(), recording.ConsoleOutput());
}

// A short journal: the sound question answered, then the window closed.
Journal ShortJournal() {
  HeadlessBackend io;
  MemorySink sink;
  io.KeysAt(100, "n");
  io.CloseAt(5000);
  RunJournal record;
  record.record = &sink;
  EXPECT_EQ(RunOnHeadless(io, ProgramSequence, {}, record), 0);
  Journal journal;
  EXPECT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);
  return journal;
}

TEST(JournalReplay, ARunThatGoesOtherwiseThanItsJournalIsToldAndPlayedAtOnceEnds) {
  const Journal journal = ShortJournal();
  struct Case {
    const char* what;
    void (*program)();
  };
  const Case cases[] = {
      {"ends before its journal", [] { WaitMs(10); }},
      {"polls otherwise",
       [] {
         for (;;) WaitMs(3);
       }},
  };
  for (const Case& c : cases) {
    HeadlessBackend io;
    MemorySink kept;
    Watcher watcher;
    RunJournal resume;
    resume.record = &kept;
    resume.play = &journal;
    resume.watcher = &watcher;
    EXPECT_EQ(RunOnHeadless(io, c.program, {}, resume), JournalDivergedExit) << c.what;
    EXPECT_EQ(watcher.diverged, 1) << c.what;
    EXPECT_TRUE(kept.saves.empty()) << c.what << ": no journal is kept of it";
    EXPECT_TRUE(io.Tones().empty()) << c.what;
  }
}

TEST(JournalReplay, PlayedInRealTimeTheBackendsInputIsIgnoredButEscEndsIt) {
  RecordedRun& recorded = Recorded();
  HeadlessBackend io;
  io.KeysAt(2000, "y");
  io.MouseAt(2500, 1, 100, 100);
  io.KeysAt(30000, "\x1b");
  RunJournal play;
  play.play = &recorded.journal;
  play.pace = JournalPace::RealTime;
  EXPECT_EQ(RunOnHeadless(io, ProgramSequence, {}, play), 0);
  // The run ended there, with its farewell: not as recorded.
  EXPECT_LT(io.NowUs(), 31'000'000u);
  EXPECT_EQ(CountOf(io.ConsoleOutput(), FarewellLine), 1);
  // Up to then it went as recorded: the same tones.
  const auto& all = recorded.s.Io().Tones();
  std::vector<HeadlessBackend::ToneEvent> before;
  for (const auto& t : all)
    if (t.atUs < 30'000'000u) before.push_back(t);
  std::vector<HeadlessBackend::ToneEvent> tones = io.Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones.back().hz, 0) << "the speaker ends silent";
  while (!tones.empty() && tones.back().atUs >= 30'000'000u) tones.pop_back();
  EXPECT_EQ(tones, before);
}

TEST(JournalReplay, AJournalOfNoPollsHandsOverAtOnce) {
  // A run recorded on a backend without a display ends before its first poll.
  HeadlessBackend::Options noDisplay;
  noDisplay.adapter = Adapter::None;
  HeadlessBackend recording(noDisplay);
  MemorySink sink;
  RunJournal record;
  record.record = &sink;
  EXPECT_EQ(RunOnHeadless(recording, ProgramSequence, {}, record), 1);
  Journal journal;
  ASSERT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);
  EXPECT_EQ(journal.polls, 0u);
  EXPECT_TRUE(journal.finished);

  HeadlessBackend io;
  io.KeysAt(10, "n");
  io.CloseAt(20);
  RunJournal resume;
  resume.play = &journal;
  EXPECT_EQ(RunOnHeadless(io, ProgramSequence, {}, resume), 0);
  EXPECT_EQ(CountOf(io.ConsoleOutput(), FarewellLine), 1);
}

// --- played at once on to how far the run had got ------------------------------

// A headless backend that notes every poll the program makes of it: its
// kind, when, the frame then, and what it had logged before it. The first
// two looks for input since a timed wait, input or a key read (the mouse's
// status read after a key, say) are over at once, as near enough on a page,
// where they yield for a millisecond; a run played at once makes them so too.
class PollLog : public HeadlessBackend {
 public:
  // Looks for input since the last timed wait, input or key read; a run
  // resumed live at a poll starts with the count the run recorded had there.
  int idlesSinceWait = 0;

  struct Poll {
    PollKind kind;
    std::uint32_t ms;
    std::uint64_t atUs;
    std::uint64_t frame;
    bool operator==(const Poll&) const = default;
  };
  std::vector<Poll> polls;
  // Before each poll (and after the last): steps delivered, tones and frames
  // handed over so far.
  std::vector<std::size_t> delivered, tones, frames;
  std::vector<int> idlesBefore;  // idlesSinceWait before each poll

  void Pump() override {
    Note(PollKind::Pump, 0);
    HeadlessBackend::Pump();
    keysAfter_ = BufferedKeyCodes();
  }
  void Idle() override {
    Note(PollKind::Idle, 0);
    if (++idlesSinceWait >= 3) HeadlessBackend::Idle();
    keysAfter_ = BufferedKeyCodes();
  }
  void Wait(std::uint32_t ms) override {
    Note(PollKind::Wait, ms);
    idlesSinceWait = 0;
    HeadlessBackend::Wait(ms);
    keysAfter_ = BufferedKeyCodes();
  }
  void NoteEnd() { NoteCounts(); }

 private:
  void NoteCounts() {
    delivered.push_back(Delivered().size());
    tones.push_back(Tones().size());
    frames.push_back(FrameChanges().size());
  }
  std::size_t keysAfter_ = 0;  // key codes buffered after the last poll
  void Note(PollKind kind, std::uint32_t ms) {
    if (!delivered.empty() && Delivered().size() != delivered.back()) idlesSinceWait = 0;
    if (BufferedKeyCodes() < keysAfter_) idlesSinceWait = 0;  // a key read since the last poll
    polls.push_back({kind, ms, NowUs(), FrameHash()});
    idlesBefore.push_back(idlesSinceWait);
    NoteCounts();
  }
};

std::ostream& operator<<(std::ostream& os, const PollLog::Poll& p) {
  return os << "{kind " << static_cast<int>(p.kind) << ", " << p.ms << " ms, " << p.atUs << " us, frame "
            << p.frame << "}";
}

// A short run with sound, by keys at set times: the sound question, the
// title tune, the instructions, the first-move question, four moves, each
// answered by the computer (the last two typed ahead at once), and quitting
// by Esc, Y.
struct ScriptedKey {
  std::uint64_t ms;
  std::string codes;
};
const std::vector<ScriptedKey>& ShortMatchKeys() {
  // clang-format off
  static const std::vector<ScriptedKey> keys = {
      {100, "y"},
      {15000, " "},
      {16000, "y"},
      {18000, std::string{'\0', static_cast<char>(KeyRight)}},
      {18500, "\r"},
      {21000, std::string{'\0', static_cast<char>(KeyDown)}},
      {21500, "\r"},
      // Typed ahead: two moves at once, the computer's reply between them.
      {24000, std::string{'\0', static_cast<char>(KeyLeft), '\r', '\0', static_cast<char>(KeyUp), '\r'}},
      {28000, "\x1b"},
      {29000, "y"},
  };
  // clang-format on
  return keys;
}
void ScriptFrom(HeadlessBackend& io, std::uint64_t afterUs) {
  for (const ScriptedKey& key : ShortMatchKeys())
    if (key.ms * 1000 > afterUs) io.KeysAt(key.ms, key.codes);
  io.CloseAt(40000);  // in case the quit is not reached: the run ends anyway
}

struct ShortRun {
  PollLog io;
  MemorySink sink{&io};
  ShortRun() {
    ScriptFrom(io, 0);
    RunJournal record;
    record.record = &sink;
    EXPECT_EQ(RunOnHeadless(io, ProgramSequence, {}, record), 0);
    io.NoteEnd();
    EXPECT_TRUE(sink.saves.back().finished);
    EXPECT_GT(io.Tones().size(), 30u) << "the run had sound";
  }
};
ShortRun& Short() {
  static ShortRun* run = [] {
    PrepareTextReading();
    return new ShortRun;
  }();
  return *run;
}

// The poll of the run recorded at which a run played at once from the
// journal that ends at poll `first`, on to `toUs`, goes on live: the first
// one at or past `toUs`, or a wait that would end past it, or where it waits
// for input (a third look for input since a timed wait or a key read).
std::size_t LivePoll(const PollLog& run, std::size_t first, std::uint64_t toUs) {
  std::size_t i = first;
  for (; i < run.polls.size(); ++i) {
    const PollLog::Poll& p = run.polls[i];
    const std::uint64_t ownUs = p.kind == PollKind::Wait ? std::uint64_t{p.ms} * 1000 : 0;
    if ((p.kind == PollKind::Idle && run.idlesBefore[i] + 1 >= 3) || p.atUs >= toUs || p.atUs + ownUs > toUs)
      break;
  }
  return i;
}

// What a page resumed from the journal of save `at`, played at once on to
// `toUs`, did; `live` is the poll of the run recorded it went live at.
struct Resumed {
  PollLog io;
  MemorySink kept;
  Watcher watcher;
  int code = -1;
  Resumed(const ShortRun& recorded, std::size_t at, std::uint64_t toUs, std::size_t live) {
    const MemorySink::Saved& cut = recorded.sink.saves[at];
    Journal journal;
    EXPECT_EQ(ReadJournal(cut.bytes, journal), JournalError::None);
    ScriptFrom(io, cut.atUs);
    io.idlesSinceWait = recorded.io.idlesBefore[live];
    RunJournal resume;
    resume.record = &kept;
    resume.play = &journal;
    resume.watcher = &watcher;
    resume.playToUs = toUs;
    code = RunOnHeadless(io, ProgramSequence, {}, resume);
    io.NoteEnd();
  }
};

TEST(JournalCatchUp, PlayedAtOnceToWhereTheRunHadGotItLandsOnTheFrameItHadThenAndGoesOnAsRecorded) {
  const ShortRun& recorded = Short();
  const PollLog& was = recorded.io;
  const std::size_t saves = recorded.sink.saves.size();
  ASSERT_GE(saves, ShortMatchKeys().size() + 2) << "at the start, after each key and at the end";
  std::size_t cases = 0, pastTheEnd = 0;
  // The journal of every key.
  for (std::size_t at = 1; at <= ShortMatchKeys().size(); ++at) {
    const MemorySink::Saved& cut = recorded.sink.saves[at];
    Journal journal;
    ASSERT_EQ(ReadJournal(cut.bytes, journal), JournalError::None);
    const std::size_t first = journal.polls;
    // The poll that took the next input: a page notes a point reached only
    // as far as that poll's start, as the next input saves a new journal.
    std::size_t input = first;
    while (input + 1 < was.polls.size() && was.delivered[input + 1] == was.delivered[input]) ++input;
    // Points: before the journal's end; at each poll's start up to the
    // next input, and within it; and as far as can be (a page left long
    // after the program began to wait for input).
    std::vector<std::uint64_t> points{cut.atUs > 0 ? cut.atUs - 1 : 0,
                                      std::numeric_limits<std::uint64_t>::max()};
    for (std::size_t i = first; i <= input; ++i) {
      points.push_back(was.polls[i].atUs);
      points.push_back(was.polls[i].atUs + 1);
    }
    for (const std::uint64_t toUs : points) {
      const std::size_t live = LivePoll(was, first, toUs);
      if (live > input) continue;  // a point no page notes for this journal
      SCOPED_TRACE(Text("journal of input ", at, " (", cut.atUs, " us), on to ", toUs, " us: live at poll ",
                        live, " of ", was.polls.size(), ", ", live - first, " past the journal's end"));
      ++cases;
      if (live > first) ++pastTheEnd;
      const Resumed resumed(recorded, at, toUs, live);
      ASSERT_EQ(resumed.code, 0);
      EXPECT_EQ(resumed.watcher.diverged, 0);

      // Live from the poll it lands on: the same polls at the same program
      // times with the same frames as the run recorded, to its end.
      const std::vector<PollLog::Poll> rest(was.polls.begin() + static_cast<std::ptrdiff_t>(live),
                                            was.polls.end());
      ASSERT_EQ(resumed.io.polls.size(), rest.size());
      for (std::size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(resumed.io.polls[i], rest[i]) << "poll " << i;
      EXPECT_LE(rest.front().atUs, std::max(toUs, cut.atUs)) << "never ahead of where the run had got";

      // Nothing shown or sounded before: one frame, the one the run had
      // there, handed over as it goes live, and the tone sounding then
      // sounded on from there.
      EXPECT_LE(resumed.io.frames.front(), 1u);
      const std::size_t toneAt = was.tones[live];
      const std::uint16_t sounding = toneAt == 0 ? 0 : was.Tones()[toneAt - 1].hz;
      std::vector<HeadlessBackend::ToneEvent> want;
      if (sounding != 0) want.push_back({rest.front().atUs, sounding});
      want.insert(want.end(), was.Tones().begin() + static_cast<std::ptrdiff_t>(toneAt), was.Tones().end());
      EXPECT_TRUE(resumed.io.Tones() == want);
      EXPECT_EQ(resumed.io.ConsoleOutput(), was.ConsoleOutput());

      // The journal kept plays the polls made at once again: it comes to
      // the whole run's.
      ASSERT_FALSE(resumed.kept.saves.empty());
      EXPECT_TRUE(resumed.kept.saves.back().bytes == recorded.sink.saves.back().bytes);
    }
  }
  EXPECT_GT(cases, 100u);
  EXPECT_GT(pastTheEnd, 50u);
}

TEST(JournalCatchUp, ALeftPageComesBackWhereTheProgramWaitedForInputWithNothingMadeAgain) {
  // The journals of the sound answer (the title tune follows) and of moves
  // (the computer's replies follow), each resumed with the page left
  // long after the program began to wait for input: it comes back at that
  // wait (the instructions, the human's next turn) with no tone sounded and
  // no frame shown before it.
  const ShortRun& recorded = Short();
  const PollLog& was = recorded.io;
  struct Case {
    const char* where;
    std::size_t input;  // the save after this key (1-based)
  };
  for (const Case c : {Case{"the instructions", 1}, Case{"the human's second turn", 5},
                       Case{"the human's third turn", 7}, Case{"the turn after two moves typed ahead", 8}}) {
    SCOPED_TRACE(c.where);
    const MemorySink::Saved& cut = recorded.sink.saves[c.input];
    Journal journal;
    ASSERT_EQ(ReadJournal(cut.bytes, journal), JournalError::None);
    // Where the run recorded waited for input after that key; tones came
    // before it.
    const std::size_t idle = LivePoll(was, journal.polls, std::numeric_limits<std::uint64_t>::max());
    ASSERT_EQ(was.polls[idle].kind, PollKind::Idle);
    ASSERT_GT(was.tones[idle], was.tones[journal.polls]) << "something sounded after the key";
    const Resumed resumed(recorded, c.input, std::numeric_limits<std::uint64_t>::max(), idle);

    ASSERT_EQ(resumed.code, 0);
    ASSERT_FALSE(resumed.io.polls.empty());
    EXPECT_EQ(resumed.io.polls.front(), was.polls[idle]);
    EXPECT_EQ(resumed.io.tones.front(), 0u) << "a tone before the page is back";
    EXPECT_EQ(resumed.io.frames.front(), 1u) << "the one frame shown as it is back";
    // The tones that came between the key and that wait are not made again.
    const std::vector<HeadlessBackend::ToneEvent> after(
        was.Tones().begin() + static_cast<std::ptrdiff_t>(was.tones[idle]), was.Tones().end());
    EXPECT_TRUE(resumed.io.Tones() == after);
  }
}

}  // namespace
