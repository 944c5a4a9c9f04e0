// The program's clock, the frame queue and the speaker on a fake real-time
// source: what the program stamps, and what the player sees and hears and
// when, with the program held up at each of its calls in turn and its waits
// woken late, checked to the microsecond and to the sample.
#include "platform/program_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_queue.h"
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

TEST(ProgramClock, StandsStillWhileTheProgramRunsAndFollowsTheSeenClockWhenItWaitsForInput) {
  FakeReal real;
  ProgramClock clock(real.Source());
  EXPECT_EQ(clock.NowUs(), 0u);
  real.us += 30000;  // computing, drawing, or kept from running
  EXPECT_EQ(clock.NowUs(), 0u);
  EXPECT_EQ(clock.RealUs(), 30000u);
  EXPECT_EQ(clock.SeenUs(), 30000u);
  EXPECT_TRUE(clock.CaughtUp());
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
    real.us += clock.RealUsLeft(plan) + 4321;  // woke late
    EXPECT_EQ(clock.RealUsLeft(plan), 0u);
    clock.EndWait(plan);
    EXPECT_EQ(clock.NowUs(), before + ms * 1000u) << ms;
  }
}

// How long a wait lasts in real time: until the seen clock reaches its end,
// less the run-ahead it is given; nothing is made up from an earlier lag.
struct WaitCase {
  std::int64_t seenAheadUs;  // the seen clock at the wait's start, less program time
  std::uint32_t ms;
  std::uint64_t aheadUs;  // the run-ahead
  std::uint64_t realLengthUs;
};

class ProgramClockWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ProgramClockWait, EndsWhereTheSeenClockReachesItsEndLessTheRunAhead) {
  const WaitCase c = GetParam();
  FakeReal real;
  ProgramClock clock(real.Source());
  real.us += 500000;
  clock.WaitForInput();
  if (c.seenAheadUs >= 0) {
    real.us += static_cast<std::uint64_t>(c.seenAheadUs);  // computing took that long
  } else {
    // The program ran ahead of the player (waits that ended early).
    clock.EndWait(clock.BeginWait(static_cast<std::uint32_t>(-c.seenAheadUs / 1000)));
  }
  const ProgramClock::WaitPlan plan = clock.BeginWait(c.ms);
  EXPECT_EQ(clock.RealUsLeft(plan, c.aheadUs), c.realLengthUs);
}

INSTANTIATE_TEST_SUITE_P(Lags, ProgramClockWait,
                         ::testing::Values(WaitCase{0, 500, 0, 500000},       // on time
                                           WaitCase{17000, 100, 0, 83000},    // computing ate into it
                                           WaitCase{150000, 100, 0, 0},       // ... all of it
                                           WaitCase{-40000, 10, 0, 50000},    // ahead: waits for the player
                                           WaitCase{0, 500, 200000, 300000},  // sound plays: runs ahead
                                           WaitCase{-200000, 100, 200000, 100000},  // ... no further
                                           WaitCase{0, 0, 0, 0}));

TEST(ProgramClock, AFrameOrToneLateHoldsTheSeenClockBackSoNothingAfterItIsCut) {
  FakeReal real;
  ProgramClock clock(real.Source());
  clock.EndWait(clock.BeginWait(500));
  real.us += 500000 + 17000;  // the wait woke 17 ms late
  EXPECT_EQ(clock.SeenUs(), 517000u);
  clock.Late(500000);  // the frame stamped at the wait's end is shown only now
  EXPECT_EQ(clock.SeenUs(), 500000u);
  // The 100 ms flash that follows lasts 100 ms from there.
  const ProgramClock::WaitPlan flash = clock.BeginWait(100);
  EXPECT_EQ(clock.RealUsLeft(flash), 100000u);
  // Something not late moves nothing.
  clock.Late(600000);
  EXPECT_EQ(clock.SeenUs(), 500000u);
}

