// The speaker's square wave, measured from the renderer's own output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "platform/tone_renderer.h"
#include "support/platform_util.h"

namespace {

using platform_test::Sounding;
using platform_test::Stretch;

constexpr int Rate = 48000;
constexpr int Amplitude = 6000;

ToneRenderer::Settings TestSettings() {
  ToneRenderer::Settings settings;
  settings.sampleRate = Rate;
  settings.amplitude = Amplitude;
  settings.rampSamples = 24;
  settings.leadSamples = 1000;
  settings.burstGapSamples = 24000;
  return settings;
}

std::vector<std::int16_t> Render(ToneRenderer& renderer, std::size_t count) {
  std::vector<std::int16_t> out(count, 12345);
  renderer.Render(out.data(), count);
  return out;
}

// Frequency from the rising edges (negative to positive) inside a stretch.
double MeasuredHz(const std::vector<std::int16_t>& s, Stretch stretch) {
  std::vector<std::size_t> rises;
  for (std::size_t i = stretch.begin + 1; i < stretch.end; ++i) {
    if (s[i - 1] < 0 && s[i] > 0) rises.push_back(i);
  }
  if (rises.size() < 2) return 0;
  return Rate * static_cast<double>(rises.size() - 1) / static_cast<double>(rises.back() - rises.front());
}

struct ToneCase {
  const char* name;
  std::uint16_t hz;
  std::uint32_t us;
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class ToneLength : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneLength, LastsExactlyItsTimeInSamplesAtItsPitch) {
  const ToneCase c = GetParam();
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(c.hz, 5000);
  renderer.SetTone(0, 5000 + c.us);
  const auto samples = Render(renderer, 1000 + std::uint64_t{c.us} * Rate / 1000000 + 4800);
  const auto stretches = Sounding(samples, Amplitude / 2);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].begin, 1000u + 12u);  // the lead, then half the fade
  const std::size_t expected = (std::uint64_t{c.us} * Rate + 500000) / 1000000;
  EXPECT_EQ(stretches[0].end - stretches[0].begin, expected);
  if (c.us >= 20000) {
    EXPECT_NEAR(MeasuredHz(samples, stretches[0]), c.hz, c.hz * 0.005);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tones, ToneLength,
    ::testing::Values(ToneCase{"Click524For7ms", 524, 7000}, ToneCase{"Beep350For10ms", 350, 10000},
                      ToneCase{"Low87For250ms", 87, 250000}, ToneCase{"Note262For150ms", 262, 150000},
                      ToneCase{"High556For3s", 556, 3000000}, ToneCase{"OddLength440For1234us", 440, 1234}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ToneRenderer, ATuneKeepsEveryNoteAndRestLengthAcrossSmallBuffers) {
  ToneRenderer renderer(TestSettings());
  struct Note {
    std::uint16_t hz;
    std::uint32_t ms, pause;
  };
  const Note tune[] = {{262, 150, 50}, {330, 100, 0}, {392, 100, 30}, {523, 300, 0}, {440, 7, 13}};
  // Build the time-stamped calls as a program would make them...
  struct Call {
    std::uint64_t atUs;
    std::uint16_t hz;
  };
  std::vector<Call> calls;
  std::uint64_t t = 2000;
  for (const Note& n : tune) {
    calls.push_back({t, n.hz});
    t += n.ms * 1000;
    if (n.pause != 0) {
      calls.push_back({t, 0});
      t += n.pause * 1000;
    }
  }
  calls.push_back({t, 0});
  // ...and hand each one over only when its moment has come on a clock that
  // runs with the samples, while the audio is rendered in 256-sample buffers.
  std::vector<std::int16_t> samples;
  std::size_t next = 0;
  while (samples.size() < 60000) {
    const std::uint64_t clockUs = samples.size() * 1000000ull / Rate;
    while (next < calls.size() && calls[next].atUs <= clockUs) {
      renderer.SetTone(calls[next].hz, calls[next].atUs);
      // The wait that follows the change: nothing changes before its end.
      if (next + 1 < calls.size()) renderer.Reach(calls[next + 1].atUs);
      ++next;
    }
    const auto buffer = Render(renderer, 256);
    samples.insert(samples.end(), buffer.begin(), buffer.end());
  }
  const auto stretches = Sounding(samples, Amplitude / 2);
  // A note without a pause runs into the next one: the sound is 262, then
  // 330 and 392 together, then 523 and 440 together.
  ASSERT_EQ(stretches.size(), 3u);
  EXPECT_EQ(stretches[0].end - stretches[0].begin, 150u * 48);
  EXPECT_EQ(stretches[1].begin - stretches[0].end, 50u * 48);
  EXPECT_EQ(stretches[1].end - stretches[1].begin, 200u * 48);
  EXPECT_EQ(stretches[2].begin - stretches[1].end, 30u * 48);
  EXPECT_EQ(stretches[2].end - stretches[2].begin, 307u * 48);
  EXPECT_NEAR(MeasuredHz(samples, {stretches[1].begin, stretches[1].begin + 100 * 48}), 330, 2);
  EXPECT_NEAR(MeasuredHz(samples, {stretches[1].begin + 100 * 48, stretches[1].end}), 392, 2);
}

TEST(ToneRenderer, APitchChangeKeepsThePhase) {
  ToneRenderer renderer(TestSettings());
  // 500 Hz: 96 samples a period. The change comes a quarter into the 11th
  // period, in the middle of a high half.
  renderer.SetTone(500, 0);
  renderer.SetTone(250, 1000000ull * (96 * 10 + 24) / Rate);
  renderer.SetTone(0, 100000);
  const auto s = Render(renderer, 1000 + 6000);
  const std::size_t change = 1000 + 96 * 10 + 24;
  ASSERT_GT(s[change - 1], 0);
  // The high half that the change falls in: 24 samples left of the old
  // period's half, then a quarter of the new 192-sample period.
  std::size_t begin = change, end = change;
  while (s[begin - 1] > 0) --begin;
  while (s[end] > 0) ++end;
  EXPECT_EQ(change - begin, 24u);
  EXPECT_EQ(end - change, 48u);
  // The level does not jump either.
  EXPECT_EQ(s[change - 1], s[change]);
}

TEST(ToneRenderer, FadesInAndOutWithoutAStep) {
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(300, 0);
  renderer.SetTone(0, 50000);
  const auto s = Render(renderer, 1000 + 2400 + 200);
  EXPECT_EQ(s[999], 0);
  for (int k = 0; k < 24; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // Rising: never above the ramp; falling: never above the ramp down.
    EXPECT_LE(std::abs(s[1000 + i]), Amplitude * (2 * k + 1) / 48 + 1) << k;
    EXPECT_LE(std::abs(s[1000 + 2400 + i]), Amplitude * (47 - 2 * k) / 48 + 1) << k;
  }
  EXPECT_EQ(std::abs(s[1000 + 24]), Amplitude);
  for (std::size_t i = 1000 + 2400 + 24; i < s.size(); ++i) EXPECT_EQ(s[i], 0) << i;
}

TEST(ToneRenderer, PlaysOnlyAsFarAsTheProgramHasGotThenGoesOnAfresh) {
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(400, 0);
  renderer.Reach(5000);  // a 5 ms wait
  // Played past the wait's end before the program says more (it is held up):
  // the tone stops there, at its length.
  Render(renderer, 3000);
  EXPECT_TRUE(renderer.Stalled());
  // What the program says next is placed one lead beyond what was rendered,
  // and keeps its spacing from there.
  renderer.SetTone(300, 5000);
  renderer.Reach(15000);
  renderer.SetTone(0, 15000);
  EXPECT_FALSE(renderer.Stalled());
  const auto s = Render(renderer, 3000);
  const auto stretches = Sounding(s, Amplitude / 2);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].begin, 1000u + 12u);  // 3000 + one lead, less the 3000 before
  EXPECT_EQ(stretches[0].Length(), 10u * 48);
  EXPECT_NEAR(MeasuredHz(s, {stretches[0].begin, stretches[0].end}), 300, 2);
}

