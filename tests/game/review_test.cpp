// The review of a demo: battles followed from looks at the board, the text
// made of them, and kelmory --review FILE on whole recorded runs.
#include "game/review.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "review/demo_review.h"
#include "support/journal_util.h"
#include "support/scenario.h"

namespace {

using journal_test::MemorySink;
using scenario::Scenario;

constexpr std::uint32_t Bit(int col, int row) { return 1u << SquareOf(col, row); }

// --- following the board ---------------------------------------------------------

struct LookAt {
  std::uint32_t human;
  std::uint32_t computer;
  int battle;
};

struct FollowCase {
  const char* name;
  std::vector<LookAt> looks;
  struct Expected {
    int match;
    int number;
    bool humanFirst;
    bool followed;
    std::vector<PlayedMove> moves;
  };
  std::vector<Expected> battles;
};

std::ostream& operator<<(std::ostream& os, const FollowCase& c) { return os << c.name; }

class FollowBoard : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowBoard, BattlesAndMovesAsLooked) {
  const FollowCase& c = GetParam();
  BattleFollower follower;
  for (const LookAt& look : c.looks) follower.Look(look.human, look.computer, look.battle);
  const std::vector<PlayedBattle>& battles = follower.Battles();
  ASSERT_EQ(battles.size(), c.battles.size());
  for (std::size_t i = 0; i < battles.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& want = c.battles[i];
    EXPECT_EQ(battles[i].Match, want.match);
    EXPECT_EQ(battles[i].Number, want.number);
    EXPECT_EQ(battles[i].Start.HumanToMove, want.humanFirst);
    EXPECT_TRUE(battles[i].Start.FirstMove);
    EXPECT_EQ(battles[i].Start.HumanSquares | battles[i].Start.ComputerSquares, 0u);
    EXPECT_EQ(battles[i].Followed, want.followed);
    ASSERT_EQ(battles[i].Moves.size(), want.moves.size());
    for (std::size_t m = 0; m < want.moves.size(); ++m) {
      EXPECT_EQ(battles[i].Moves[m].Human, want.moves[m].Human) << m;
      EXPECT_EQ(battles[i].Moves[m].Square, want.moves[m].Square) << m;
    }
  }
}

const std::uint32_t A = Bit(1, 1), B = Bit(3, 3), C = Bit(5, 5), D = Bit(1, 5);

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowBoard,
    ::testing::Values(FollowCase{"NothingPlayed", {{0, 0, 1}, {0, 0, 1}}, {}},
                      // Looks that see the same board again add nothing.
                      FollowCase{"OneBattleHumanFirst",
                                 {{0, 0, 1}, {A, 0, 1}, {A, 0, 1}, {A, C, 1}, {A | B, C, 1}, {A | B, C, 1}},
                                 {{1, 1, true, true, {{true, 0}, {false, 24}, {true, 12}}}}},
                      // A fresh board starts the next battle; battle 1 again, a new match.
                      FollowCase{
                          "BattlesAndMatches",
                          {{A, 0, 1}, {A, C, 1}, {0, 0, 2}, {0, D, 2}, {B, D, 2}, {0, 0, 1}, {C, 0, 1}},
                          {{1, 1, true, true, {{true, 0}, {false, 24}}},
                           {1, 2, false, true, {{false, 20}, {true, 12}}},
                           {2, 1, true, true, {{true, 24}}}}},
                      // Two pieces in one look: which came first is not known.
                      FollowCase{"TwoNewPiecesAtOnce",
                                 {{A, 0, 1}, {A | B, C, 1}, {A | B | D, C, 1}},
                                 {{1, 1, true, false, {{true, 0}}}}},
                      // A board that is not a superset of the last without being empty:
                      // the next battle cannot be followed from its start.
                      FollowCase{"ABattleSeenMidway",
                                 {{A, 0, 1}, {B, C, 2}},
                                 {{1, 1, true, true, {{true, 0}}}, {1, 2, true, false, {}}}}),
    [](const ::testing::TestParamInfo<FollowCase>& param) { return std::string(param.param.name); });

// --- the text ----------------------------------------------------------------------

// Worked out by hand (as in solver_test.cpp): X (1,1) open to both, W (2,1)
// to the computer alone, Y (5,5) to both, every other empty square dead.
// Human 5, computer 10, the human to move. Taking X is worth -5 (6 to 11);
// Y is worth -6: the computer then takes X, the human must pass, and the
// computer takes W.
constexpr std::array<const char*, 5> Pocket = {"..CCC", ".CCCC", "H.C.C", "HH.H.", "H.C.."};

