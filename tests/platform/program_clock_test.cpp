// The program's clock and the speaker on a fake real-time source: a program
// playing a tune is held up at each of its calls in turn, for 1 ms to 500 ms,
// and every stamp and every rendered sample is checked.
#include "platform/program_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tone_renderer.h"
#include "support/platform_util.h"

namespace {

using platform_test::Sounding;

// --- the clock alone -------------------------------------------------------------

struct FakeReal {
  std::uint64_t us = 1000000;  // any origin
  ProgramClock::RealSource Source() {
    return [this] { return us; };
  }
};

TEST(ProgramClock, StandsStillWhileTheProgramRunsAndCatchesUpWhenItWaitsForInput) {
  FakeReal real;
  ProgramClock clock(real.Source());
  EXPECT_EQ(clock.NowUs(), 0u);
  real.us += 30000;  // computing, drawing, or kept from running
  EXPECT_EQ(clock.NowUs(), 0u);
  EXPECT_EQ(clock.RealUs(), 30000u);
  clock.WaitForInput();
  EXPECT_EQ(clock.NowUs(), 30000u);
  real.us += 5;
  clock.WaitForInput();
  EXPECT_EQ(clock.NowUs(), 30005u);
}

TEST(ProgramClock, AWaitMovesItByExactlyItsLengthHoweverLateItEnds) {
  FakeReal real;
  ProgramClock clock(real.Source());
  for (const std::uint32_t ms : {7u, 0u, 75u, 3000u}) {
    const std::uint64_t before = clock.NowUs();
    const ProgramClock::WaitPlan plan = clock.BeginWait(ms);
    EXPECT_EQ(plan.startUs, before);
    EXPECT_EQ(plan.endUs, before + ms * 1000u);
    real.us = std::max(real.us, 1000000 + plan.realEndUs) + 4321;  // woke late
    clock.EndWait(plan);
    EXPECT_EQ(clock.NowUs(), before + ms * 1000u) << ms;
  }
}

// A wait's real-time length from the lag at its start (real time less program
// time): made up by at most half the wait either way.
struct LagCase {
  std::int64_t lagUs;
  std::uint32_t ms;
  std::uint64_t realLengthUs;
};

class ProgramClockLag : public ::testing::TestWithParam<LagCase> {};

TEST_P(ProgramClockLag, IsMadeUpByAtMostHalfTheWait) {
  const LagCase c = GetParam();
  FakeReal real;
  ProgramClock clock(real.Source());
  // Program time 500 ms, real time 500 ms plus the lag.
  real.us += 500000;
  clock.WaitForInput();
  if (c.lagUs >= 0) {
    real.us += static_cast<std::uint64_t>(c.lagUs);
  } else {
    // Ahead of real time, as waits timed by a sound device may leave it.
    clock.EndWait(clock.BeginWait(static_cast<std::uint32_t>(-c.lagUs / 1000)));
  }
  const ProgramClock::WaitPlan plan = clock.BeginWait(c.ms);
  EXPECT_EQ(plan.realEndUs - plan.realStartUs, c.realLengthUs);
  EXPECT_EQ(static_cast<std::int64_t>(plan.realStartUs) - static_cast<std::int64_t>(plan.startUs), c.lagUs);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramClockLag,
                         ::testing::Values(LagCase{0, 500, 500000},          // in step
                                           LagCase{3000, 10, 7000},          // a little late
                                           LagCase{20000, 10, 5000},         // late: half at most
                                           LagCase{-4000, 10, 14000},        // a little ahead
                                           LagCase{-200000, 10, 15000},      // far ahead
                                           LagCase{-200000, 1500, 1700000},  // made up at once
                                           LagCase{150000, 0, 0}));          // nothing to shorten

TEST(ProgramClock, StartedAtAJournalsTimeItKeepsPaceWithRealTimeFromThere) {
  // Far ahead of real time (a journal played at once), and behind it.
  for (const std::uint64_t at : {std::uint64_t{600'000'000}, std::uint64_t{0}}) {
    FakeReal real;
    ProgramClock clock(real.Source());
    real.us += 40000;
    clock.WaitForInput();
    const std::uint64_t realBefore = clock.RealUs();
    clock.StartAt(at);
    EXPECT_EQ(clock.NowUs(), at);
    EXPECT_EQ(clock.RealUs(), realBefore) << "real time goes on as it was";
    // No lag either way: a wait lasts its length, as on a fresh clock.
    const ProgramClock::WaitPlan plan = clock.BeginWait(100);
    EXPECT_EQ(plan.realEndUs - plan.realStartUs, 100000u) << at;
    real.us += 100000;
    EXPECT_EQ(clock.RealUsLeft(plan), 0u);
    clock.EndWait(plan);
    EXPECT_EQ(clock.NowUs(), at + 100000);
    // Waiting for input brings it up to real time as paced from the start.
    real.us += 2500;
    clock.WaitForInput();
    EXPECT_EQ(clock.NowUs(), at + 102500);
  }
}

TEST(ProgramClock, AWaitCutShortMovesItAsFarAsRealTimeGotAndNeverBack) {
  FakeReal real;
  ProgramClock clock(real.Source());
  const ProgramClock::WaitPlan plan = clock.BeginWait(1500);
  real.us += 400000;
  clock.CutWait(plan);
  EXPECT_EQ(clock.NowUs(), 400000u);
  // Real time past its end: no further than the end.
  const ProgramClock::WaitPlan second = clock.BeginWait(100);
  real.us += 900000;
  clock.CutWait(second);
  EXPECT_EQ(clock.NowUs(), 500000u);
  // Ahead of real time: waiting for input does not move it back.
  const ProgramClock::WaitPlan third = clock.BeginWait(2000);
  clock.EndWait(third);
  real.us += 1;
  clock.WaitForInput();
  EXPECT_EQ(clock.NowUs(), 2500000u);
}

// --- a program, its clock and the speaker, on fake real time --------------------

constexpr int Rate = 48000;
constexpr std::uint32_t BufferSamples = 1024;

// The desktop's arrangement: a device that takes a buffer every 1024 samples
// of real time, the program's waits timed by it while sound plays (with its
// run-ahead), by the clock's real-time end otherwise. Real time only passes
// when the program waits or is held up.
class SimulatedProgram {
 public:
  SimulatedProgram() : clock_([this] { return realUs_; }), tones_(Settings()) {}

