// A match as a link's text: written and read back, every way a text can be
// damaged refused, the computer's choice on plain values the game's own, the
// length of long matches, and the inputs that play a match again.
#include "game/match_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"
#include "game/solver.h"
#include "platform/key_codes.h"

namespace {

// A whole match by the rules: at each turn of the human, the square that
// `pick` chooses among those the rules allow (found by asking the reader).
template <typename Pick>
SharedMatch MakeMatch(std::uint64_t seed, std::uint64_t drawn, bool easy, bool humanFirst, Pick pick) {
  SharedMatch match{
      .easy = easy, .sound = false, .humanFirst = humanFirst, .seed = seed, .drawn = drawn, .squares = {}};
  for (;;) {
    std::vector<std::uint8_t> allowed;
    for (std::uint8_t square = 0; square < 25; ++square) {
      match.squares.push_back(square);
      const MatchLinkError error = PlayOutMatch(match).error;
      match.squares.pop_back();
      if (error != MatchLinkError::IllegalMove) allowed.push_back(square);
    }
    EXPECT_FALSE(allowed.empty());
    if (allowed.empty()) return match;
    match.squares.push_back(pick(allowed));
    if (PlayOutMatch(match).error == MatchLinkError::None) return match;
  }
}

SharedMatch RandomMatch(std::uint32_t seed) {
  std::mt19937 choose(seed);
  return MakeMatch(
      std::uint64_t{seed} * 0x9E3779B97F4A7C15u, seed % 40, seed % 2 == 0, seed % 3 != 0,
      [&](const std::vector<std::uint8_t>& allowed) { return allowed[choose() % allowed.size()]; });
}

TEST(MatchLink, WholeMatchesGoThereAndBack) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    SharedMatch match = RandomMatch(seed);
    match.sound = seed % 5 == 0;
    const std::string text = EncodeMatch(match);
    ASSERT_FALSE(text.empty());
    for (const char c : text)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    SharedMatch read;
    ASSERT_EQ(DecodeMatch(text, read), MatchLinkError::None) << text;
    EXPECT_EQ(read, match);
  }
}

// A match of three battles and its text, as this release wrote it.
constexpr std::string_view KeptText = "1YuKsE--OjY0iqLfSKYVkK4QYmZbmKwJU8W";
SharedMatch KeptMatch() {
  return SharedMatch{.easy = false,
                     .sound = true,
                     .humanFirst = true,
                     .seed = 1663341875487337577u,
                     .drawn = 5,
                     .squares = {11, 15, 20, 17, 9, 16, 21, 18, 2, 23, 1, 0, 24, 19, 6, 11, 14, 12, 10, 24}};
}

// A text made by this release: later releases must still read it as this match.
TEST(MatchLink, ATextOfThisReleaseStaysReadable) {
  SharedMatch read;
  ASSERT_EQ(DecodeMatch(KeptText, read), MatchLinkError::None);
  EXPECT_EQ(read, KeptMatch());
}

struct Damage {
  const char* what;
  std::string text;
  MatchLinkError error;
};

// `text` with the character at `at` replaced by `to`.
std::string Replaced(std::string text, std::size_t at, char to) {
  text[at] = to;
  return text;
}

// Re-encodes `match` with its squares changed by `change`.
template <typename Change>
std::string Changed(SharedMatch match, Change change) {
  change(match.squares);
  return EncodeMatch(match);
}