BattlePosition FromRows(const std::array<const char*, 5>& rows) {
  BattlePosition position;
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      const char c = rows[static_cast<std::size_t>(row - 1)][col - 1];
      if (c == 'H') position.HumanSquares |= Bit(col, row);
      if (c == 'C') position.ComputerSquares |= Bit(col, row);
    }
  return position;
}

PlayedBattle PocketBattle(std::vector<PlayedMove> moves) {
  PlayedBattle battle;
  battle.Start = FromRows(Pocket);
  battle.Moves = std::move(moves);
  return battle;
}

TEST(ReviewText, AMoveThatGivesAwayOnePointWithAPassAfterIt) {
  BattleSolver solver(12);
  const std::string text = ReviewText(
      {PocketBattle({{true, SquareOf(5, 5)}, {false, SquareOf(1, 1)}, {false, SquareOf(2, 1)}})}, solver);
  EXPECT_NE(text.find("Match 1, battle 1 (you moved first)\n"
                      "  move  square  best  played  given away\n"
                      "     1     5,5    -5      -6           1\n"
                      "  Result: you 6, computer 12 (-6); points given away: 1\n"
                      "Match 1: points scored: you 0, computer 6; points given away: 1 in 1 battle\n"),
            std::string::npos)
      << text;
}

// The rows' moves, for a page to draw their boards: the position each was
// played in, and every square worth the best value (X alone; Y is the other
// legal square).
TEST(ReviewText, EachRowsMoveWithItsPositionAndBestSquares) {
  BattleSolver solver(12);
  std::vector<ReviewedMove> moves;
  const PlayedBattle played =
      PocketBattle({{true, SquareOf(5, 5)}, {false, SquareOf(1, 1)}, {false, SquareOf(2, 1)}});
  const std::string text = ReviewText({played, played}, solver, &moves);
  EXPECT_EQ(text, ReviewText({played, played}, solver));
  ASSERT_EQ(moves.size(), 2u);
  for (const ReviewedMove& move : moves) {
    EXPECT_EQ(move.Before, played.Start);
    EXPECT_EQ(move.Square, SquareOf(5, 5));
    EXPECT_EQ(move.Best, -5);
    EXPECT_EQ(move.Played, -6);
    EXPECT_EQ(move.BestSquares, Bit(1, 1));
  }
}

TEST(ReviewText, TheBestMoveGivesNothingAway) {
  BattleSolver solver(12);
  const std::string text =
      ReviewText({PocketBattle({{true, SquareOf(1, 1)}, {false, SquareOf(5, 5)}})}, solver);
  EXPECT_NE(text.find("     1     1,1    -5      -5           0\n"
                      "  Result: you 6, computer 11 (-5); points given away: 0\n"),
            std::string::npos)
      << text;
}

TEST(ReviewText, UnfinishedAndUnfollowedBattlesAreSaidSoAndMatchesTotalled) {
  BattleSolver solver(12);
  PlayedBattle unfollowed = PocketBattle({});
  unfollowed.Number = 2;
  unfollowed.Followed = false;
  PlayedBattle illegal = PocketBattle({{true, SquareOf(2, 1)}});  // next to the computer
  illegal.Number = 3;
  PlayedBattle unfinished = PocketBattle({{true, SquareOf(5, 5)}});
  unfinished.Match = 2;
  const std::string text = ReviewText(
      {PocketBattle({{true, SquareOf(1, 1)}, {false, SquareOf(5, 5)}}), unfollowed, illegal, unfinished},
      solver);
  EXPECT_NE(
      text.find("Match 1, battle 2 (you moved first)\n  Not reviewed: its moves could not be followed.\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find("Match 1, battle 3 (you moved first)\n  Not reviewed: its moves could not be followed.\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("Match 1: points scored: you 0, computer 5; points given away: 0 in 3 battles\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Not finished: you 6, computer 10; points given away: 1\n"
                      "Match 2: points scored: you 0, computer 0; points given away: 1 in 1 battle\n"),
            std::string::npos)
      << text;
  EXPECT_NE(ReviewText({}, solver).find("No battle was played.\n"), std::string::npos);
}

// --- whole recorded runs -------------------------------------------------------------

// A run recorded as --record records it, on the headless backend.
// With `cut`, also the journal as it stood halfway through the run, as a
// recording killed there leaves it.
Journal RecordRun(const scenario::Answers& answers, std::vector<scenario::BattleRecord>& battles,
                  std::vector<scenario::FinalScreenRecord>& finals, Journal* cut = nullptr) {
  static const bool prepared = [] {
    scenario::PrepareTextReading();
    return true;
  }();
  (void)prepared;
  Scenario s;
  MemorySink sink{&s.Io()};
  s.Player = scenario::StandardPlayer(answers);
  s.journal.record = &sink;
  EXPECT_EQ(s.Run({"EASY"}), 0);
  battles = s.battles;
  finals = s.finals;
  Journal journal;
  EXPECT_FALSE(sink.saves.empty());
  if (!sink.saves.empty()) {
    EXPECT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);
    if (cut != nullptr) {
      EXPECT_EQ(ReadJournal(sink.saves[sink.saves.size() / 2].bytes, *cut), JournalError::None);
    }
  }
  return journal;
}