  static ToneRenderer::Settings Settings() {
    ToneRenderer::Settings s;
    s.sampleRate = Rate;
    s.leadSamples = 50 * Rate / 1000;
    s.runAheadSamples = Rate / 5;
    return s;
  }

  // Real time passes: the device renders every buffer that falls due.
  void Pass(std::uint64_t us) {
    const std::uint64_t until = realUs_ + us;
    for (;;) {
      const std::uint64_t due = (rendered_ + BufferSamples) * 1000000 / Rate;
      if (due > until) break;
      realUs_ = due;
      std::vector<std::int16_t> buffer(BufferSamples);
      tones_.Render(buffer.data(), buffer.size());
      samples_.insert(samples_.end(), buffer.begin(), buffer.end());
      rendered_ += BufferSamples;
      lastRenderUs_ = realUs_;
    }
    realUs_ = until;
  }

  void Tone(std::uint16_t hz) {
    stamps_.push_back(clock_.NowUs());
    tones_.SetTone(hz, clock_.NowUs(), realUs_ - lastRenderUs_);
  }

  void Wait(std::uint32_t ms) {
    const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
    tones_.Reach(plan.endUs, realUs_ - lastRenderUs_);
    for (;;) {
      std::uint64_t left = tones_.UsUntil(plan.endUs, realUs_ - lastRenderUs_);
      if (left == ToneRenderer::NotPlaying) left = clock_.RealUsLeft(plan);
      if (left == 0) break;
      Pass(left);
    }
    clock_.EndWait(plan);
  }

  void PlayOut() { Pass(2000000); }

