// The browser's speaker module (speaker_module.cpp): the C ABI the page's
// sound worklet calls, natively. The rules of the sound are the renderer's
// (audio_tone_renderer_test.cpp); here, that the module hands them what the
// worklet says, on the worklet's clock, and gives back what they render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "platform/web/speaker_module.h"

namespace {

constexpr double NoDueFrame = std::numeric_limits<double>::quiet_NaN();
constexpr int Block = 128;  // a worklet's render quantum

// `blocks` blocks of the worklet's output, one after another.
std::vector<float> RenderBlocks(int blocks) {
  std::vector<float> out;
  for (int b = 0; b < blocks; ++b) {
    const float* samples = kelmory_speaker_render(Block);
    out.insert(out.end(), samples, samples + Block);
  }
  return out;
}

// The first sound in `out`, or -1: where a tone's first change was placed
// (the fade-in's first sample is already above zero).
long FirstSound(const std::vector<float>& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != 0.0f) return static_cast<long>(i);
  }
  return -1;
}

// How many samples stand above half the amplitude: a tone's length as heard.
long Loud(const std::vector<float>& out) {
  long n = 0;
  for (float sample : out) n += std::fabs(sample) > 3000.0f / 32768.0f ? 1 : 0;
  return n;
}

struct DueCase {
  const char* name;
  int rate;
  int blocksBefore;  // blocks rendered before the tone
  double ahead;      // due frame less the next block's frame; NaN: none
  long start;        // where the burst starts, from the next block's first sample
};

void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class SpeakerModuleBurst : public ::testing::TestWithParam<DueCase> {};

TEST_P(SpeakerModuleBurst, StartsAtItsDueFrameOrALeadOnWhicheverIsLater) {
  const DueCase c = GetParam();
  kelmory_speaker_start(c.rate);
  RenderBlocks(c.blocksBefore);
  // The context's clock is far on from the renderer's first sample: only
  // the difference counts.
  const double nowFrame = 7777777;
  kelmory_speaker_tone(500, 3000000, nowFrame + c.ahead, nowFrame);
  kelmory_speaker_reach(3010000);
  kelmory_speaker_tone(0, 3010000, NoDueFrame, nowFrame);
  const std::vector<float> out = RenderBlocks(100);
  EXPECT_EQ(FirstSound(out), c.start);
  EXPECT_EQ(Loud(out), c.rate / 100);  // 10 ms, to the sample
  EXPECT_EQ(kelmory_speaker_position(), (c.blocksBefore + 100) * Block);
}

// The lead is 40 ms: 1920 samples at 48 kHz, 1764 at 44.1 kHz.
INSTANTIATE_TEST_SUITE_P(Cases, SpeakerModuleBurst,
                         ::testing::Values(DueCase{"NoDueFrame", 48000, 0, NoDueFrame, 1920},
                                           DueCase{"NoDueFrameAfterBlocks", 48000, 3, NoDueFrame, 1920},
                                           DueCase{"DuePast", 48000, 2, -500, 1920},
                                           DueCase{"DueWithinTheLead", 48000, 2, 1000, 1920},
                                           DueCase{"DueAtTheLead", 48000, 2, 1920, 1920},
                                           DueCase{"DueJustPastTheLead", 48000, 2, 1921, 1921},
                                           DueCase{"DueLater", 48000, 0, 5000, 5000},
                                           DueCase{"DueLaterAfterBlocks", 48000, 5, 7001, 7001},
                                           DueCase{"At44100", 44100, 0, NoDueFrame, 1764},
                                           DueCase{"DueLaterAt44100", 44100, 3, 1765, 1765},
                                           DueCase{"DueOddAt44100", 44100, 1, 4999, 4999}));

TEST(SpeakerModule, GivesTheRenderersSamplesOverFullScale) {
  kelmory_speaker_start(48000);
  kelmory_speaker_tone(1000, 0, NoDueFrame, 0);
  kelmory_speaker_reach(100000);
  const std::vector<float> out = RenderBlocks(40);
  float peak = 0;
  for (float sample : out) peak = std::fmax(peak, std::fabs(sample));
  EXPECT_EQ(peak, 6000.0f / 32768.0f);  // the renderer's amplitude, exactly
}

TEST(SpeakerModule, PlaysOnlyAsFarAsTheProgramsClockHasGot) {
  kelmory_speaker_start(48000);
  kelmory_speaker_tone(400, 0, NoDueFrame, 0);
  kelmory_speaker_reach(5000);  // a 5 ms wait, and nothing more said
  EXPECT_EQ(Loud(RenderBlocks(60)), 240);
}

TEST(SpeakerModule, StopEndsTheBurst) {
  kelmory_speaker_start(48000);
  EXPECT_EQ(kelmory_speaker_in_burst(), 0);
  kelmory_speaker_tone(400, 0, NoDueFrame, 0);
  kelmory_speaker_tone(0, 10000, NoDueFrame, 0);
  RenderBlocks(20);
  EXPECT_EQ(kelmory_speaker_in_burst(), 1);
  kelmory_speaker_stop();
  EXPECT_EQ(kelmory_speaker_in_burst(), 0);
}

}  // namespace