TEST(ProgramClock, StartedAtAJournalsTimeTheSeenClockGoesOnFromThere) {
  // Far ahead of real time (a journal played at once), and behind it.
  for (const std::uint64_t at : {std::uint64_t{600'000'000}, std::uint64_t{0}}) {
    FakeReal real;
    ProgramClock clock(real.Source());
    real.us += 40000;
    clock.WaitForInput();
    const std::uint64_t realBefore = clock.RealUs();
    clock.StartAt(at);
    EXPECT_EQ(clock.NowUs(), at);
    EXPECT_EQ(clock.SeenUs(), at);
    EXPECT_EQ(clock.RealUs(), realBefore) << "real time goes on as it was";
    const ProgramClock::WaitPlan plan = clock.BeginWait(100);
    EXPECT_EQ(clock.RealUsLeft(plan), 100000u) << at;
    real.us += 100000;
    EXPECT_EQ(clock.RealUsLeft(plan), 0u);
    clock.EndWait(plan);
    EXPECT_EQ(clock.NowUs(), at + 100000);
    real.us += 2500;
    clock.WaitForInput();
    EXPECT_EQ(clock.NowUs(), at + 102500);
  }
}

TEST(ProgramClock, AWaitCutShortMovesItAsFarAsTheSeenClockGotAndNeverBack) {
  FakeReal real;
  ProgramClock clock(real.Source());
  const ProgramClock::WaitPlan plan = clock.BeginWait(1500);
  real.us += 400000;
  clock.CutWait(plan);
  EXPECT_EQ(clock.NowUs(), 400000u);
  // The seen clock past its end: no further than the end.
  const ProgramClock::WaitPlan second = clock.BeginWait(100);
  real.us += 900000;
  clock.CutWait(second);
  EXPECT_EQ(clock.NowUs(), 500000u);
  // Ahead of the seen clock: not caught up, and waiting for input does not
  // move it back.
  const ProgramClock::WaitPlan third = clock.BeginWait(2000);
  clock.EndWait(third);
  real.us += 1;
  EXPECT_FALSE(clock.CaughtUp());
  clock.WaitForInput();
  EXPECT_EQ(clock.NowUs(), 2500000u);
}

// --- the frame queue -----------------------------------------------------------------

Frame Tagged(std::uint8_t tag) {
  Frame frame{};
  frame.Pixels[0][0] = tag;
  return frame;
}

TEST(FrameQueue, ShowsEachFrameAtItsStampOldestFirstAndDropsOnlyThoseNoRefreshCouldShow) {
  FrameQueue frames(16667);
  const Frame a = Tagged(1), b = Tagged(2), c = Tagged(3), d = Tagged(4);
  frames.Push(a, {0, 0, 1, 1}, 1000);
  frames.Push(b, {5, 5, 1, 1}, 6000);    // 5 ms after: takes a's place and stamp
  frames.Push(c, {9, 9, 1, 1}, 100000);  // stands 100 ms: its own
  frames.Push(d, {2, 2, 1, 1}, 106000);  // 6 ms after c, while c is queued: takes its place
  FrameQueue::Due due;
  EXPECT_FALSE(frames.TakeDue(999, due));
  ASSERT_TRUE(frames.TakeDue(1000, due));
  EXPECT_EQ(due.frame->Pixels[0][0], 2);
  EXPECT_EQ(due.atUs, 1000u);
  EXPECT_EQ(due.upUs, 1000u);
  EXPECT_EQ(due.changed, (PixelRect{0, 0, 6, 6}));
  EXPECT_EQ(frames.NextUs(), 100000u);
  EXPECT_FALSE(frames.TakeDue(99999, due));
  // Shown late (the seen clock far past it): it went up at its time.
  ASSERT_TRUE(frames.TakeDue(500000, due));
  EXPECT_EQ(due.frame->Pixels[0][0], 4);
  EXPECT_EQ(due.upUs, 100000u);
  EXPECT_EQ(due.changed, (PixelRect{2, 2, 8, 8}));
  // Handed over after it went up, 5 ms later: up a refresh after it.
  frames.Push(a, {0, 0, 1, 1}, 105000);
  EXPECT_EQ(frames.NextUs(), 116667u);
  ASSERT_TRUE(frames.TakeDue(500000, due));
  EXPECT_EQ(due.frame->Pixels[0][0], 1);
  EXPECT_EQ(due.atUs, 105000u);
  EXPECT_EQ(due.upUs, 116667u);
  EXPECT_TRUE(frames.Empty());
  EXPECT_FALSE(frames.TakeDue(UINT64_MAX, due));
  EXPECT_EQ(frames.Shown()->Pixels[0][0], 1);
}

