// The speaker over a whole match: the title tune, the beeps, the arpeggio and
// the game-over tune with their exact notes, and silence with sound off
// while every other pause stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/state.h"
#include "support/expected_tunes.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::IsEmpty;

using expected::Note;

using Tones = std::vector<HeadlessBackend::ToneEvent>;

// The tone events a table gives from `at` (microseconds) on.
Tones Expected(const std::vector<Note>& notes, std::uint64_t at) {
  Tones out;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    out.push_back({at, notes[i].hz});
    at += notes[i].ms * 1000ull;
    if (notes[i].pause != 0 || i + 1 == notes.size()) out.push_back({at, 0});
    at += notes[i].pause * 1000ull;
  }
  return out;
}

bool SameTones(const Tones& log, std::size_t from, const Tones& want) {
  if (from + want.size() > log.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (log[from + i].atUs != want[i].atUs || log[from + i].hz != want[i].hz) return false;
  return true;
}

// Start times of every exact occurrence of the table in the log.
std::vector<std::uint64_t> Occurrences(const Tones& log, const std::vector<Note>& notes) {
  std::vector<std::uint64_t> at;
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].hz == notes.front().hz && SameTones(log, i, Expected(notes, log[i].atUs)))
      at.push_back(log[i].atUs);
  return at;
}

struct SoundRun {
  explicit SoundRun(bool sound) {
    s.Player = StandardPlayer({.sound = sound, .humanFirst = false});
    s.WaitWatcher = [this](Scenario& sc, std::uint32_t ms) {
      if (ms == 100 && FlashMove) flashes.push_back(sc.Io().NowUs());
    };
    exitCode = s.Run({"EASY"});
  }
  Scenario s;
  int exitCode;
  std::vector<std::uint64_t> flashes;  // start of every computer piece's flash
};

TEST(ScenarioSound, TheTitleTuneIsSixteenExactNotesOf10647Ms) {
  int total = 0;
  for (const Note& n : expected::TitleTune) total += n.ms + n.pause;
  ASSERT_EQ(total, 10647);

  SoundRun run(true);
  ASSERT_EQ(run.exitCode, 0);
  const Tones& log = run.s.Io().Tones();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(SameTones(log, 0, Expected(expected::TitleTune, log[0].atUs)))
      << "the title tune comes first: the sound question itself is silent";
}

TEST(ScenarioSound, EveryComputerMoveBeepsEveryBattleEndsWithTheArpeggioAndTheMatchWithTheTune) {
  SoundRun run(true);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_THAT(run.s.faults, IsEmpty());
  const Tones& log = run.s.Io().Tones();

  // The move beep follows the 100 ms flash of the new piece.
  ASSERT_EQ(run.flashes.size(), run.s.computerMoves.size());
  const std::vector<std::uint64_t> beeps = Occurrences(log, expected::MoveBeep);
  for (std::uint64_t flash : run.flashes)
    EXPECT_NE(std::find(beeps.begin(), beeps.end(), flash + 100000), beeps.end()) << "flash at " << flash;

  // One arpeggio per battle that is not the last, and one game-over tune.
  ASSERT_EQ(run.s.finals.size(), 1u);
  EXPECT_EQ(Occurrences(log, expected::BattleArpeggio).size(), run.s.battles.size());
  EXPECT_EQ(Occurrences(log, expected::GameOverTune).size(), 1u);

  // A click for every Enter of the human's turns: one per human piece placed.
  int placed = 0;
  for (const BattleRecord& b : run.s.battles) placed += b.humanPieces;
  placed += run.s.finals[0].humanPieces;
  EXPECT_EQ(static_cast<int>(Occurrences(log, expected::Click).size()), placed);

  // Nothing else sounds: every tone event belongs to one of the tables or
  // to the answer beep of a question (350 Hz, 10 ms, like the move beep).
  std::size_t accounted = 2 * expected::TitleTune.size() + Expected(expected::GameOverTune, 0).size();
  accounted += run.s.battles.size() * Expected(expected::BattleArpeggio, 0).size();
  accounted += 2 * (beeps.size() + static_cast<std::size_t>(placed));
  EXPECT_EQ(accounted, log.size());
}

// The waits that belong to sounds: those during a tone, and the pauses of a
// tune right after the tone goes off.
std::vector<std::uint32_t> WaitsWithoutSound(const HeadlessBackend& io) {
  const Tones& tones = io.Tones();
  std::vector<std::uint32_t> out;
  for (const auto& w : io.Waits()) {
    std::uint16_t hz = 0;
    bool toneChangeNow = false;
    for (const auto& t : tones) {
      if (t.atUs > w.atUs) break;
      hz = t.hz;
      toneChangeNow = t.atUs == w.atUs;
    }
    const bool tunePause = toneChangeNow && hz == 0 && (w.ms == 75 || w.ms == 37 || w.ms == 150);
    if (hz == 0 && !tunePause) out.push_back(w.ms);
  }
  return out;
}

TEST(ScenarioSound, WithSoundOffNothingSoundsAndEveryOtherPauseStays) {
  SoundRun on(true);
  SoundRun off(false);
  ASSERT_EQ(on.exitCode, 0);
  ASSERT_EQ(off.exitCode, 0);
  EXPECT_THAT(off.s.Io().Tones(), IsEmpty());
  EXPECT_THAT(off.s.faults, IsEmpty());

  std::vector<std::uint32_t> withSound = WaitsWithoutSound(on.s.Io());
  std::vector<std::uint32_t> without;
  for (const auto& w : off.s.Io().Waits()) without.push_back(w.ms);

  // Without sound the title holds for 3 seconds where the tune played: after
  // the easy banner and the sound question's answer pause.
  ASSERT_GE(without.size(), 3u);
  EXPECT_EQ(without[0], 750u);
  EXPECT_EQ(without[1], 500u);
  EXPECT_EQ(without[2], 3000u);
  without.erase(without.begin() + 2);
  EXPECT_EQ(withSound, without);
  // Same screens in the same order.
  EXPECT_EQ(on.s.Sequence(), off.s.Sequence());
}

}  // namespace
