// The desktop program's demo files: --record FILE and --play FILE read off
// the command line, the file opened or read, the rest left to the game; the
// refusals are checked on the real binary (tests/install/demo_files.sh).
#include "platform/journal_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/shared_match.h"
#include "support/platform_util.h"

namespace {

// A temporary file the lines are printed on, and what it holds.
struct Printed {
  // Closing a stream from tmpfile also deletes its file, so the deleter leaves nothing behind when
  // a test ends.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
  // The rewind flushes what was printed and goes back to the start, without which reading would
  // begin at the end and find nothing. The character is held as an int so that EOF stays apart
  // from a byte of 0xFF.
  std::string Text() {
    std::string text;
    std::rewind(file.get());
    for (int c; (c = std::fgetc(file.get())) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
};

// --record and --play: what goes on to the game, and what is made ready.

struct Prepared {
  // Empty when the program is to go on to the game, otherwise the exit code to end with at once.
  std::optional<int> code;
  std::vector<std::string> argv;
  std::string err;
};

// Puts the program's name before the arguments, as main would get them, and copies what is left in
// setup.argv into strings. The copy is needed because the pointers handed over lead into texts,
// which ends with this function.
Prepared Prepare(DemoFiles& setup, std::vector<std::string> args) {
  std::vector<std::string> texts{"kelmory"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once texts is complete: a later insert could move the strings and
  // leave them pointing at nothing.
  for (std::string& t : texts) argv.push_back(t.data());
  Printed err;
  Prepared p;
  p.code = setup.Prepare(static_cast<int>(argv.size()), argv.data(), err.file.get());
  for (char* a : setup.argv) p.argv.emplace_back(a);
  p.err = err.Text();
  return p;
}

TEST(DemoFileArguments, OnlyAFirstOptionIsTakenAndTheRestGoesToTheGame) {
  platform_test::TempDir dir;
  const std::string demo = dir.File("run.kel");
  {
    DemoFiles setup;
    // With EASY first, --record is an ordinary argument: it stays in argv and no file is made.
    const Prepared p = Prepare(setup, {"EASY", "--record", demo});
    EXPECT_EQ(p.code, std::nullopt);
    EXPECT_EQ(p.argv, (std::vector<std::string>{"kelmory", "EASY", "--record", demo}));
    EXPECT_EQ(setup.run.record, nullptr);
    EXPECT_FALSE(std::filesystem::exists(demo));
  }
  {
    DemoFiles setup;
    // Recording opens its file here, before a single poll is recorded, so a name that cannot be
    // written is found out before the game starts.
    const Prepared p = Prepare(setup, {"--record", demo, "easy"});
    EXPECT_EQ(p.code, std::nullopt);
    EXPECT_EQ(p.argv, (std::vector<std::string>{"kelmory", "easy"}));
    EXPECT_NE(setup.run.record, nullptr);
    EXPECT_EQ(setup.run.play, nullptr);
    EXPECT_TRUE(std::filesystem::exists(demo));
    // The block below plays this very file, so the blocks must stay in this order. The seed 7 and
    // the argument easy are what it looks for there.
    setup.run.record->Save(
        JournalRecorder(JournalStart{.seed = 7, .mouse = true, .arguments = {"easy"}, .startUs = 0})
            .Bytes(true),
        true);
  }
  {
    DemoFiles setup;
    const Prepared p = Prepare(setup, {"--play", demo});
    EXPECT_EQ(p.code, std::nullopt) << p.err;
    // The recorded easy does not come back through argv: it is found in the journal's own start,
    // checked below.
    EXPECT_EQ(p.argv, (std::vector<std::string>{"kelmory"}));
    ASSERT_NE(setup.run.play, nullptr);
    EXPECT_EQ(setup.run.watcher, &setup);
    EXPECT_EQ(setup.run.pace, JournalPace::RealTime);
    EXPECT_EQ(setup.run.play->start.seed, 7u);
    EXPECT_EQ(setup.run.play->start.arguments, std::vector<std::string>{"easy"});
  }
}

TEST(DemoFileArguments, EachFaultIsOneLineAndExitCodeTwo) {
  platform_test::TempDir dir;
  std::FILE* text = std::fopen(dir.File("text.kel").c_str(), "w");
  ASSERT_NE(text, nullptr);
  std::fputs("not a demo\n", text);
  std::fclose(text);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The last two texts stop at a colon because the reason after it is not fixed here. The case
  // with EASY names a file that is no journal either, which shows that the arguments are judged
  // before the file is read.
  const Case cases[] = {
      {{"--record"}, "kelmory: --record needs the name of the file to write"},
      {{"--play"}, "kelmory: --play needs the name of a demo file"},
      {{"--play", ""}, "kelmory: --play needs the name of a demo file"},
      {{"--play", dir.File("text.kel"), "EASY"}, "kelmory: --play takes no other argument"},
      {{"--play", dir.File("text.kel")}, "kelmory: " + dir.File("text.kel") + ": not a Kelmory journal"},
      {{"--play", dir.File("none.kel")}, "kelmory: " + dir.File("none.kel") + ": cannot read: "},
      {{"--record", dir.Path()}, "kelmory: " + dir.Path() + ": cannot write: "},
  };
  for (const Case& c : cases) {
    DemoFiles setup;
    const Prepared p = Prepare(setup, c.args);
    EXPECT_EQ(p.code, 2) << c.says;
    // A search backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the text.
    EXPECT_EQ(p.err.rfind(c.says, 0), 0u) << p.err;
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
  }
}

// A file holding a shared match's link, or its fragment, plays the match
// to the end of the run; a damaged one is one line and exit code 2.
TEST(DemoFileArguments, AMatchLinkPlaysAndADamagedOneIsRefused) {
  // The reader is set outside the DemoFiles objects, so it must be in place before the first
  // Prepare, and it is taken away again at the end for the tests that follow.
  SetMatchReader(ReadSharedMatch);
  platform_test::TempDir dir;
  // The match of tests/game/match_link_test.cpp.
  const auto write = [&](const char* name, const std::string& text) {
    std::FILE* file = std::fopen(dir.File(name).c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return dir.File(name);
  };
  // The same match twice: in a whole link with a line end, and as a bare fragment without its #
  // and with blanks and a CR LF around it. Both must give the same seed.
  for (const std::string& file :
       {write("link.txt", "https://example.org/kelmory/?easy#1YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8W\n"),
        write("fragment.txt", "  1YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8W\r\n")}) {
    DemoFiles setup;
    const Prepared p = Prepare(setup, {"--play", file});
    EXPECT_EQ(p.code, std::nullopt) << p.err;
    // A match goes into playback, not into play, which holds journals only.
    EXPECT_EQ(setup.run.play, nullptr);
    ASSERT_NE(setup.run.playback, nullptr);
    EXPECT_EQ(setup.run.playback->seed, 1663341875487337577u);
    // The link's ?easy is not carried over as an argument.
    EXPECT_TRUE(setup.run.playback->arguments.empty());
    ASSERT_FALSE(setup.run.playback->inputs.empty());
    EXPECT_EQ(setup.run.playback->inputs.back().codes, "n");  // the run ends as a demo's does
  }
  struct Case {
    const char* name;
    std::string text;
    std::string says;
  };
  // Each text is the good fragment with one thing changed: E turned into F in the sixth character,
  // AAAA added after the end, or the leading 1 made a 2.
  const Case cases[] = {
      {"damaged.txt", "#1YuKsF--OjY0iqLfSKYVkK4QYmZbmKwJU8W", "it is damaged"},
      {"junk.txt", "1YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8WAAAA", "it has more after its end"},
      {"newer.txt", "2YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8W", "it is of a version this program does not read"},
  };
  for (const Case& c : cases) {
    DemoFiles setup;
    const std::string file = write(c.name, c.text);
    const Prepared p = Prepare(setup, {"--play", file});
    EXPECT_EQ(p.code, 2);
    // Here the whole message is known, so it is compared entire, with its single line end.
    EXPECT_EQ(p.err, "kelmory: " + file + ": a match link that cannot be played: " + c.says + "\n");
  }
  SetMatchReader(nullptr);
}

}  // namespace