TEST(MatchLink, EveryDamageIsRefused) {
  const SharedMatch match = RandomMatch(7);
  const std::string good = EncodeMatch(match);
  const std::string badSum = Replaced(good, good.size() - 1, good.back() == 'A' ? 'B' : 'A');
  const std::string badBody = Replaced(good, 5, good[5] == 'A' ? 'B' : 'A');
  std::string junk = good;
  junk.push_back('A');
  std::string twice = good;
  twice.append(good);
  const Damage cases[] = {
      {"nothing", "", MatchLinkError::Empty},
      {"another version", Replaced(good, 0, '2'), MatchLinkError::OtherVersion},
      {"an older version", Replaced(good, 0, '0'), MatchLinkError::OtherVersion},
      {"not a version", Replaced(good, 0, '!'), MatchLinkError::NotLinkText},
      {"a character no link has", Replaced(good, 10, '.'), MatchLinkError::NotLinkText},
      {"a blank inside", Replaced(good, 10, ' '), MatchLinkError::NotLinkText},
      {"the checksum changed", badSum, MatchLinkError::Damaged},
      {"a character of the seed changed", badBody, MatchLinkError::Damaged},
      {"the checksum cut off", good.substr(0, good.size() - 4), MatchLinkError::CutShort},
      {"its last character cut off", good.substr(0, good.size() - 1), MatchLinkError::CutShort},
      {"the version alone", "1", MatchLinkError::CutShort},
      {"trailing junk", junk, MatchLinkError::TrailingJunk},
      {"more trailing junk", twice, MatchLinkError::TrailingJunk},
      {"numbers larger than a match has", Replaced(std::string(41, '_'), 0, '1'),
       MatchLinkError::OutOfBounds},
      {"a square off the board", Changed(match, [](auto& s) { s[0] = 25; }),
       MatchLinkError::SquareOutOfRange},
      {"the largest square code", Changed(match, [](auto& s) { s.back() = 31; }),
       MatchLinkError::SquareOutOfRange},
      {"a square taken twice", Changed(match, [](auto& s) { s[1] = s[0]; }), MatchLinkError::IllegalMove},
      {"the centre as the first move", Changed(match, [](auto& s) { s[0] = CentreSquare; }),
       match.humanFirst ? MatchLinkError::IllegalMove : MatchLinkError::None},
      {"its last move missing", Changed(match, [](auto& s) { s.pop_back(); }), MatchLinkError::Unfinished},
      {"no moves at all", Changed(match, [](auto& s) { s.clear(); }), MatchLinkError::Unfinished},
      {"a move after the end", Changed(match, [](auto& s) { s.push_back(s.back()); }),
       MatchLinkError::MovesAfterEnd},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error == MatchLinkError::None) continue;  // the computer opens: the centre is not the human's first
    SharedMatch read;
    EXPECT_EQ(DecodeMatch(c.text, read), c.error) << c.text;
    EXPECT_STRNE(MatchLinkErrorText(c.error), MatchLinkErrorText(MatchLinkError::None));
  }
}

TEST(MatchLink, EveryCutAndEveryChangedCharacterIsRefused) {
  const std::string good = EncodeMatch(RandomMatch(11));
  SharedMatch read;
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_NE(DecodeMatch(good.substr(0, n), read), MatchLinkError::None) << n;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const char to : {'A', 'z', '0', '_'}) {
      if (good[at] == to) continue;
      std::string changed = good;
      changed[at] = to;
      EXPECT_NE(DecodeMatch(changed, read), MatchLinkError::None) << at << " " << to;
    }
  }
}

TEST(MatchLink, AnyTextIsReadWithoutHarm) {
  std::mt19937 random(5);
  const std::string symbols = "1ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_#.% \x01\xff";
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "1";
    const std::size_t length = random() % 120;
    for (std::size_t j = 0; j < length; ++j) text.push_back(symbols[random() % symbols.size()]);
    SharedMatch read;
    if (DecodeMatch(text, read) == MatchLinkError::None) ++accepted;
  }
  EXPECT_EQ(accepted, 0);
}

// The computer's choice on plain values is the game's opponent's, on boards
// reached by random play at both levels and every tie-break rule.
TEST(MatchLink, TheComputerChoosesAsTheGameDoes) {
  std::mt19937 random(3);
  int compared = 0;
  for (int game = 0; game < 300; ++game) {
    std::uint32_t human = 0, computer = 0;
    const bool easy = game % 2 == 0;
    const int tieBreak = game % 3;
    for (int turn = 0; turn < 25; ++turn) {
      EasyLevel = easy;
      HumanCellWeight = easy ? -2 : -1;
      ComputerCellWeight = easy ? 1 : 2;
      TieBreak = static_cast<TieBreakRule>(tieBreak);
      FirstMove = turn == 0;
      GameBoard.InitBoard();
      for (int s = 0; s < 25; ++s) {
        if ((human >> s) & 1u) GameBoard.Cells[ColOf(s)][RowOf(s)].SetOwner(Human);
        if ((computer >> s) & 1u) GameBoard.Cells[ColOf(s)][RowOf(s)].SetOwner(Computer);
      }
      const std::optional<Square> game_choice = ChooseComputerMove();
      const int choice = ComputerChoice(human, computer, FirstMove, easy, tieBreak);
      ASSERT_EQ(choice, game_choice ? SquareOf(game_choice->Col, game_choice->Row) : -1)
          << game << " " << turn;
      ++compared;
      if (choice >= 0) computer |= 1u << choice;
      // The human's piece: a random square the rules allow, if any.
      const BattlePosition position{human, computer, true, false};
      const std::uint32_t moves = LegalMoves(position);
      if (moves == 0) continue;
      std::vector<int> squares;
      for (int s = 0; s < 25; ++s)
        if ((moves >> s) & 1u) squares.push_back(s);
      human |= 1u << squares[random() % squares.size()];
    }
  }
  EXPECT_GT(compared, 3000);
}

