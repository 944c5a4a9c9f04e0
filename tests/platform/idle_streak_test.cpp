// When a backend (the desktop's, the page's) takes a polling program to be waiting for input:
// after eight polls in a row with nothing happening between them.
#include "platform/idle_streak.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct StreakCase {
  const char* name;
  std::vector<std::uint64_t> activity;  // as each poll finds it
  // After each poll: '.' answered at once, 'S' the first taken to be waiting
  // for input, 'W' waiting for input.
  const char* expected;
};

class IdleStreakCases : public ::testing::TestWithParam<StreakCase> {};

TEST_P(IdleStreakCases, AnswersEightQuietPollsAtOnceThenWaitsForInput) {
  const StreakCase& c = GetParam();
  ASSERT_EQ(c.activity.size(), std::string(c.expected).size());
  IdleStreak streak;
  std::string got;
  for (const std::uint64_t activity : c.activity) {
    streak.Poll(activity);
    ASSERT_FALSE(streak.StartedWaiting() && !streak.WaitingForInput());
    got += streak.StartedWaiting() ? 'S' : streak.WaitingForInput() ? 'W' : '.';
  }
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdleStreakCases,
    ::testing::Values(
        StreakCase{"NothingHappens", std::vector<std::uint64_t>(12, 0), "........SWWW"},
        StreakCase{"SomethingBeforeTheFirstPoll", std::vector<std::uint64_t>(10, 5), "........SW"},
        StreakCase{"SomethingInTheStreakStartsItAgain",
                   {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                   ".............SW"},
        StreakCase{"SomethingWhileWaitingEndsTheWait",
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7},
                   "........SW........S"},
        StreakCase{"SomethingBetweenEveryPoll", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "..........."}),
    [](const ::testing::TestParamInfo<StreakCase>& p) { return std::string(p.param.name); });

// The page's backend sleeps 1, 2, 4, ... ms in a quick poll by its number.
TEST(IdleStreak, CountsThePollsOfAStreak) {
  IdleStreak streak;
  std::vector<int> got;
  for (const std::uint64_t activity : std::vector<std::uint64_t>{0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}) {
    streak.Poll(activity);
    got.push_back(streak.Streak());
  }
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
}

TEST(IdleStreak, AWaitForInputAsLongAsItGoesStartsOnce) {
  IdleStreak streak;
  int starts = 0;
  for (int i = 0; i < 100000; ++i) {
    streak.Poll(3);
    if (streak.StartedWaiting()) ++starts;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(streak.WaitingForInput());
}

}  // namespace