TEST(FrameQueue, FramesDrawnWithoutTheProgramTimeMovingGoUpOnceARefresh) {
  // A program drawing between polls as fast as it goes: every frame has the
  // same stamp. One stands a refresh; those that come meanwhile take one
  // place; a frame that was not put on the display holds up none.
  FrameQueue frames(16667);
  FrameQueue::Due due;
  const Frame blank = Tagged(0), a = Tagged(1), b = Tagged(2), c = Tagged(3);
  frames.Push(blank, {0, 0, 1, 1}, 5000);
  ASSERT_TRUE(frames.TakeDue(5000, due));
  frames.NotShown();
  frames.Push(a, {0, 0, 1, 1}, 5000);
  ASSERT_TRUE(frames.TakeDue(5000, due));
  EXPECT_EQ(due.frame->Pixels[0][0], 1);
  frames.Push(b, {0, 0, 1, 1}, 5000);
  frames.Push(c, {1, 1, 1, 1}, 5000);
  EXPECT_EQ(frames.NextUs(), 21667u);
  EXPECT_FALSE(frames.TakeDue(21666, due));
  ASSERT_TRUE(frames.TakeDue(21667, due));
  EXPECT_EQ(due.frame->Pixels[0][0], 3);
  EXPECT_EQ(due.changed, (PixelRect{0, 0, 2, 2}));
  EXPECT_TRUE(frames.Empty());
}

TEST(FrameQueue, WhatIsToldBesideGoesOutWithTheFrameStampedBeforeItAndInOrder) {
  FrameQueue frames(16667);
  FrameQueue::Due due;
  std::vector<std::string> told;
  auto tell = [&](const char* what) { return [&told, what] { told.emplace_back(what); }; };
  const Frame a = Tagged(1), b = Tagged(2);
  frames.Push(a, {0, 0, 1, 1}, 1000);
  ASSERT_TRUE(frames.TakeDue(1000, due));
  // b goes up a refresh after a; what is told with it waits for it.
  frames.Push(b, {0, 0, 1, 1}, 2000);
  frames.PushBeside(2000, tell("with b"));
  frames.PushBeside(30000, tell("later"));
  EXPECT_EQ(frames.NextUs(), 17667u);
  frames.ReleaseBeside(17666);
  EXPECT_TRUE(told.empty());
  ASSERT_TRUE(frames.TakeDue(17667, due));
  EXPECT_EQ(frames.NextUs(), 2000u);  // due already: out at the next look
  frames.ReleaseBeside(17667);
  EXPECT_EQ(told, (std::vector<std::string>{"with b"}));
  // Nothing but what is told: out at its stamp, not before.
  EXPECT_FALSE(frames.Empty());
  EXPECT_EQ(frames.NextUs(), 30000u);
  frames.ReleaseBeside(29999);
  EXPECT_EQ(told.size(), 1u);
  frames.ReleaseBeside(30000);
  EXPECT_EQ(told, (std::vector<std::string>{"with b", "later"}));
  EXPECT_TRUE(frames.Empty());
  // Told just before the frame of the same moment (the board, then the
  // picture of it): it waits for that frame too.
  frames.PushBeside(40000, tell("before c"));
  frames.Push(a, {0, 0, 1, 1}, 40000);
  frames.PushBeside(40000, tell("with c"));
  frames.ReleaseBeside(40000);
  EXPECT_EQ(told.size(), 2u);
  ASSERT_TRUE(frames.TakeDue(40000, due));
  frames.ReleaseBeside(40000);
  EXPECT_EQ(told.back(), "with c");
  // The program ended: the rest is told at once, in order.
  frames.PushBeside(900000, tell("farewell"));
  frames.ReleaseAllBeside();
  EXPECT_EQ(told, (std::vector<std::string>{"with b", "later", "before c", "with c", "farewell"}));
}

// --- a program, its clock, its frames and the speaker, on fake real time ------

constexpr int Rate = 48000;
constexpr std::uint32_t BufferSamples = 1024;

