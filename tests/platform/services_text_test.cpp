// The text channel's rules, kept once above the seam: trimming, the two
// kinds, nothing for a text of blanks; and the speech option, which the
// program never reads but the run's arguments keep.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "platform/services/command_line.h"
#include "platform/speech_option.h"
#include "support/headless_run.h"

namespace {

// Runs short programs on a headless backend and checks afterwards what it recorded. A text goes in
// through SayText or SayRefusal during the run and comes out of backend.Texts() with its kind and
// program time. The argument cases start a run with a list, read it in two ways from inside and
// compare after the run has ended.
struct TrimCase {
  const char* given;
  std::vector<std::string> told;  // none: nothing told
};

class TextTrimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TextTrimming, TellsTheTextWithoutBlanksAtItsEnds) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] { SayText(GetParam().given); });
  std::vector<std::string> told;
  // The texts are compared as a whole list, so a text of blanks recorded as an empty string would
  // fail: one empty entry is not the same as no entry.
  for (const auto& e : backend.Texts()) told.push_back(e.text);
  EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTrimming,
    ::testing::Values(TrimCase{"Press a key to continue.", {"Press a key to continue."}},
                      TrimCase{" Press a key to begin the next battle.",
                               {"Press a key to begin the next battle."}},
                      TrimCase{"Do you want to go first (Y/N)? ", {"Do you want to go first (Y/N)?"}},
                      TrimCase{"\r\n\t Two  words \t\r\n", {"Two  words"}},  // inside: as given
                      TrimCase{"Line one\nline two", {"Line one\nline two"}}, TrimCase{"", {}},
                      TrimCase{"   \t\r\n ", {}}));

TEST(TextKinds, ARefusalIsMarkedAndEverythingElseIsPolite) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    SayText("Blue C3");
    SayRefusal(" You are not allowed to move there. ");
    SayText("Red B4");
  });
  ASSERT_EQ(backend.Texts().size(), 3u);
  EXPECT_EQ(backend.Texts()[0].kind, TextKind::Polite);
  EXPECT_EQ(backend.Texts()[1].kind, TextKind::Refusal);
  // The refusal was given with a blank at both ends, so this also shows that SayRefusal trims.
  EXPECT_EQ(backend.Texts()[1].text, "You are not allowed to move there.");
  EXPECT_EQ(backend.Texts()[2].kind, TextKind::Polite);
}

TEST(TextKinds, AtextIsToldAtTheProgramTimeItIsGiven) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    SayText("first");
    WaitMs(250);
    SayText("second");
  });
  ASSERT_EQ(backend.Texts().size(), 2u);
  // A difference is compared, so the time at which the run starts does not matter.
  EXPECT_EQ(backend.Texts()[1].atUs - backend.Texts()[0].atUs, 250 * UsPerMs);
}

struct ArgumentsCase {
  std::vector<std::string> given;
  std::vector<std::string> program;  // what ArgumentText reads
  bool speech;
};

class SpeechOption : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(SpeechOption, IsKeptInTheRunsArgumentsAndHiddenFromTheProgram) {
  const ArgumentsCase& c = GetParam();
  HeadlessBackend backend;
  std::vector<std::string> read, kept;
  RunOnHeadless(
      backend,
      [&] {
        // Numbers run from 1 up to and including ArgumentCount(), so a hidden option must leave no
        // gap: {"--speak", "EASY"} has to give "EASY" as number 1.
        for (int i = 1; i <= ArgumentCount(); ++i) read.push_back(ArgumentText(i));
        kept = services::Arguments();
      },
      c.given);
  EXPECT_EQ(read, c.program);
  EXPECT_EQ(kept, c.given);
  EXPECT_EQ(AsksForSpeech(kept), c.speech);
}

// "--speakers" begins with the option's letters yet stays visible and asks for nothing: the whole
// argument has to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechOption,
    ::testing::Values(ArgumentsCase{{}, {}, false}, ArgumentsCase{{"EASY"}, {"EASY"}, false},
                      ArgumentsCase{{"--speak"}, {}, true},
                      ArgumentsCase{{"--speak", "EASY"}, {"EASY"}, true},
                      ArgumentsCase{{"easy", "--speak"}, {"easy"}, true},
                      ArgumentsCase{{"--speakers", "EASY"}, {"--speakers", "EASY"}, false}));

}  // namespace