struct BattleLines {
  int humanMoves = 0;
  int human = -1, computer = -1;
};

// Every battle's rows and result line, in order; each row's arithmetic
// checked on the way.
std::vector<BattleLines> ReadReview(const std::string& text) {
  const std::regex row(R"(^  +(\d+) +([1-5]),([1-5]) +([-+]\d+) +([-+]\d+) +(\d+)$)");
  const std::regex result(
      R"(^  Result: you (\d+), computer (\d+) \(([-+]?\d+)\); points given away: (\d+)$)");
  std::vector<BattleLines> battles;
  std::istringstream lines{text};
  int givenInBattle = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("Match ", 0) == 0 && line.find(", battle ") != std::string::npos) {
      battles.emplace_back();
      givenInBattle = 0;
    } else if (std::regex_match(line, m, row)) {
      EXPECT_FALSE(battles.empty()) << line;
      if (battles.empty()) continue;
      const int best = std::stoi(m[4]);
      const int played = std::stoi(m[5]);
      const int given = std::stoi(m[6]);
      EXPECT_EQ(std::stoi(m[1]), battles.back().humanMoves + 1) << line;
      EXPECT_GE(best, played) << line;
      EXPECT_EQ(given, best - played) << line;
      givenInBattle += given;
      ++battles.back().humanMoves;
    } else if (std::regex_match(line, m, result)) {
      EXPECT_FALSE(battles.empty()) << line;
      if (battles.empty()) continue;
      battles.back().human = std::stoi(m[1]);
      battles.back().computer = std::stoi(m[2]);
      EXPECT_EQ(std::stoi(m[3]), battles.back().human - battles.back().computer) << line;
      EXPECT_EQ(std::stoi(m[4]), givenInBattle) << line;
    }
  }
  return battles;
}

struct RunCase {
  const char* name;
  scenario::Answers answers;
};
std::ostream& operator<<(std::ostream& os, const RunCase& c) { return os << c.name; }

class ReviewRecordedRun : public ::testing::TestWithParam<RunCase> {};