TEST(ToneRenderer, AToneCutByTheProgramsHorizonResumesForItsRest) {
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(400, 0);
  renderer.Reach(5000);
  auto s = Render(renderer, 3000);
  // The program has gone on waiting with the tone on: its rest sounds afresh.
  renderer.Reach(15000);
  renderer.SetTone(0, 15000);
  const auto rest = Render(renderer, 3000);
  s.insert(s.end(), rest.begin(), rest.end());
  const auto stretches = Sounding(s, Amplitude / 2);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_EQ(stretches[0].Length(), 5u * 48);
  EXPECT_EQ(stretches[1].Length(), 10u * 48);
  EXPECT_EQ(stretches[1].begin, 3000u + 1000u + 12u);
}

TEST(ToneRenderer, ANewBurstAfterSilenceIsPlacedAfresh) {
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(400, 0);
  renderer.SetTone(0, 10000);
  Render(renderer, 3 * Rate);
  // Two seconds on the stamping clock, three in samples: the old placement
  // would make this tone late; a new burst starts one lead ahead instead.
  renderer.SetTone(400, 2000000);
  renderer.SetTone(0, 2010000);
  const auto s = Render(renderer, 2000);
  const auto stretches = Sounding(s, Amplitude / 2);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].begin, 1000u + 12u);
  EXPECT_EQ(stretches[0].end - stretches[0].begin, 480u);
}

