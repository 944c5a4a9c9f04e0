// The level argument: the word in any case, near misses, and hostile command
// lines (no argument, an empty one, 10,000 characters, bytes of 128 and above,
// control characters, hundreds of arguments). The program must start as usual
// every time and choose the easy level, with its banner, only when the first
// argument, upper-cased letter by letter (a..z only), is exactly EASY.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/opponent.h"
#include "game/program.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "support/scenario.h"
#include "platform/services.h"
#include "support/headless_run.h"
#include "support/frame.h"

namespace {

constexpr std::uint8_t SoundQuestionBackground = 2;

struct CommandLine {
  const char* name;
  std::vector<std::string> args;
  bool easy;
  friend void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name << " (" << c.args.size() << " arguments)";
  }
};

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::string AllHighBytes() {
  std::string s;
  for (int b = 128; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

std::vector<std::string> Many(std::string first, std::string rest, std::size_t count) {
  std::vector<std::string> args(count, rest);
  args[0] = std::move(first);
  return args;
}

// What a run up to the sound question showed.
struct Outcome {
  int exitCode = -1;
  bool reachedSoundQuestion = false;
  std::vector<std::uint32_t> waitsBefore;  // before the first question
  int bannerPixels = 0;                    // light red, top left, at the banner's wait
  std::string console;
};

Outcome RunUpToTheSoundQuestion(const std::vector<std::string>& args) {
  Outcome out;
  HeadlessBackend io;
  io.OnWait = [&](HeadlessBackend&, std::uint32_t ms) {
    if (out.reachedSoundQuestion) return;
    out.waitsBefore.push_back(ms);
    out.bannerPixels += FindInk(12, 0, 0, 319, 239).Count;
  };
  io.OnIdle = [&](HeadlessBackend& b) {
    // The question first discards typed-ahead keys, then draws itself.
    if (out.reachedSoundQuestion || CurrentFrame().Background != SoundQuestionBackground) return;
    out.reachedSoundQuestion = true;
    b.Close();  // the user closes the window at the first question
  };
  out.exitCode = RunOnHeadless(io, ProgramSequence, args);
  out.console = io.ConsoleOutput();
  return out;
}

class LevelArgument : public ::testing::TestWithParam<CommandLine> {};

TEST_P(LevelArgument, StartsAsUsualAndPicksTheLevelByTheExactRule) {
  const CommandLine& c = GetParam();
  const Outcome out = RunUpToTheSoundQuestion(c.args);

  EXPECT_EQ(out.exitCode, 0);
  EXPECT_TRUE(out.reachedSoundQuestion);
  EXPECT_NE(out.console.find(scenario::FarewellLine), std::string::npos);
  EXPECT_EQ(EasyLevel, c.easy);
  EXPECT_EQ(HumanCellWeight, c.easy ? -2 : -1);
  EXPECT_EQ(ComputerCellWeight, c.easy ? 1 : 2);
  if (c.easy) {
    ASSERT_EQ(out.waitsBefore, std::vector<std::uint32_t>{750}) << "the banner's hold";
    EXPECT_GT(out.bannerPixels, 1000) << "the banner in large light red letters";
  } else {
    EXPECT_TRUE(out.waitsBefore.empty()) << "no banner, no message, no pause";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LevelArgument,
    ::testing::Values(
        // The word itself, in any case, first of any number of arguments.
        CommandLine{"UpperCase", {"EASY"}, true},
        CommandLine{"LowerCase", {"easy"}, true},
        CommandLine{"Capitalised", {"Easy"}, true},
        CommandLine{"Mixed", {"eAsY"}, true},
        CommandLine{"FollowedByOthers", {"easy", "whatever"}, true},
        // Anything else, however close.
        CommandLine{"Longer", {"EASY2"}, false},
        CommandLine{"Shorter", {"EAS"}, false},
        CommandLine{"Slashed", {"/EASY"}, false},
        CommandLine{"TrailingBlank", {"EASY "}, false},
        CommandLine{"SecondArgument", {"hard", "EASY"}, false},
        CommandLine{"ThreeHundredEs", {std::string(300, 'E')}, false},
        // Hostile command lines.
        CommandLine{"NoArgument", {}, false},
        CommandLine{"EmptyArgument", {""}, false},
        CommandLine{"EmptyThenEasy", {"", "EASY"}, false},
        CommandLine{"TenThousandLetters", {std::string(10000, 'a')}, false},
        CommandLine{"EasyRepeatedToTenThousand", {Repeat("EASY", 2500)}, false},
        CommandLine{"EasyThenTenThousandBlanks", {"easy" + std::string(9996, ' ')}, false},
        CommandLine{"TenThousandThenEasy", {std::string(10000, 'x'), "easy"}, false},
        CommandLine{"AllBytesFrom128", {AllHighBytes()}, false},
        // "easy" with the top bit of every byte set: equal only to a program
        // that drops that bit.
        CommandLine{"EasyWithTopBitsSet", {"\xe5\xe1\xf3\xf9"}, false},
        CommandLine{"EasyFollowedByAHighByte", {"EASY\xa0"}, false},
        CommandLine{"LatinCapitalEAcute", {"\xc9" "ASY"}, false},
        // U+017F, the long s, upper-cases to S in Unicode, not here.
        CommandLine{"LongSInUtf8", {"EA\xc5\xbfY"}, false},
        CommandLine{"TrailingNewline", {"EASY\n"}, false},
        CommandLine{"LeadingTab", {"\tEASY"}, false},
        CommandLine{"ControlCharacterInside", {"EA\x01SY"}, false},
        CommandLine{"EasyAmongHighBytes", {"easy", AllHighBytes(), std::string(10000, '\xff')}, true},
        CommandLine{"FiveHundredArgumentsEasyFirst", Many("eAsY", "x", 500), true},
        CommandLine{"FiveHundredArgumentsEasyLater", Many("x", "EASY", 500), false},
        CommandLine{"ThreeHundredLongArguments", Many(std::string(10000, 'e'), std::string(10000, 'z'), 300), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