// Whole 7-point matches fit a link of 300 characters with an address of up
// to 100: the longest of many matches played at random (at the easy level,
// many battles tied), and any match of 13 battles of 13 squares each, the
// most a 7-point match without a tied battle can have (every battle but the
// last is won by a point at least, and the winner of a battle holds 13 of
// the 25 squares at most).
TEST(MatchLink, LongMatchesFitALink) {
  constexpr std::size_t MaxText = 200;
  std::size_t longest = 0, squares = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const SharedMatch match = RandomMatch(seed);
    longest = std::max(longest, EncodeMatch(match).size());
    squares = std::max(squares, match.squares.size());
  }
  EXPECT_GE(squares, 100u);  // long matches were among them
  EXPECT_LE(longest, MaxText);
  RecordProperty("longest_text", static_cast<int>(longest));
  RecordProperty("most_squares", static_cast<int>(squares));
  const SharedMatch most{.easy = true,
                         .sound = true,
                         .humanFirst = true,
                         .seed = ~std::uint64_t{0},
                         .drawn = MaxDrawnBefore,
                         .squares = std::vector<std::uint8_t>(13 * 13, 24)};
  EXPECT_LE(EncodeMatch(most).size(), MaxText);
}

TEST(MatchLink, PlaybackInputsAnswerMoveAndPass) {
  const SharedMatch match = RandomMatch(4);
  const MatchCourse course = PlayOutMatch(match);
  ASSERT_EQ(course.error, MatchLinkError::None);
  for (const bool endRun : {false, true}) {
    const std::vector<PlaybackInput> inputs = PlaybackInputs(match, endRun);
    ASSERT_GE(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].codes, match.sound ? "y" : "n");
    EXPECT_EQ(inputs[1].codes, " ");
    EXPECT_EQ(inputs[2].codes, match.humanFirst ? "y" : "n");
    // Walking the highlight by the arrows from the centre reaches each square
    // on Enter; each battle ends with a key for its prompt.
    int col = 3, row = 3;
    std::vector<std::uint8_t> entered;
    int prompts = 0;
    std::size_t i = 3;
    for (; i < inputs.size() - (endRun ? 1 : 0); ++i) {
      const std::string& codes = inputs[i].codes;
      if (codes == "\r") {
        entered.push_back(static_cast<std::uint8_t>(SquareOf(col, row)));
        EXPECT_EQ(inputs[i].afterMs, PlaybackStepMs);
      } else if (codes == " ") {
        ++prompts;
        EXPECT_EQ(inputs[i].afterMs, PlaybackAnswerMs);
      } else {
        ASSERT_EQ(codes.size(), 2u);
        ASSERT_EQ(codes[0], '\0');
        const auto scan = static_cast<std::uint8_t>(codes[1]);
        col += scan == KeyRight ? 1 : scan == KeyLeft ? -1 : 0;
        row += scan == KeyDown ? 1 : scan == KeyUp ? -1 : 0;
        EXPECT_TRUE(col >= 1 && col <= 5 && row >= 1 && row <= 5);
      }
    }
    EXPECT_EQ(entered, match.squares);
    EXPECT_EQ(prompts, static_cast<int>(course.humanSquares.size()) - (endRun ? 0 : 1));
    if (endRun) {
      EXPECT_EQ(inputs.back().codes, "n");
    }
  }
}

}  // namespace
