// A whole run played with gamepads alone, from the sound question to the
// farewell: questions answered with South and East, prompts ended with
// South, squares reached with the d-pad and the stick (held, so that they
// repeat), the quit question asked with Start and turned down. Its journal
// then plays the same run again: the same frames at the same program times,
// the same tones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/program.h"
#include "game/state.h"
#include "platform/pad_mapping.h"
#include "support/headless_run.h"
#include "support/journal_util.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using journal_test::FrameHash;
using journal_test::MemorySink;
using ::testing::Contains;
using ::testing::IsEmpty;

constexpr int kDpadPad = 0, kStickPad = 3;
constexpr std::uint64_t kTapMs = 40;

// How long to hold a direction for `n` steps: the first at once, the second
// after the repeat delay, each further one a repeat interval on.
std::uint64_t HoldMsFor(int n) {
  if (n <= 1) return kTapMs;
  return (PadRepeatDelayUs + static_cast<std::uint64_t>(n - 2) * PadRepeatIntervalUs) / 1000 + 45;
}

// A person with two pads: one's d-pad moves across, the other's stick up and
// down; either's buttons answer.
struct PadPerson {
  int quitsAsked = 0;
  int playAgain = 1;

  void Tap(Scenario& s, std::uint64_t& at, int pad, PadButton button) {
    s.Io().PadAt(at, pad, button, true);
    s.Io().PadAt(at + kTapMs, pad, button, false);
    at += 2 * kTapMs;
  }

  void Choose(Scenario& s, Square target) {
    std::uint64_t at = s.NowMs();
    const int dx = target.Col - CursorCol, dy = target.Row - CursorRow;
    if (dx != 0) {
      const PadButton button = dx > 0 ? PadButton::Right : PadButton::Left;
      s.Io().PadAt(at, kDpadPad, button, true);
      at += HoldMsFor(std::abs(dx));
      s.Io().PadAt(at, kDpadPad, button, false);
      at += kTapMs;
    }
    if (dy != 0) {
      s.Io().StickAt(at, kStickPad, 1200, dy > 0 ? 31000 : -31000);
      at += HoldMsFor(std::abs(dy));
      s.Io().StickAt(at, kStickPad, -900, 400);
      at += kTapMs;
    }
    Tap(s, at, kDpadPad, PadButton::South);
  }

  void operator()(Scenario& s, Screen screen) {
    std::uint64_t at = s.NowMs();
    switch (screen) {
      case Screen::SoundQuestion:
      case Screen::FirstMoveQuestion:
      case Screen::Instructions: Tap(s, at, kStickPad, PadButton::South); break;
      case Screen::PlayAgainQuestion:
        Tap(s, at, kDpadPad, playAgain-- > 0 ? PadButton::South : PadButton::East);
        break;
      case Screen::QuitQuestion: Tap(s, at, kDpadPad, PadButton::East); break;
      case Screen::NextBattlePrompt:
      case Screen::GameOverPrompt:
        // The first prompt asks to quit first (and is turned down, which ends
        // the prompt as Esc does).
        Tap(s, at, kDpadPad, quitsAsked++ == 0 ? PadButton::Start : PadButton::South);
        break;
      case Screen::HumanTurn:
        if (quitsAsked == 1) {
          ++quitsAsked;
          Tap(s, at, kStickPad, PadButton::Start);
          break;
        }
        Choose(s, VariedSquare(s));
        break;
      case Screen::Unknown: break;
    }
  }
};

struct Moment {
  std::uint64_t atUs;
  std::uint64_t frame;
  bool operator==(const Moment&) const = default;
};

void WatchPolls(HeadlessBackend& io, std::vector<Moment>& seen) {
  io.OnPoll = [&seen](HeadlessBackend& b) { seen.push_back({b.NowUs(), FrameHash()}); };
}

TEST(PadMatch, TwoMatchesByPadAloneToTheFarewellAndTheirJournalPlaysThemAgain) {
  PrepareTextReading();
  Scenario s;
  MemorySink sink{&s.Io()};
  std::vector<Moment> polls;
  WatchPolls(s.Io(), polls);
  PadPerson person;
  s.Player = [&person](Scenario& sc, Screen screen) { person(sc, screen); };
  s.journal.record = &sink;
  EXPECT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  ExpectOrderlyEnd(s);
  EXPECT_EQ(s.finals.size(), 2u) << "two matches to their end";
  EXPECT_THAT(s.decisions, Contains(Screen::QuitQuestion));
  EXPECT_FALSE(s.stuck);
  std::size_t padSteps = 0;
  for (const HeadlessBackend::Step& step : s.Io().Delivered()) {
    EXPECT_NE(step.kind, HeadlessBackend::Step::KeyCodes) << "a key was typed";
    EXPECT_NE(step.kind, HeadlessBackend::Step::MouseState) << "the mouse was used";
    ++padSteps;
  }
  EXPECT_GT(padSteps, 100u);

  ASSERT_FALSE(sink.saves.empty());
  ASSERT_TRUE(sink.saves.back().finished);
  Journal journal;
  ASSERT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);

  HeadlessBackend again;
  std::vector<Moment> replayed;
  WatchPolls(again, replayed);
  RunJournal play;
  play.play = &journal;
  play.pace = JournalPace::RealTime;
  EXPECT_EQ(RunOnHeadless(again, ProgramSequence, {}, play), 0);
  ASSERT_EQ(replayed.size(), polls.size());
  for (std::size_t i = 0; i < polls.size(); ++i) ASSERT_EQ(replayed[i], polls[i]) << "poll " << i;
  EXPECT_EQ(again.Tones(), s.Io().Tones());
  EXPECT_EQ(again.ConsoleOutput(), s.Io().ConsoleOutput());
}

}  // namespace