// The desktop's arrangement, by the backends' rules: a device that takes a
// buffer every 1024 samples of real time; waits that end when the seen clock
// reaches their end, less the run-ahead while sound plays; frames shown at
// their time; a wait for input that lets everything queued be shown first.
// Real time only passes when the program waits or is held up; a wake-up can
// be made late (a busy system).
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
      renderedAtUs_.push_back(realUs_);
      rendered_ += BufferSamples;
      lastRenderUs_ = realUs_;
    }
    realUs_ = until;
  }

  // The next wake-up of a wait comes this much late.
  void WakeLate(std::uint64_t us) { wakeLateUs_ = us; }

  void Tone(std::uint16_t hz) {
    stamps_.push_back(clock_.NowUs());
    const auto dueIn = static_cast<std::int64_t>(clock_.ChangeAt(clock_.NowUs()));
    tones_.SetTone(hz, clock_.NowUs(), realUs_ - lastRenderUs_, dueIn);
  }

  // The program draws: a frame tagged `tag`, handed over at its next call.
  void Draw(std::uint8_t tag) { frames_.Push(Tagged(tag), WholeScreen, clock_.NowUs()); }
  // The program tells what it drew (a text for a screen reader).
  void Tell(std::uint8_t tag) {
    frames_.PushBeside(clock_.NowUs(), [this, tag] { told_.push_back({tag, realUs_}); });
  }
  // The program takes events without waiting (a key typed ahead is there).
  void Pump() { ShowDue(); }

  void Wait(std::uint32_t ms) {
    const ProgramClock::WaitPlan plan = clock_.BeginWait(ms);
    tones_.Reach(plan.endUs, realUs_ - lastRenderUs_);
    for (;;) {
      ShowDue();
      const std::uint64_t left = clock_.RealUsLeft(plan, tones_.RunAheadUs());
      if (left == 0) break;
      Sleep(std::min(left, RealUsUntilNextFrame(frames_, clock_)));
    }
    clock_.EndWait(plan);
  }

  // The program waits for input, which the player gives `afterUs` after the
  // seen clock has reached program time: returns the real time it came.
  std::uint64_t Input(std::uint64_t afterUs) {
    ShowDue();
    while (!clock_.CaughtUp()) {
      Sleep(std::min(clock_.RealUsUntil(clock_.NowUs()), RealUsUntilNextFrame(frames_, clock_)));
      ShowDue();
    }
    // Frames still to go up are shown while the player takes their time.
    const std::uint64_t at = realUs_ + afterUs;
    while (realUs_ < at) {
      Pass(std::min(at - realUs_, RealUsUntilNextFrame(frames_, clock_)));
      ShowDue();
    }
    clock_.WaitForInput();
    tones_.Reach(clock_.NowUs(), realUs_ - lastRenderUs_);
    inputs_.push_back(realUs_);
    return realUs_;
  }

  void PlayOut() { Pass(2000000); }

  struct Shown {
    std::uint8_t tag;
    std::uint64_t realUs;
  };
  const std::vector<Shown>& ShownFrames() const { return shown_; }
  // The real time of the first shown frame tagged `tag`.
  std::optional<std::uint64_t> ShownAt(std::uint8_t tag) const {
    for (const Shown& s : shown_)
      if (s.tag == tag) return s.realUs;
    return std::nullopt;
  }
  // The real time the first text tagged `tag` went out.
  std::optional<std::uint64_t> ToldAt(std::uint8_t tag) const {
    for (const Shown& s : told_)
      if (s.tag == tag) return s.realUs;
    return std::nullopt;
  }
  // The real time a sample was rendered at: the device's clock.
  std::uint64_t SampleRealUs(std::size_t sample) const {
    return renderedAtUs_[sample / BufferSamples] + (sample % BufferSamples) * 1000000 / Rate;
  }
  const std::vector<std::uint64_t>& Stamps() const { return stamps_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  std::uint64_t RealUs() const { return realUs_; }
  const ProgramClock& Clock() const { return clock_; }

 private:
  static Frame Tagged(std::uint8_t tag) {
    Frame frame{};
    frame.Pixels[0][0] = tag;
    return frame;
  }
  void ShowDue() {
    ShowDueFrames(frames_, clock_, [this](const Frame& frame, const PixelRect&, std::uint64_t) {
      shown_.push_back({frame.Pixels[0][0], realUs_});
      return true;
    });
  }
  void Sleep(std::uint64_t us) {
    Pass(us + wakeLateUs_);
    wakeLateUs_ = 0;
  }

  std::uint64_t realUs_ = 0;
  std::uint64_t rendered_ = 0;
  std::uint64_t lastRenderUs_ = 0;
  std::uint64_t wakeLateUs_ = 0;
  ProgramClock clock_;
  ToneRenderer tones_;
  FrameQueue frames_;
  std::vector<std::uint64_t> stamps_;
  std::vector<std::int16_t> samples_;
  std::vector<std::uint64_t> renderedAtUs_;
  std::vector<Shown> shown_;
  std::vector<Shown> told_;
  std::vector<std::uint64_t> inputs_;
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

TEST(HeldUp, TheProgramRunsAheadOfThePlayerByTheRunAheadAndNoFurther) {
  // With a speaker the program runs ahead of the seen clock by the run-ahead
  // at most; a wait for input lets the player catch up.
  SimulatedProgram program;
  for (int i = 0; i < 20; ++i) {
    program.Tone(440);
    program.Wait(100);
    program.Tone(0);
    program.Wait(50);
    const std::int64_t ahead = static_cast<std::int64_t>(program.Clock().NowUs()) -
                               static_cast<std::int64_t>(program.Clock().SeenUs());
    EXPECT_LE(ahead, 200000) << i;
    EXPECT_GE(ahead, 150000) << i;
  }
  program.Input(0);
  EXPECT_EQ(program.Clock().SeenUs(), program.Clock().NowUs());
}

// --- what the player sees and hears ----------------------------------------------------

// The computer's turn as the game plays it after the player's Enter: the
// click (7 ms), the player's piece, 500 ms, the new piece light red (the
// flash), 100 ms, red with its beep (10 ms); then the next human turn.
struct TurnCase {
  bool sound;
  std::uint64_t computingUs;  // the computer's choice, before its 500 ms
  std::uint64_t wakeLateUs;   // the 500 ms wait's wake-up, late by this
  std::uint64_t heldAfterUs;  // the program kept from running after that wait
  int arrows = 0;             // arrow keys typed ahead with the Enter
};

std::string TurnName(const ::testing::TestParamInfo<TurnCase>& info) {
  const TurnCase& c = info.param;
  return std::string(c.sound ? "Sound" : "Silent") + "Computing" + std::to_string(c.computingUs / 1000) +
         "msWokeLate" + std::to_string(c.wakeLateUs / 1000) + "msHeld" +
         std::to_string(c.heldAfterUs / 1000) + "msArrows" + std::to_string(c.arrows);
}

class ComputerTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(ComputerTurn, TheAnswerFlashAndBeepComeAtTheirTimesAsThePlayerSeesThem) {
  const TurnCase c = GetParam();
  SimulatedProgram program;
  program.Pass(123456);  // the device runs before the first sound
  program.Draw(1);       // the board
  std::vector<std::uint64_t> inputs;
  for (int turn = 0; turn < 3; ++turn) {
    inputs.push_back(program.Input(250000));
    for (int i = 0; i < c.arrows; ++i) {
      program.Draw(2);  // the highlight moved, at once
      program.Pump();
    }
    if (c.sound) program.Tone(524);
    program.Wait(7);
    if (c.sound) program.Tone(0);
    program.Draw(static_cast<std::uint8_t>(10 + 3 * turn));  // the player's piece
    program.Tell(static_cast<std::uint8_t>(10 + 3 * turn));  // "Blue C3"
    program.Pass(c.computingUs);
    program.WakeLate(c.wakeLateUs);
    program.Wait(500);
    program.Pass(c.heldAfterUs);
    program.Draw(static_cast<std::uint8_t>(11 + 3 * turn));  // light red
    program.Wait(100);
    program.Draw(static_cast<std::uint8_t>(12 + 3 * turn));  // red
    program.Tell(static_cast<std::uint8_t>(12 + 3 * turn));  // "Red B4"
    if (c.sound) program.Tone(350);
    program.Wait(10);
    if (c.sound) program.Tone(0);
  }
  program.Input(0);
  program.PlayOut();
  for (int turn = 0; turn < 3; ++turn) {
    const std::uint64_t input = inputs[static_cast<std::size_t>(turn)];
    const std::uint64_t piece = program.ShownAt(static_cast<std::uint8_t>(10 + 3 * turn)).value_or(0);
    const std::uint64_t flash = program.ShownAt(static_cast<std::uint8_t>(11 + 3 * turn)).value_or(0);
    const std::uint64_t red = program.ShownAt(static_cast<std::uint8_t>(12 + 3 * turn)).value_or(0);
    ASSERT_TRUE(piece != 0 && flash != 0 && red != 0) << turn;
    // The player's piece: handed over at the program's next call, after the
    // computer has made its choice; up a refresh after a highlight drawn
    // just before.
    EXPECT_GE(piece - input, 7000u) << turn;
    const std::uint64_t refresh = c.arrows > 1 ? 16666 : 0;
    EXPECT_LE(piece - input, 7000u + refresh + c.computingUs + c.wakeLateUs) << turn;
    // The answer: 507 ms after the input as the player saw it (the click,
    // then the half second); later only by what the program took or was
    // late beyond what it ran ahead.
    const std::uint64_t lateness = c.computingUs + c.wakeLateUs + c.heldAfterUs;
    EXPECT_GE(flash - input, 507000u) << turn;
    EXPECT_LE(flash - input, 507000u + lateness) << turn;
    EXPECT_GE(flash - piece, 500000u - refresh - c.wakeLateUs) << turn;
    // The flash: exactly its 100 ms on the screen, however late it began.
    EXPECT_EQ(red - flash, 100000u) << turn;
    // Each move told as the player sees it, not as the program ran ahead.
    EXPECT_EQ(program.ToldAt(static_cast<std::uint8_t>(10 + 3 * turn)), piece) << turn;
    EXPECT_EQ(program.ToldAt(static_cast<std::uint8_t>(12 + 3 * turn)), red) << turn;
  }
  if (!c.sound) return;
  // The beeps: each heard exactly when its red frame was shown.
  const auto stretches = Sounding(program.Samples(), 3000);
  std::vector<std::uint64_t> beeps;
  for (const auto& stretch : stretches)
    if (stretch.Length() == 10u * Rate / 1000) beeps.push_back(program.SampleRealUs(stretch.begin));
  ASSERT_EQ(beeps.size(), 3u);
  for (int turn = 0; turn < 3; ++turn) {
    const std::uint64_t red = *program.ShownAt(static_cast<std::uint8_t>(12 + 3 * turn));
    const std::int64_t apart =
        static_cast<std::int64_t>(beeps[static_cast<std::size_t>(turn)]) - static_cast<std::int64_t>(red);
    EXPECT_LE(apart < 0 ? -apart : apart, 1000)
        << "turn " << turn << ": the beep " << apart << " us after its frame";
  }
  // The clicks: 7 ms each, to the sample.
  int clicks = 0;
  for (const auto& stretch : stretches) clicks += stretch.Length() == 7u * Rate / 1000;
  EXPECT_EQ(clicks, 3);
}

INSTANTIATE_TEST_SUITE_P(Turns, ComputerTurn,
                         ::testing::Values(TurnCase{false, 0, 0, 0}, TurnCase{true, 0, 0, 0},
                                           TurnCase{false, 30000, 0, 0}, TurnCase{true, 30000, 0, 0},
                                           TurnCase{false, 0, 17000, 0}, TurnCase{true, 0, 17000, 0},
                                           TurnCase{false, 0, 0, 30000}, TurnCase{true, 0, 0, 30000},
                                           TurnCase{false, 0, 0, 300000}, TurnCase{true, 0, 0, 300000},
                                           TurnCase{false, 0, 0, 0, 3}, TurnCase{true, 0, 0, 0, 3}),
                         TurnName);

TEST(HeldUp, ALongTuneIsHeardAndSeenThroughBeforeTheHumanTurnTakesInput) {
  // The title tune runs ahead of what is heard; the turn that follows takes
  // its input only once the player has heard and seen all of it, and a pause
  // from that input lasts its length from it.
  SimulatedProgram program;
  program.Draw(1);  // the title
  program.Input(1000);
  for (int i = 0; i < 16; ++i) {
    program.Tone(static_cast<std::uint16_t>(330 + 10 * i));
    program.Wait(525);
    program.Tone(0);
    program.Wait(75);
  }
  program.Draw(2);  // the next screen
  const std::uint64_t tuneEnd = program.Stamps().back();
  EXPECT_GT(program.Clock().NowUs(), program.Clock().SeenUs()) << "the program ran ahead of the tune";
  const std::uint64_t input = program.Input(40000);
  EXPECT_GE(program.Clock().NowUs(), tuneEnd + 75000 + 40000);
  const std::uint64_t next = *program.ShownAt(2);
  EXPECT_EQ(input - next, 40000u);
  program.Draw(3);
  program.Wait(1500);  // a message
  program.Draw(4);
  program.Input(0);
  EXPECT_EQ(*program.ShownAt(4) - *program.ShownAt(3), 1500000u);
  EXPECT_EQ(*program.ShownAt(3), input);
  program.PlayOut();
  // The last note's end is heard before the input.
  const auto stretches = Sounding(program.Samples(), 3000);
  ASSERT_EQ(stretches.size(), 16u);
  EXPECT_LE(program.SampleRealUs(stretches.back().end), input);
}

}  // namespace
