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
#include "platform/services.h"
#include "support/frame.h"
#include "support/headless_run.h"
#include "support/scenario.h"

namespace {

constexpr std::uint8_t SoundQuestionBackground = 2;

using Args = std::vector<std::string>;

// The arguments are made when the case runs: GoogleTest makes and copies
// every case's parameter in each test process at start-up (one process per
// case), and the largest command line here is 3 MB.
struct CommandLine {
  const char* name;
  Args (*args)();
  bool easy;
  friend void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name << " (" << c.args().size() << " arguments)";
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

Args Many(std::string first, std::string rest, std::size_t count) {
  Args args(count, rest);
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

Outcome RunUpToTheSoundQuestion(const Args& args) {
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
  const Outcome out = RunUpToTheSoundQuestion(c.args());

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
        CommandLine{"UpperCase", [] { return Args{"EASY"}; }, true},
        CommandLine{"LowerCase", [] { return Args{"easy"}; }, true},
        CommandLine{"Capitalised", [] { return Args{"Easy"}; }, true},
        CommandLine{"Mixed", [] { return Args{"eAsY"}; }, true},
        CommandLine{"FollowedByOthers",
                    [] {
                      return Args{"easy", "whatever"};
                    },
                    true},
        // Anything else, however close.
        CommandLine{"Longer", [] { return Args{"EASY2"}; }, false},
        CommandLine{"Shorter", [] { return Args{"EAS"}; }, false},
        CommandLine{"Slashed", [] { return Args{"/EASY"}; }, false},
        CommandLine{"TrailingBlank", [] { return Args{"EASY "}; }, false},
        CommandLine{"SecondArgument",
                    [] {
                      return Args{"hard", "EASY"};
                    },
                    false},
        CommandLine{"ThreeHundredEs", [] { return Args{std::string(300, 'E')}; }, false},
        // Hostile command lines.
        CommandLine{"NoArgument", [] { return Args{}; }, false},
        CommandLine{"EmptyArgument", [] { return Args{""}; }, false},
        CommandLine{"EmptyThenEasy",
                    [] {
                      return Args{"", "EASY"};
                    },
                    false},
        CommandLine{"TenThousandLetters", [] { return Args{std::string(10000, 'a')}; }, false},
        CommandLine{"EasyRepeatedToTenThousand", [] { return Args{Repeat("EASY", 2500)}; }, false},
        CommandLine{"EasyThenTenThousandBlanks", [] { return Args{"easy" + std::string(9996, ' ')}; }, false},
        CommandLine{"TenThousandThenEasy",
                    [] {
                      return Args{std::string(10000, 'x'), "easy"};
                    },
                    false},
        CommandLine{"AllBytesFrom128", [] { return Args{AllHighBytes()}; }, false},
        // "easy" with the top bit of every byte set: equal only to a program
        // that drops that bit.
        CommandLine{"EasyWithTopBitsSet", [] { return Args{"\xe5\xe1\xf3\xf9"}; }, false},
        CommandLine{"EasyFollowedByAHighByte", [] { return Args{"EASY\xa0"}; }, false},
        CommandLine{"LatinCapitalEAcute",
                    [] {
                      return Args{
                          "\xc9"
                          "ASY"};
                    },
                    false},
        // U+017F, the long s, upper-cases to S in Unicode, not here.
        CommandLine{"LongSInUtf8", [] { return Args{"EA\xc5\xbfY"}; }, false},
        CommandLine{"TrailingNewline", [] { return Args{"EASY\n"}; }, false},
        CommandLine{"LeadingTab", [] { return Args{"\tEASY"}; }, false},
        CommandLine{"ControlCharacterInside", [] { return Args{"EA\x01SY"}; }, false},
        CommandLine{"EasyAmongHighBytes",
                    [] {
                      return Args{"easy", AllHighBytes(), std::string(10000, '\xff')};
                    },
                    true},
        CommandLine{"FiveHundredArgumentsEasyFirst", [] { return Many("eAsY", "x", 500); }, true},
        CommandLine{"FiveHundredArgumentsEasyLater", [] { return Many("x", "EASY", 500); }, false},
        CommandLine{"ThreeHundredLongArguments",
                    [] { return Many(std::string(10000, 'e'), std::string(10000, 'z'), 300); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
