// The speech option in demo files: --speak stays among the run's arguments,
// so a demo recorded with it keeps it and plays again with speech, while
// the game reads its arguments (EASY) as if it were not there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/journal_file.h"
#include "support/platform_util.h"
#include "support/scenario.h"

namespace {

using namespace scenario;
using ::testing::ElementsAreArray;

struct Prepared {
  std::optional<int> code;
  std::vector<std::string> argv;  // the program's name and the game's arguments
  bool speak = false;
  bool records = false, plays = false;
};

Prepared Prepare(std::vector<std::string> args) {
  std::vector<std::string> texts{"kelmory"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  std::FILE* err = std::tmpfile();
  DemoFiles setup;
  Prepared p;
  p.code = setup.Prepare(static_cast<int>(argv.size()), argv.data(), err);
  std::fclose(err);
  for (char* a : setup.argv) p.argv.emplace_back(a);
  p.speak = setup.speak;
  p.records = setup.run.record != nullptr;
  p.plays = setup.run.play != nullptr;
  return p;
}

// Answers the sound question with N, then closes.
void AnswerThenClose(Scenario& s, Screen screen) {
  if (screen == Screen::SoundQuestion) {
    s.Type("n");
  } else {
    s.Io().Close();
  }
}

// Records a run with `args` as kelmory --record does; the texts it told.
std::vector<std::string> Record(const std::string& path, const std::vector<std::string>& args) {
  JournalFile file;
  EXPECT_EQ(file.Open(path), std::nullopt);
  Scenario s;
  s.journal.record = &file;
  s.Player = AnswerThenClose;
  EXPECT_EQ(s.Run(args), 0);
  std::vector<std::string> told;
  for (const auto& e : s.Io().Texts()) told.push_back(e.text);
  return told;
}

TEST(SpeechOptionOnTheCommandLine, IsTakenBeforeOrAfterTheDemoOptionAndStaysForTheGame) {
  platform_test::TempDir dir;
  const std::string demo = dir.File("demo");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> argv;
    bool speak, records;
  };
  const std::vector<Case> cases = {
      {{"EASY"}, {"kelmory", "EASY"}, false, false},
      {{"--speak"}, {"kelmory", "--speak"}, true, false},
      {{"--speak", "EASY"}, {"kelmory", "--speak", "EASY"}, true, false},
      {{"--speak", "--record", demo, "EASY"}, {"kelmory", "--speak", "EASY"}, true, true},
      {{"--record", demo, "--speak", "EASY"}, {"kelmory", "--speak", "EASY"}, true, true},
      {{"--record", demo, "EASY"}, {"kelmory", "EASY"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Prepared p = Prepare(c.args);
    EXPECT_EQ(p.code, std::nullopt);
    EXPECT_EQ(p.argv, c.argv);
    EXPECT_EQ(p.speak, c.speak);
    EXPECT_EQ(p.records, c.records);
  }
}

TEST(SpeechOptionInDemos, ADemoRecordedWithSpeakPlaysAgainWithSpeech) {
  platform_test::TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> recordedWith;
    std::vector<std::string> playedWith;
    bool speak;
  };
  const std::vector<Case> cases = {
      {"recorded with --speak", {"--speak", "EASY"}, {"--play"}, true},
      {"recorded without", {"EASY"}, {"--play"}, false},
      {"recorded without, played with --speak", {"EASY"}, {"--speak", "--play"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string demo = dir.File(std::string("demo-") + std::to_string(&c - cases.data()));
    const std::vector<std::string> told = Record(demo, c.recordedWith);
    // The game read EASY as its first argument, --speak or not.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), "Easy Level");

    std::vector<std::string> args = c.playedWith;
    args.push_back(demo);
    const Prepared p = Prepare(args);
    ASSERT_EQ(p.code, std::nullopt);
    EXPECT_TRUE(p.plays);
    EXPECT_EQ(p.speak, c.speak);
  }
}

// Played again in real time, the demo tells all it told when recorded.
TEST(SpeechOptionInDemos, ADemoPlayedInRealTimeTellsWhatItsRunTold) {
  platform_test::TempDir dir;
  const std::string demo = dir.File("demo");
  const std::vector<std::string> told = Record(demo, {"--speak", "EASY"});
  Journal journal;
  ASSERT_EQ(LoadJournalFile(demo, journal), std::nullopt);
  EXPECT_THAT(journal.start.arguments, ElementsAreArray({"--speak", "EASY"}));
  Scenario played;
  played.journal.play = &journal;
  played.journal.pace = JournalPace::RealTime;
  played.Player = AnswerThenClose;
  EXPECT_EQ(played.Run(), 0);
  std::vector<std::string> again;
  for (const auto& e : played.Io().Texts()) again.push_back(e.text);
  EXPECT_EQ(again, told);
}

}  // namespace
