// The text channel on the whole program: what a whole easy match tells, in
// order, against the table written from its screens; what a run played at
// once tells (nothing); and each kind of text on its own screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/journal.h"
#include "screen/told_texts.h"
#include "screens/instructions.h"
#include "support/scenario.h"
#include "support/scenario_oracle.h"
#include "support/told_table.h"

namespace {

using namespace scenario;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<Told> TextsOf(const HeadlessBackend& io) {
  std::vector<Told> out;
  for (const auto& e : io.Texts()) out.push_back({e.text, e.kind == TextKind::Refusal});
  return out;
}

const std::string TablePath = EasyMatchTablePath();

TEST(ScenarioTexts, AWholeEasyMatchTellsTheTextsOfTheTableInOrder) {
  const std::vector<Told> table = ReadTable(TablePath);
  ASSERT_FALSE(table.empty()) << TablePath;
  Scenario s;
  s.Player = TablePlayer(table);
  ASSERT_EQ(s.Run({"EASY"}), 0);
  EXPECT_THAT(s.faults, IsEmpty());
  EXPECT_THAT(TextsOf(s.Io()), ElementsAreArray(table));

  // What the screens showed, read off the frames, is told in the same order.
  std::vector<std::string> told;
  for (const auto& e : s.Io().Texts()) told.push_back(e.text);
  std::size_t at = 0;
  for (const Message& m : s.messages) {
    while (at < told.size() && told[at] != m.text) ++at;
    EXPECT_LT(at, told.size()) << "the message \"" << m.text << "\" was not told in its place";
  }
  ASSERT_EQ(s.battles.size() + 1, HumanSquares(table).size());
  for (const BattleRecord& b : s.battles)
    EXPECT_THAT(told, ::testing::Contains(BattleEndText(b.result, static_cast<unsigned>(b.humanPieces),
                                                        static_cast<unsigned>(b.computerPieces))));
  ASSERT_EQ(s.finals.size(), 1u);
  EXPECT_THAT(told, ::testing::Contains(
                        GameOverText(s.finals[0].result, s.finals[0].humanScore, s.finals[0].computerScore)));
}

// Each text goes out at the moment its screen shows: the time it was told
// is the time the screen came up, before the program waits on it.
TEST(ScenarioTexts, EachTextIsToldOnceAsItsScreenShows) {
  const std::vector<Told> table = ReadTable(TablePath);
  Scenario s;
  s.Player = TablePlayer(table);
  ASSERT_EQ(s.Run({"EASY"}), 0);
  const auto& texts = s.Io().Texts();
  ASSERT_FALSE(texts.empty());
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_LE(texts[i - 1].atUs, texts[i].atUs);
  // The message of a refusal is told when it is drawn, 1.5 s before it goes.
  const auto refusal =
      std::find_if(texts.begin(), texts.end(), [](const auto& e) { return e.kind == TextKind::Refusal; });
  ASSERT_NE(refusal, texts.end());
  bool waitFound = false;
  for (const auto& w : s.Io().Waits())
    if (w.atUs == refusal->atUs && w.ms == 1500) waitFound = true;
  EXPECT_TRUE(waitFound) << "the refusal was told at " << refusal->atUs << ", not as its 1.5 s began";
}

// Each pass of the computer is told as its message shows, on its turn: a
// battle found on the model of the easy computer in which it passes twice.
TEST(ScenarioTexts, EachPassAndEachMoveOfABattleIsToldOnItsTurn) {
  const auto passing = FindEasyBattle(true, [](const BattleTrace& t) { return t.computerPasses >= 2; });
  ASSERT_TRUE(passing.has_value());
  Scenario s;
  s.Player = StandardPlayer({.sound = false, .humanFirst = true}, PlannedSquares({passing->humanMoves}));
  ASSERT_EQ(s.Run({"EASY"}), 0);
  std::vector<std::string> battle;  // the texts of battle 1, from its start to its end
  bool in = false;
  for (const auto& e : s.Io().Texts()) {
    if (e.text.rfind("Battle #1.", 0) == 0) in = true;
    if (in) battle.push_back(e.text);
    if (in && e.text.find(" this battle! ") != std::string::npos) break;
  }
  ASSERT_GE(battle.size(), 3u);
  std::vector<std::string> blue, red;
  for (const Square& q : passing->humanMoves) blue.push_back(MoveText(Human, q.Col, q.Row));
  for (const Square& q : passing->computerMoves) red.push_back(MoveText(Computer, q.Col, q.Row));
  std::vector<std::string> toldBlue, toldRed;
  int passes = 0;
  for (std::size_t i = 0; i < battle.size(); ++i) {
    const std::string& t = battle[i];
    if (t.rfind("Blue ", 0) == 0 && t.size() == 7) toldBlue.push_back(t);
    if (t.rfind("Red ", 0) == 0 && t.size() == 6) toldRed.push_back(t);
    if (t == "I have to pass on this turn.") {
      ++passes;
      // The human's turn comes next: a move, being told no move is left,
      // a silent pass (the next pass, or the battle's end).
      ASSERT_LT(i + 1, battle.size());
      const std::string& next = battle[i + 1];
      EXPECT_TRUE(next.rfind("Blue ", 0) == 0 || next == "You have no more legal moves." ||
                  next == "I have to pass on this turn." || next.find(" this battle! ") != std::string::npos)
          << next;
    }
  }
  EXPECT_EQ(toldBlue, blue);
  EXPECT_EQ(toldRed, red);
  EXPECT_EQ(passes, passing->computerPasses);
}

// A run played at once is neither shown nor heard, so nothing is told; the
// run goes on live from the journal's end, and tells again from there. In
// real time (a demo played) it tells all it told when recorded.
struct KeepEverySave : JournalSink {
  std::vector<std::vector<std::uint8_t>> saves;
  void Save(const std::vector<std::uint8_t>& bytes, bool) override { saves.push_back(bytes); }
};

std::vector<std::string> TextsOnly(const HeadlessBackend& io) {
  std::vector<std::string> out;
  for (const auto& e : io.Texts()) out.push_back(e.text);
  return out;
}

// Answers the sound question with N, then closes at the instructions page.
void AnswerThenClose(Scenario& s, Screen screen) {
  if (screen == Screen::SoundQuestion) {
    s.Type("n");
  } else {
    s.Io().Close();
  }
}

TEST(ScenarioTexts, ARunPlayedAtOnceTellsNothingUntilItGoesLive) {
  Scenario recorded;
  KeepEverySave sink;
  recorded.journal.record = &sink;
  recorded.Player = AnswerThenClose;
  ASSERT_EQ(recorded.Run({"EASY"}), 0);
  const std::vector<std::string> all = TextsOnly(recorded.Io());
  ASSERT_GE(all.size(), 6u);
  EXPECT_EQ(all[0], "Easy Level");
  EXPECT_EQ(all[1], "Do you want to use sound (Y/N)?");
  EXPECT_EQ(all[2], "Kelmory");
  // Saved at the start, after the answer, after the close, at the end.
  ASSERT_GE(sink.saves.size(), 3u);

  struct Case {
    const char* what;
    std::size_t save;
    JournalPace pace;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"the whole run at once", sink.saves.size() - 1, JournalPace::AtOnce, {}},
      {"at once up to the answer, then live", 1, JournalPace::AtOnce,
       std::vector<std::string>(all.begin() + 2, all.end())},
      {"the whole run in real time", sink.saves.size() - 1, JournalPace::RealTime, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    ASSERT_EQ(ReadJournal(sink.saves[c.save], journal), JournalError::None);
    Scenario played;
    played.journal.play = &journal;
    played.journal.pace = c.pace;
    played.Player = AnswerThenClose;
    EXPECT_EQ(played.Run(), 0);
    EXPECT_EQ(TextsOnly(played.Io()), c.told);
  }
}

}  // namespace