  const std::vector<std::uint64_t>& Stamps() const { return stamps_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  std::uint64_t RealUs() const { return realUs_; }
  const ProgramClock& Clock() const { return clock_; }

 private:
  std::uint64_t realUs_ = 0;
  std::uint64_t rendered_ = 0;
  std::uint64_t lastRenderUs_ = 0;
  ProgramClock clock_;
  ToneRenderer tones_;
  std::vector<std::uint64_t> stamps_;
  std::vector<std::int16_t> samples_;
};

// A tune as the program plays its sounds: tone, wait, silence, wait, ...
struct Call {
  std::uint16_t hz;  // a tone change ...
  std::uint32_t ms;  // ... then a wait
};
const std::vector<Call> Tune = {{440, 30}, {0, 20}, {330, 7}, {262, 100}, {0, 75}, {523, 250}, {0, 0}};

struct HeldUpCase {
  int call;  // held up after this call (tone changes and waits counted in turn)
  std::uint32_t ms;
};

std::string Name(const ::testing::TestParamInfo<HeldUpCase>& info) {
  return "After" + std::to_string(info.param.call) + "For" + std::to_string(info.param.ms) + "ms";
}

class HeldUp : public ::testing::TestWithParam<HeldUpCase> {};

TEST_P(HeldUp, TonesAreStampedAndLastAsWrittenToTheSample) {
  const HeldUpCase c = GetParam();
  SimulatedProgram program;
  program.Pass(123456);  // the device runs before the first sound
  int call = 0;
  const auto heldUp = [&] {
    if (call++ == c.call) program.Pass(std::uint64_t{c.ms} * 1000);
  };
  for (const Call& step : Tune) {
    program.Tone(step.hz);
    heldUp();
    if (step.ms != 0) {
      program.Wait(step.ms);
      heldUp();
    }
  }
  program.PlayOut();

  // Stamps: where the waits put them, whatever the hold-up.
  std::vector<std::uint64_t> expectedStamps;
  std::uint64_t at = program.Stamps().front();
  for (const Call& step : Tune) {
    expectedStamps.push_back(at);
    at += step.ms * 1000u;
  }
  EXPECT_EQ(program.Stamps(), expectedStamps);

  // Samples: every tone as long as written; a hold-up may only delay. Held
  // up for longer than the sound queued ahead of it, the program makes its
  // next change after playing has got there: the 330 Hz tone, which runs
  // straight into the 262 Hz one, then ends on time and the next follows
  // after a gap.
  const auto stretches = Sounding(program.Samples(), 3000);
  std::vector<std::size_t> lengths;
  for (const auto& stretch : stretches) lengths.push_back(stretch.Length() * 1000 / Rate);
  const std::vector<std::size_t> together = {30, 107, 250};
  const std::vector<std::size_t> apart = {30, 7, 100, 250};
  if (lengths != together) {
    EXPECT_EQ(lengths, apart);
    EXPECT_GE(c.ms, 60u) << "only a hold-up longer than the sound queued ahead parts them";
  }
  for (const auto& stretch : stretches) EXPECT_EQ(stretch.Length() % (Rate / 1000), 0u);
  // The rests: as written, or longer by no more than the hold-up.
  std::uint64_t restsMs = 0;
  for (std::size_t i = 1; i < stretches.size(); ++i) restsMs += stretches[i].begin - stretches[i - 1].end;
  restsMs = restsMs * 1000 / Rate;
  if (c.ms <= 30) {
    EXPECT_EQ(restsMs, 20u + 75u);
  } else {
    EXPECT_GE(restsMs, 20u + 75u);
    EXPECT_LE(restsMs, 20u + 75u + c.ms);
  }
}

std::vector<HeldUpCase> HeldUpCases() {
  std::vector<HeldUpCase> cases;
  for (int call = 0; call < 13; ++call) {
    for (const std::uint32_t ms : {1u, 5u, 30u, 60u, 150u, 500u}) cases.push_back({call, ms});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Program, HeldUp, ::testing::ValuesIn(HeldUpCases()), Name);

TEST(HeldUp, InsideAToneLongerThanItsQueuedSoundTheRestIsDelayedNotLengthened) {
  // One tone timed by two waits, held up between them for longer than the
  // sound queued ahead: the tone is heard in two parts with a gap, and the
  // parts add up to its length exactly.
  SimulatedProgram program;
  program.Tone(440);
  program.Wait(300);
  program.Pass(500000);
  program.Wait(100);
  program.Tone(0);
  program.PlayOut();
  const auto stretches = Sounding(program.Samples(), 3000);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_EQ(stretches[0].Length() + stretches[1].Length(), 400u * Rate / 1000);
  EXPECT_GT(stretches[1].begin - stretches[0].end, 0u);
}

TEST(HeldUp, ProgramAndRealTimeKeepPaceOverATune) {
  // The program runs ahead of what is heard by the run-ahead at most, and
  // once the sound is over its pauses let real time catch up.
  SimulatedProgram program;
  for (int i = 0; i < 20; ++i) {
    program.Tone(440);
    program.Wait(100);
    program.Tone(0);
    program.Wait(50);
    const std::int64_t ahead =
        static_cast<std::int64_t>(program.Clock().NowUs()) - static_cast<std::int64_t>(program.RealUs());
    EXPECT_LE(ahead, 200000 + 50000 + 21334) << i;
  }
  // The sound over, a few long pauses bring the two back in step.
  for (int i = 0; i < 3; ++i) program.Wait(1000);
  const std::int64_t lag =
      static_cast<std::int64_t>(program.RealUs()) - static_cast<std::int64_t>(program.Clock().NowUs());
  EXPECT_LE(lag < 0 ? -lag : lag, 1000);
}

}  // namespace
