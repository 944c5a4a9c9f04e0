// The command line: the arguments answered before the program starts (which
// first arguments are answered, with what text and exit code) and, for every
// other command line, the level the game then plays. Hostile command lines
// among them (no argument, an empty one, 10,000 characters, bytes of 128 and
// above, control characters, hundreds of arguments): the program must start
// as usual every time and choose the easy level, with its banner, only when
// the first argument, upper-cased letter by letter (a..z only), is exactly
// EASY.
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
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

// A temporary file the answer is printed on, and what it holds.
struct Printed {
  // The file is closed with its owner, and a tmpfile is deleted on closing. tmpfile returns null
  // on failure, so tests assert on the pointer before they use it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
  std::string Text() {
    std::string text;
    // A stream that was just written must be repositioned before it is read; rewind does that and
    // also flushes what is still buffered.
    std::rewind(file.get());
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file.get())) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
};

std::optional<int> Answer(const Args& args, std::FILE* out) {
  std::vector<const char*> argv{"kelmory"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return AnswerInformationalArgument(static_cast<int>(argv.size()) - 1, argv.data(), out);
}

// What a command line does: answered before the program starts (`answer`,
// with `printed`), or the game starts at the level `easy` says. The
// arguments are made when the case runs: GoogleTest makes and copies every
// case's parameter in each test process at start-up (one process per case),
// and the largest command line here is 3 MB.
struct CommandLine {
  const char* name;
  Args (*args)();
  bool easy;
  std::optional<int> answer = std::nullopt;
  const char* printed = nullptr;  // nullptr: nothing printed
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

class CommandLines : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, AnswerOnlyAnInformationalFirstArgumentAndPickTheLevelByTheExactRule) {
  const CommandLine& c = GetParam();
  const Args args = c.args();
  Printed printed;
  ASSERT_NE(printed.file, nullptr);
  EXPECT_EQ(Answer(args, printed.file.get()), c.answer);
  EXPECT_EQ(printed.Text(), c.printed == nullptr ? std::string{} : std::string{c.printed});
  if (c.answer) return;  // the game does not start

  const Outcome out = RunUpToTheSoundQuestion(args);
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
    Arguments, CommandLines,
    ::testing::Values(
        // Answered: help and version, as the first argument only.
        CommandLine{"Help", [] { return Args{"--help"}; }, false, 0, UsageText()},
        CommandLine{"ShortHelp", [] { return Args{"-h"}; }, false, 0, UsageText()},
        CommandLine{"Version", [] { return Args{"--version"}; }, false, 0, VersionText()},
        CommandLine{"HelpWithMore",
                    [] {
                      return Args{"--help", "EASY"};
                    },
                    false, 0, UsageText()},
        // Not answered: the game starts.
        CommandLine{"EasyThenHelp",
                    [] {
                      return Args{"EASY", "--help"};
                    },
                    true},
        CommandLine{"EmptyThenVersion",
                    [] {
                      return Args{"", "--version"};
                    },
                    false},
        CommandLine{"UpperCaseHelp", [] { return Args{"--HELP"}; }, false},
        CommandLine{"SingleDashHelp", [] { return Args{"-help"}; }, false},
        CommandLine{"ShortVersion", [] { return Args{"-v"}; }, false},
        CommandLine{"HelpWithValue", [] { return Args{"--help=all"}; }, false},
        CommandLine{"HelpWithBlank", [] { return Args{"--help "}; }, false},
        CommandLine{"UnknownOption", [] { return Args{"--fullscreen"}; }, false},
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

TEST(InformationalArgument, NullArgumentVectorStartsTheGame) {
  Printed out;
  ASSERT_NE(out.file, nullptr);
  EXPECT_EQ(AnswerInformationalArgument(0, nullptr, out.file.get()), std::nullopt);
  // A count of 3 with a null vector must not lead to reading argv[1].
  EXPECT_EQ(AnswerInformationalArgument(3, nullptr, out.file.get()), std::nullopt);
  EXPECT_TRUE(out.Text().empty());
}

TEST(InformationalArgument, FailedWriteExitsWithOne) {
  // A full disk: the write fails when it is flushed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full{std::fopen("/dev/full", "w"), &std::fclose};
  // /dev/full is a Linux device that opens normally but refuses written data with a disk-full
  // error.
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Answer({"--version"}, full.get()), 1);
  EXPECT_EQ(Answer({"--help"}, full.get()), 1);
}

// "kelmory " and numbers joined by dots, such as 1.0 or 2.10.3, on one line.
bool IsVersionLine(std::string_view text) {
  const std::string_view prefix = "kelmory ";
  if (!text.starts_with(prefix) || !text.ends_with('\n')) return false;
  // Cuts off the prefix and the newline: "kelmory 1.0\n" has 12 characters, and 12 - 8 - 1 = 3
  // leaves "1.0". The length cannot wrap below zero, because the prefix ends in a blank and the
  // newline must therefore be a ninth character.
  const std::string_view version = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  bool dot = false;
  bool digitBefore = false;
  for (const char c : version) {
    if (c == '.') {
      // Each dot needs a digit right before it, which rejects ".1" and the second dot of "1..0".
      if (!digitBefore) return false;
      dot = true;
      digitBefore = false;
    } else if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else {
      return false;
    }
  }
  // Rejects "1", which has no dot, and "1.", which ends without a digit after the dot.
  return dot && digitBefore;
}

TEST(InformationalArgument, VersionIsOneLineWithTheDottedVersion) {
  EXPECT_TRUE(IsVersionLine(VersionText())) << VersionText();
  // The check itself tells versions from near misses.
  for (const char* good : {"kelmory 1.0\n", "kelmory 2.10.3\n"}) EXPECT_TRUE(IsVersionLine(good)) << good;
  for (const char* bad : {"kelmory 1\n", "kelmory 1.0", "kelmory .1\n", "kelmory 1.\n", "kelmory 1..0\n",
                          "kelmory 1.0-beta\n", "Kelmory 1.0\n"})
    EXPECT_FALSE(IsVersionLine(bad)) << bad;
}

TEST(InformationalArgument, UsageNamesTheArgumentsKeysAndEnvironment) {
  const std::string usage = UsageText();
  for (const char* want :
       {"Usage: kelmory [--record FILE] [EASY]", "--play FILE", "--review FILE", "--help", "-h,", "--version",
        "arrow keys", "Enter", "Esc", "F11", "left button", "right button", "KELMORY_WINDOWED=1",
        "KELMORY_NO_MOUSE=1", "KELMORY_TEXT_WINDOW=1|0", "KELMORY_TRACE"}) {
    EXPECT_NE(usage.find(want), std::string::npos) << want;
  }
  // Short enough for a terminal: at most 80 columns a line.
  std::istringstream lines{usage};
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