TEST(ToneRenderer, ABurstStartsABufferBeyondWherePlayingHasGot) {
  ToneRenderer renderer(TestSettings());
  Render(renderer, 960);  // a buffer of 20 ms, begun at sample 0
  // 5 ms after that buffer began, the device is a quarter through it: the
  // burst starts one buffer on from there, plus the lead.
  renderer.SetTone(500, 0, 5000);
  renderer.SetTone(0, 10000, 5000);
  const auto s = Render(renderer, 4000);
  const auto stretches = Sounding(s, Amplitude / 2);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(960 + stretches[0].begin, 240u + 960u + 1000u + 12u);
  EXPECT_EQ(stretches[0].end - stretches[0].begin, 480u);
}

TEST(ToneRenderer, AfterTheDeviceStoodStillTheNextChangeStartsABurstAfresh) {
  // The same tones, with and without the device's audio stopped between them.
  for (const bool stopped : {false, true}) {
    ToneRenderer renderer(TestSettings());
    renderer.SetTone(400, 0);
    renderer.SetTone(0, 10000);
    renderer.Reach(200000);  // the program waits 0.2 s
    Render(renderer, 2400);  // 50 ms: not yet a burst gap after the tone
    EXPECT_TRUE(renderer.InBurst());
    if (stopped) renderer.EndBurst();
    EXPECT_EQ(renderer.InBurst(), !stopped) << stopped;
    renderer.SetTone(800, 200000);
    renderer.SetTone(0, 210000);
    const auto s = Render(renderer, 12000);
    const auto stretches = Sounding(s, Amplitude / 2);
    ASSERT_EQ(stretches.size(), 1u) << stopped;
    // Stopped: one lead beyond what was rendered. Within the burst: 0.2 s
    // from the first tone, however long the device stood still.
    EXPECT_EQ(2400 + stretches[0].begin, stopped ? 2400u + 1000u + 12u : 1000u + 9600u + 12u) << stopped;
    EXPECT_EQ(stretches[0].Length(), 480u) << stopped;
  }
}

TEST(ToneRenderer, BusyWhileSoundIsStillToCome) {
  ToneRenderer renderer(TestSettings());
  EXPECT_FALSE(renderer.Busy());
  renderer.SetTone(500, 0);
  EXPECT_TRUE(renderer.Busy());
  renderer.SetTone(0, 1000);
  Render(renderer, 1000 + 48);
  EXPECT_TRUE(renderer.Busy());  // still fading
  Render(renderer, 100);
  EXPECT_FALSE(renderer.Busy());
}

}  // namespace

namespace {

TEST(ToneRenderer, SilenceEndsTheToneAtTheNextSampleAndDropsWhatWasQueued) {
  ToneRenderer renderer(TestSettings());
  renderer.SetTone(440, 0);
  renderer.SetTone(0, 500000);    // the end of a long note
  renderer.SetTone(330, 600000);  // and the next note, queued ahead
  renderer.SetTone(0, 1100000);
  const std::vector<std::int16_t> before = Render(renderer, 3000);  // into the first note
  renderer.Silence();
  const std::vector<std::int16_t> after = Render(renderer, 60000);
  ASSERT_EQ(Sounding(before, Amplitude / 2).size(), 1u);
  // Only the fade-out (half the ramp above half amplitude) is left.
  const auto tail = Sounding(after, Amplitude / 2);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].begin, 0u);
  EXPECT_LE(tail[0].Length(), 12u);
  EXPECT_FALSE(renderer.Busy());
}

}  // namespace
