// A shared match played again on the headless backend: the link of a match
// played by a simulated player, given to the program, reaches the very same
// final screen, pixel for pixel; Esc stops it, other input changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/match_link.h"
#include "game/program.h"
#include "game/shared_match.h"
#include "support/frame.h"
#include "support/headless_run.h"
#include "support/scenario.h"

namespace {

using namespace scenario;

struct Screenful {
  std::vector<std::uint8_t> pixels;
  int background = -1;
  bool operator==(const Screenful&) const = default;
};

Screenful Now() { return Screenful{CopyPixels(), CurrentFrame().Background}; }

// A run of the program by a simulated player: each match's final screen as
// its prompt waits, and the matches offered when they ended.
struct Recorded {
  std::vector<Screenful> finals;
  std::vector<std::string> offers;
};

Recorded PlayByHand(Answers answers, const std::vector<std::string>& args, bool mouse) {
  HeadlessBackend::Options options;
  options.mouse = mouse;
  Scenario s(options);
  Recorded recorded;
  const PlayerFn player = StandardPlayer(answers);
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::GameOverPrompt) recorded.finals.push_back(Now());
    player(sc, screen);
  };
  EXPECT_EQ(s.Run(args), 0);
  EXPECT_THAT(s.faults, ::testing::IsEmpty());
  for (const std::string& offer : s.Io().MatchOffers())
    if (!offer.empty()) recorded.offers.push_back(offer);
  return recorded;
}

// Told when every input of the match is given.
struct Watch : JournalWatcher {
  bool playedOut = false;
  void PlayedOut() override { playedOut = true; }
};

struct PlayedBack {
  int code = -1;
  Watch watch;
  Screenful final;  // where the program waits once every input is given
  std::vector<std::string> offers;
  std::string console;
};

// Plays `text` again; `input` scripts what a person does meanwhile. The
// run ends with a close once it waits past the match's inputs (the match
// stays on its final screen), or by its inputs.
PlayedBack PlayBack(const std::string& text, bool endRun,
                    const std::function<void(HeadlessBackend&)>& input = {}) {
  PlayedBack back;
  RunPlayback playback;
  EXPECT_EQ(ReadSharedMatch(text, endRun, playback), "");
  HeadlessBackend io;
  if (input) input(io);
  // The final screen's prompt is drawn by the third look for input after
  // the match is offered (the first throw away keys typed ahead and wait
  // for the buttons).
  int looks = 0;
  io.OnIdle = [&](HeadlessBackend& b) {
    if (!back.watch.playedOut || b.MatchOffers().empty() || b.MatchOffers().back().empty() || ++looks < 3)
      return;
    back.final = Now();
    b.Close();
  };
  RunJournal run;
  run.playback = &playback;
  run.watcher = &back.watch;
  back.code = RunOnHeadless(io, ProgramSequence, {"ignored"}, run);
  for (const std::string& offer : io.MatchOffers())
    if (!offer.empty()) back.offers.push_back(offer);
  back.console = io.ConsoleOutput();
  // Each key that moves the highlight or places a piece came after the
  // program had waited for it PlaybackStepMs of program time (without sound
  // no wait of the game's own is that long; a tune's last pause is).
  std::size_t steps = 0, stepWaits = 0;
  for (const PlaybackInput& given : playback.inputs) steps += given.afterMs == PlaybackStepMs ? 1 : 0;
  for (const HeadlessBackend::WaitEvent& wait : io.Waits()) stepWaits += wait.ms == PlaybackStepMs ? 1 : 0;
  SharedMatch match;
  if (back.watch.playedOut && DecodeMatch(text, match) == MatchLinkError::None && !match.sound) {
    EXPECT_EQ(stepWaits, steps);
  }
  return back;
}

struct Case {
  const char* what;
  Answers answers;
  std::vector<std::string> args;
  bool mouse;
};

class MatchPlayback : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { PrepareTextReading(); }
};

TEST_P(MatchPlayback, ReachesTheSameFinalScreenAndOffersTheSameMatch) {
  const Case& c = GetParam();
  const Recorded recorded = PlayByHand(c.answers, c.args, c.mouse);
  ASSERT_EQ(recorded.offers.size(), recorded.finals.size());
  ASSERT_FALSE(recorded.offers.empty());
  for (std::size_t i = 0; i < recorded.offers.size(); ++i) {
    SCOPED_TRACE(i);
    const PlayedBack back = PlayBack(recorded.offers[i], false);
    EXPECT_EQ(back.code, 0);
    ASSERT_TRUE(back.watch.playedOut);
    EXPECT_TRUE(back.final == recorded.finals[i]) << "the final screen differs";
    // Played again, the match is offered as the same link.
    EXPECT_EQ(back.offers, std::vector<std::string>{recorded.offers[i]});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPlayback,
    ::testing::Values(
        Case{"easy, the human first, keys", Answers{.humanFirst = true}, {"EASY"}, false},
        Case{"the computer first, with sound", Answers{.sound = true, .humanFirst = false}, {}, true},
        Case{"two matches, the second's numbers after the first's",
             Answers{.humanFirst = true, .playAgain = 1},
             {},
             true}),
    [](const auto& param) { return std::string(1, static_cast<char>('A' + param.index)); });

class MatchPlaybackInput : public MatchPlayback {};

TEST_F(MatchPlaybackInput, OtherInputIsIgnoredAndEscStops) {
  const Recorded recorded = PlayByHand(Answers{.humanFirst = true}, {"EASY"}, true);
  ASSERT_EQ(recorded.offers.size(), 1u);
  // Keys, clicks and pointer moves all through the match change nothing.
  const PlayedBack busy = PlayBack(recorded.offers[0], false, [](HeadlessBackend& io) {
    for (std::uint64_t ms = 100; ms < 60000; ms += 370) {
      io.KeysAt(ms, ms % 3 == 0 ? "y" : ms % 3 == 1 ? "\r" : std::string("\0K", 2));
      io.MouseAt(ms + 50, 1, static_cast<int>(ms % 640), static_cast<int>(ms % 480));
      io.MouseAt(ms + 90, 0, static_cast<int>(ms % 640), static_cast<int>(ms % 480));
    }
  });
  EXPECT_EQ(busy.code, 0);
  ASSERT_TRUE(busy.watch.playedOut);
  EXPECT_TRUE(busy.final == recorded.finals[0]);

  // Esc in the middle of it: the farewell, and no final screen.
  const PlayedBack stopped =
      PlayBack(recorded.offers[0], false, [](HeadlessBackend& io) { io.KeysAt(9000, "\x1b"); });
  EXPECT_EQ(stopped.code, 0);
  EXPECT_FALSE(stopped.watch.playedOut);
  EXPECT_TRUE(stopped.offers.empty());
  EXPECT_EQ(CountOf(stopped.console, FarewellLine), 1);
}

// As the desktop plays a link: the run ends as a demo's does, No to
// playing again and the farewell, by itself.
TEST_F(MatchPlaybackInput, ADesktopPlaybackEndsTheRun) {
  const Recorded recorded = PlayByHand(Answers{.humanFirst = false}, {"EASY"}, true);
  ASSERT_EQ(recorded.offers.size(), 1u);
  const PlayedBack back = PlayBack(recorded.offers[0], true);
  EXPECT_EQ(back.code, 0);
  EXPECT_TRUE(back.watch.playedOut);
  EXPECT_EQ(CountOf(back.console, FarewellLine), 1);
}

}  // namespace
