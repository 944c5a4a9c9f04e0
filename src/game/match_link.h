// A match as a short text, for a link that plays it again in this release
// or a later one. Not the run's journal, whose polls belong to one build: the
// text holds what the match started from and the player's choices, and the
// game's rules make the rest of the match again (the computer's moves come
// from the level, the board and the run's random numbers).
//
// The text is a version character ("1"), then in the 64 URL-safe characters
// A-Z a-z 0-9 - _ (6 bits each, the highest bit first) these bits:
//   3       the easy level, sound on, the human moves first
//   64      the run's random seed
//   varint  raw random numbers the run drew before the match
//   varint  the number of squares that follow
//   5 each  the squares the human took, in order (0..24 as game/solver.h
//           numbers them)
//   zeros to the end of the last character;
// then 4 characters, the low 24 bits of the CRC-32 of all the characters
// before them. A varint is groups of 5 bits, the lowest first, each after a
// bit that is 1 when another group follows.
//
// A plain module: no game state, no input or output; the reader is a pure
// function of its text, whatever the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

struct SharedMatch {
  bool easy = false;
  bool sound = false;
  bool humanFirst = true;
  std::uint64_t seed = 0;
  std::uint64_t drawn = 0;            // raw random numbers drawn in the run before the match
  std::vector<std::uint8_t> squares;  // the human's, in order

  bool operator==(const SharedMatch&) const = default;
};

// The most raw random numbers before a match and the most squares a text
// holds: far more than any run draws or a match takes, few enough that a
// text is read in a moment.
constexpr std::uint64_t MaxDrawnBefore = 1u << 16;
constexpr std::size_t MaxSharedSquares = 1024;

// Why a text is not a match; each has a few words of text.
enum class MatchLinkError {
  None,
  Empty,             // nothing after the address
  OtherVersion,      // not a version this program reads
  NotLinkText,       // a character no link has
  CutShort,          // its end is missing
  TrailingJunk,      // more after its end
  Damaged,           // its checksum does not match
  OutOfBounds,       // numbers beyond what a match has
  SquareOutOfRange,  // a square that is not on the board
  IllegalMove,       // a square the human could not take then
  Unfinished,        // the squares end before the match does
  MovesAfterEnd,     // squares left when the match is over
};
const char* MatchLinkErrorText(MatchLinkError error);

// The text of `match` (whatever its squares); empty when it holds more than
// a text may.
std::string EncodeMatch(const SharedMatch& match);
// Reads `text` and checks it against the game's rules: a whole match, each
// square one the human could take. On failure `match` is unspecified.
MatchLinkError DecodeMatch(std::string_view text, SharedMatch& match);

// A match played out by the rules from its choices.
struct MatchCourse {
  MatchLinkError error = MatchLinkError::None;
  std::vector<std::vector<std::uint8_t>> humanSquares;  // per battle, in order
  int humanScore = 0, computerScore = 0;                // before the final screen's limit to 7
};
MatchCourse PlayOutMatch(const SharedMatch& match);

// The square the computer takes on a battle's board (bit i set: square i
// held), or -1 when it must pass: the game's opponent (game/opponent.h) on
// plain values.
int ComputerChoice(std::uint32_t human, std::uint32_t computer, bool firstMove, bool easy, int tieBreak);

// The program's inputs that play a decoded match again from the start of the
// run: the answers to the sound and first-move questions, a key for the
// instructions, the highlight moved by arrow keys to every square and Enter,
// a key at every prompt but the final screen's, where the match stays;
// with `endRun`, a key there too and No to playing again.
std::vector<PlaybackInput> PlaybackInputs(const SharedMatch& match, bool endRun);

// How long the program waits for each kind of input, in program time.
constexpr std::uint32_t PlaybackStepMs = 150;    // an arrow key or Enter
constexpr std::uint32_t PlaybackAnswerMs = 500;  // a question or a prompt
