// A run's journal makes the same run again: whole matches played by the
// scenario harness are recorded, then played back on a fresh backend, in
// real time (as a demo file is) and at once from a journal cut off mid-run
// (as a page resumes), and must give the same frames, tones and program
// time as the run recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "game/program.h"
#include "game/state.h"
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

}  // namespace