// Each battle the review tells of is one the game played: the same pieces at
// its end, a row for every piece the human placed.
TEST_P(ReviewRecordedRun, EveryBattleAsTheGameEndedIt) {
  std::vector<scenario::BattleRecord> battles;
  std::vector<scenario::FinalScreenRecord> finals;
  const Journal journal = RecordRun(GetParam().answers, battles, finals);
  ASSERT_TRUE(journal.finished);
  std::string why;
  const std::optional<std::string> text = ReviewJournal(journal, why);
  ASSERT_TRUE(text.has_value()) << why;
  EXPECT_EQ(text->find("Not reviewed"), std::string::npos) << *text;
  EXPECT_EQ(text->find("Not finished"), std::string::npos) << *text;

  // The game's battles in order: each match's battles before its last as
  // seen at the next-battle prompt, its last at its final screen.
  std::vector<std::pair<int, int>> played;
  std::size_t next = 0;
  for (const scenario::FinalScreenRecord& last : finals) {
    for (int number = 1; number < last.battle; ++number) {
      ASSERT_LT(next, battles.size());
      played.emplace_back(battles[next].humanPieces, battles[next].computerPieces);
      ++next;
    }
    played.emplace_back(last.humanPieces, last.computerPieces);
  }
  ASSERT_EQ(next, battles.size());
  ASSERT_FALSE(played.empty());

  const std::vector<BattleLines> reviewed = ReadReview(*text);
  ASSERT_EQ(reviewed.size(), played.size()) << *text;
  for (std::size_t i = 0; i < reviewed.size(); ++i) {
    EXPECT_EQ(reviewed[i].human, played[i].first) << "battle " << i << "\n" << *text;
    EXPECT_EQ(reviewed[i].computer, played[i].second) << "battle " << i << "\n" << *text;
    EXPECT_EQ(reviewed[i].humanMoves, played[i].first) << "battle " << i << "\n" << *text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReviewRecordedRun,
    ::testing::Values(RunCase{"HumanFirstTwoMatchesByKeys", {.humanFirst = true, .playAgain = 1}},
                      RunCase{"ComputerFirstByMouseWithSound",
                              {.sound = true, .humanFirst = false, .mouse = true}}),
    [](const ::testing::TestParamInfo<RunCase>& param) { return std::string(param.param.name); });

// A recording cut off mid-run is reviewed up to its last input; the run
// played again is then ended, not left waiting.
TEST(ReviewJournal, ACutOffRecordingUpToItsLastInput) {
  std::vector<scenario::BattleRecord> battles;
  std::vector<scenario::FinalScreenRecord> finals;
  Journal cut;
  const Journal whole = RecordRun({.humanFirst = true, .playAgain = 1}, battles, finals, &cut);
  ASSERT_FALSE(cut.finished);
  std::string why;
  const std::optional<std::string> text = ReviewJournal(cut, why);
  ASSERT_TRUE(text.has_value()) << why;
  const std::optional<std::string> all = ReviewJournal(whole, why);
  ASSERT_TRUE(all.has_value()) << why;
  const std::vector<BattleLines> before = ReadReview(*text);
  const std::vector<BattleLines> after = ReadReview(*all);
  ASSERT_FALSE(before.empty()) << *text;
  ASSERT_LT(before.size(), after.size());
  // The battles finished before the cut are those of the whole run.
  for (std::size_t i = 0; i + 1 < before.size(); ++i) {
    EXPECT_EQ(before[i].human, after[i].human) << i;
    EXPECT_EQ(before[i].computer, after[i].computer) << i;
  }
}

// --- the command line ----------------------------------------------------------------

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

struct Answer {
  std::optional<int> code;
  std::string out, err;
};

Answer Ask(std::vector<const char*> args) {
  args.insert(args.begin(), "kelmory");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer answer;
  answer.code = AnswerReviewArgument(static_cast<int>(args.size()), args.data(), out, err);
  answer.out = Contents(out);
  answer.err = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return answer;
}

// A file of this process alone: the release and sanitizer builds' tests run
// at the same time.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kelmory_review_" + std::to_string(getpid()) + "_" + name;
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(ReviewArgument, OtherFirstArgumentsGoOnToTheGame) {
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{}, {"EASY"}, {"--play", "x"}, {"--reviewx", "x"}, {"review"}}) {
    const Answer answer = Ask(args);
    EXPECT_FALSE(answer.code.has_value());
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "");
  }
}

TEST(ReviewArgument, FaultsAreOneLineAndExitCodeTwo) {
  const std::string garbage = WriteFile("garbage.kdemo", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'e', 'm', 'o'});
  const std::string missing = TempPath("no_such_file.kdemo");
  struct Fault {
    std::vector<const char*> args;
    std::string err;
  };
  const Fault faults[] = {
      {{"--review"}, "kelmory: --review needs the name of a demo file (kelmory --help tells more)\n"},
      {{"--review", ""}, "kelmory: --review needs the name of a demo file (kelmory --help tells more)\n"},
      {{"--review", garbage.c_str(), "EASY"},
       "kelmory: --review takes no other argument (kelmory --help tells more)\n"},
      {{"--review", missing.c_str()}, "kelmory: " + missing + ": cannot read: No such file or directory\n"},
      {{"--review", garbage.c_str()},
       "kelmory: " + garbage + ": " + JournalErrorText(JournalError::NotAJournal) + "\n"},
  };
  for (const Fault& fault : faults) {
    const Answer answer = Ask(fault.args);
    EXPECT_EQ(answer.code, 2) << fault.err;
    EXPECT_EQ(answer.err, fault.err);
    EXPECT_EQ(answer.out, "");
  }
  std::remove(garbage.c_str());
}

TEST(ReviewArgument, ADemoFileIsReviewedOnStandardOutput) {
  std::vector<scenario::BattleRecord> battles;
  std::vector<scenario::FinalScreenRecord> finals;
  const Journal journal = RecordRun({.humanFirst = true}, battles, finals);
  const std::string path = WriteFile("whole.kdemo", journal.bytes);
  const Answer answer = Ask({"--review", path.c_str()});
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(answer.err, "");
  std::string why;
  EXPECT_EQ(answer.out, ReviewJournal(journal, why).value_or("")) << why;
  EXPECT_NE(answer.out.find("Match 1, battle 1 (you moved first)"), std::string::npos) << answer.out;
  std::remove(path.c_str());
}

}  // namespace
