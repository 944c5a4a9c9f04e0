// The arguments answered before the program starts: which first arguments are
// answered, with what text and exit code, and which go on to the game.
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checks how AnswerInformationalArgument treats the first argument: it returns an exit code after
// printing a text, or nullopt when the game should start. Each table case goes through Answer,
// which builds a main-style argument vector, and prints into a temporary file that Printed reads
// back for comparison. Separate tests cover a null vector, a failing write and the wording of the
// two texts.
struct Case {
  const char* name;
  std::vector<const char*> args;  // after the program's name
  std::optional<int> code;        // nullopt: the game starts
  const char* printed;            // nullptr: nothing printed
};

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

// Lays out the arguments as main receives them: the program's name first and a null pointer last.
// The count leaves out the null, so {"EASY", "--help"} becomes four entries with a count of 3.
std::optional<int> Answer(const std::vector<const char*>& args, std::FILE* out) {
  std::vector<const char*> argv{"kelmory"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  return AnswerInformationalArgument(static_cast<int>(argv.size()) - 1, argv.data(), out);
}

class InformationalArgument : public testing::TestWithParam<Case> {};

TEST_P(InformationalArgument, AnswersOnlyAnInformationalFirstArgument) {
  const Case& c = GetParam();
  Printed out;
  ASSERT_NE(out.file, nullptr);
  EXPECT_EQ(Answer(c.args, out.file.get()), c.code);
  // The whole output is compared, so extra text fails the case too, as does any output when the
  // game is to start.
  EXPECT_EQ(out.Text(), c.printed == nullptr ? std::string{} : std::string{c.printed});
}

// The expected texts come from the same functions the program offers, so these cases prove which
// text is printed, not what it says; the tests further down check the wording.
INSTANTIATE_TEST_SUITE_P(CommandLines, InformationalArgument,
                         testing::Values(Case{"NoArgument", {}, std::nullopt, nullptr},
                                         Case{"Help", {"--help"}, 0, UsageText()},
                                         Case{"ShortHelp", {"-h"}, 0, UsageText()},
                                         Case{"Version", {"--version"}, 0, VersionText()},
                                         Case{"HelpWithMore", {"--help", "EASY"}, 0, UsageText()},
                                         Case{"Easy", {"EASY"}, std::nullopt, nullptr},
                                         Case{"EasyThenHelp", {"EASY", "--help"}, std::nullopt, nullptr},
                                         Case{"EmptyThenVersion", {"", "--version"}, std::nullopt, nullptr},
                                         Case{"UpperCaseHelp", {"--HELP"}, std::nullopt, nullptr},
                                         Case{"SingleDashHelp", {"-help"}, std::nullopt, nullptr},
                                         Case{"ShortVersion", {"-v"}, std::nullopt, nullptr},
                                         Case{"HelpWithValue", {"--help=all"}, std::nullopt, nullptr},
                                         Case{"HelpWithBlank", {"--help "}, std::nullopt, nullptr},
                                         Case{"UnknownOption", {"--fullscreen"}, std::nullopt, nullptr}),
                         [](const testing::TestParamInfo<Case>& p) { return std::string{p.param.name}; });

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
       {"Usage: kelmory [--record FILE] [EASY]", "--play FILE", "--help", "-h,", "--version", "arrow keys",
        "Enter", "Esc", "F11", "left button", "right button", "KELMORY_WINDOWED=1", "KELMORY_NO_MOUSE=1",
        "KELMORY_TEXT_WINDOW=1|0", "KELMORY_TRACE"}) {
    EXPECT_NE(usage.find(want), std::string::npos) << want;
  }
  // Short enough for a terminal: at most 80 columns a line.
  std::istringstream lines{usage};
  // getline drops the newline, so the limit applies to the characters of the line alone.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
