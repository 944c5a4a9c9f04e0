/*
 * Turns a match into link text and back, and replays it by the rules on two 25-bit masks, one per
 * side. EncodeMatch packs the fields through BitWriter and appends a checksum; DecodeMatch reads
 * them in the same order through BitReader, checks the text's form and then has PlayOutMatch judge
 * the moves. PlayOutMatch asks ComputerChoice for the replies, so only the human's squares are
 * stored. PlaybackInputs turns the played-out course into key presses. The rules here repeat those
 * of match.cpp and opponent.cpp, and both copies must agree or a link plays a different match.
 */
#include "game/match_link.h"

#include <bit>

#include "platform/crc32.h"
#include "platform/key_codes.h"
#include "platform/random_stream.h"

namespace {

constexpr char Version = '1';
constexpr std::size_t ChecksumChars = 4;
// Five bits reach 31, so a text can carry 25 to 31, which are no squares; DecodeMatch has to
// reject them itself.
constexpr int SquareBits = 5;
constexpr int Squares = 25;
// Squares count from 0 along the rows, so column 2, row 2 is 2 * 5 + 2 = 12.
constexpr int Centre = 12;
constexpr int MatchTarget = 7;
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of Alphabet: the two must change together. -1 marks a character outside it.
int ValueOf(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '-') return 62;
  if (ch == '_') return 63;
  return -1;
}

// The low 24 bits of the CRC-32 of the text's characters.
std::uint32_t Crc24(std::string_view text) {
  return Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) & 0xFFFFFFu;
}

class BitWriter {
 public:
  // Appends the low `bits` bits of the value, highest first, and emits a character whenever six
  // have gathered.
  void Put(std::uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((value >> i) & 1u);
      if (++held_ == 6) Flush();
    }
  }
  // For example, 40 is 8 + 1 * 32: the first group is 1 then 01000, the second 0 then 00001. The
  // loop tests at its end so that 0 still writes one group.
  void PutVarint(std::uint64_t value) {
    do {
      const std::uint64_t group = value & 31u;
      value >>= 5;
      Put(value != 0 ? 1 : 0, 1);
      Put(group, 5);
    } while (value != 0);
  }
  std::string Finish() {
    // Moves a partly filled character's bits to the top: with two bits held, four zeros follow
    // them. BitReader takes the high bits first and relies on this.
    if (held_ != 0) {
      acc_ <<= 6 - held_;
      Flush();
    }
    return text_;
  }

 private:
  void Flush() {
    text_.push_back(Alphabet[acc_ & 63u]);
    acc_ = 0;
    held_ = 0;
  }
  std::string text_;
  std::uint32_t acc_ = 0;
  int held_ = 0;
};

class BitReader {
 public:
  explicit BitReader(std::string_view text) : text_(text) {}
  // False once the text has run out.
  bool Get(int bits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < bits; ++i) {
      if (bit_ == 0) {
        if (at_ >= text_.size()) return false;
        current_ = ValueOf(text_[at_++]);
        bit_ = 6;
      }
      --bit_;
      value = (value << 1) | static_cast<std::uint64_t>((current_ >> bit_) & 1);
    }
    return true;
  }
  // A value of at most `limit`; false when cut short or larger.
  bool GetVarint(std::uint64_t limit, std::uint64_t& value, bool& tooLarge) {
    value = 0;
    tooLarge = false;
    for (int shift = 0;; shift += 5) {
      std::uint64_t more = 0, group = 0;
      if (!Get(1, more) || !Get(5, group)) return false;
      // The shift is tested first: a further group would shift a 64-bit value by 65, which is
      // undefined. This also ends a text whose groups never stop.
      if (shift > 60 || (group << shift) > limit || value + (group << shift) > limit) {
        tooLarge = true;
        return false;
      }
      value += group << shift;
      if (more == 0) return true;
    }
  }
  std::size_t CharsRead() const { return at_; }
  // Checks that the unread low bits of the last character are zero, as Finish leaves them.
  bool PaddingClear() const { return bit_ == 0 || (current_ & ((1 << bit_) - 1)) == 0; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int current_ = 0;
  int bit_ = 0;  // bits of `current_` not yet read
};

// The orthogonal neighbours of a square.
constexpr std::uint32_t NeighboursOf(int s) {
  // Without the column tests, square 5 would count square 4, at the far end of the row above, as
  // its neighbour.
  const int col = s % 5, row = s / 5;
  std::uint32_t mask = 0;
  if (col > 0) mask |= 1u << (s - 1);
  if (col < 4) mask |= 1u << (s + 1);
  if (row > 0) mask |= 1u << (s - 5);
  if (row < 4) mask |= 1u << (s + 5);
  return mask;
}

// The empty squares where a side may place a piece (without the centre
// rule): none of their neighbours is the opponent's.
std::uint32_t Allowed(std::uint32_t own, std::uint32_t opponent) {
  std::uint32_t allowed = 0;
  for (int s = 0; s < Squares; ++s) {
    const std::uint32_t bit = 1u << s;
    if (((own | opponent) & bit) == 0 && (NeighboursOf(s) & opponent) == 0) allowed |= bit;
  }
  return allowed;
}

// Sums what Cell::CellValue gives each square. With the weights -1 and 2, a lone computer piece in
// the centre scores 4 * 2 + 20 = 28, one in a corner 2 * 2 + 22 = 26.
int Evaluate(std::uint32_t human, std::uint32_t computer, int humanWeight, int computerWeight) {
  int total = 0;
  for (int s = 0; s < Squares; ++s) {
    if (((human | computer) >> s) & 1u) continue;
    const bool byHuman = (NeighboursOf(s) & human) != 0, byComputer = (NeighboursOf(s) & computer) != 0;
    if (byHuman && byComputer) continue;
    total += byHuman ? humanWeight : byComputer ? computerWeight : 1;
  }
  return total;
}

}  // namespace

const char* MatchLinkErrorText(MatchLinkError error) {
  switch (error) {
    case MatchLinkError::None: return "a whole match";
    case MatchLinkError::Empty: return "it holds no match";
    case MatchLinkError::OtherVersion: return "it is of a version this program does not read";
    case MatchLinkError::NotLinkText: return "it has characters no match link has";
    case MatchLinkError::CutShort: return "it is cut short";
    case MatchLinkError::TrailingJunk: return "it has more after its end";
    case MatchLinkError::Damaged: return "it is damaged";
    case MatchLinkError::OutOfBounds: return "it holds more than a match has";
    case MatchLinkError::SquareOutOfRange: return "it has a square off the board";
    case MatchLinkError::IllegalMove: return "it has a move the rules do not allow";
    case MatchLinkError::Unfinished: return "its match does not end";
    case MatchLinkError::MovesAfterEnd: return "it has moves after its match ended";
  }
  return "it is damaged";
}

std::string EncodeMatch(const SharedMatch& match) {
  // These are the limits DecodeMatch enforces, so no text is written that it would refuse as out
  // of bounds.
  if (match.drawn > MaxDrawnBefore || match.squares.size() > MaxSharedSquares) return {};
  BitWriter bits;
  bits.Put(match.easy ? 1 : 0, 1);
  bits.Put(match.sound ? 1 : 0, 1);
  bits.Put(match.humanFirst ? 1 : 0, 1);
  bits.Put(match.seed, 64);
  bits.PutVarint(match.drawn);
  bits.PutVarint(match.squares.size());
  for (const std::uint8_t square : match.squares) bits.Put(square, SquareBits);
  std::string text(1, Version);
  text += bits.Finish();
  // Taken before the checksum is appended, and with the version character included. The 24 bits
  // then fill exactly four characters, highest six first.
  const std::uint32_t crc = Crc24(text);
  for (int i = static_cast<int>(ChecksumChars) - 1; i >= 0; --i)
    text.push_back(Alphabet[(crc >> (6 * i)) & 63u]);
  return text;
}

MatchLinkError DecodeMatch(std::string_view text, SharedMatch& match) {
  if (text.empty()) return MatchLinkError::Empty;
  // A first character from the alphabet may be another version's; any other cannot start a link.
  if (text[0] != Version)
    return ValueOf(text[0]) < 0 ? MatchLinkError::NotLinkText : MatchLinkError::OtherVersion;
  for (const char ch : text.substr(1))
    if (ValueOf(ch) < 0) return MatchLinkError::NotLinkText;

  // Still includes the checksum characters. In a shortened text the reader may run into them,
  // which the length test after the squares catches.
  const std::string_view body = text.substr(1);
  BitReader bits(body);
  std::uint64_t flag = 0, count = 0;
  bool tooLarge = false;
  match = SharedMatch{};
  if (!bits.Get(1, flag)) return MatchLinkError::CutShort;
  match.easy = flag != 0;
  if (!bits.Get(1, flag)) return MatchLinkError::CutShort;
  match.sound = flag != 0;
  if (!bits.Get(1, flag)) return MatchLinkError::CutShort;
  match.humanFirst = flag != 0;
  if (!bits.Get(64, match.seed)) return MatchLinkError::CutShort;
  if (!bits.GetVarint(MaxDrawnBefore, match.drawn, tooLarge))
    return tooLarge ? MatchLinkError::OutOfBounds : MatchLinkError::CutShort;
  // The limit is applied before the count is used to reserve memory.
  if (!bits.GetVarint(MaxSharedSquares, count, tooLarge))
    return tooLarge ? MatchLinkError::OutOfBounds : MatchLinkError::CutShort;
  match.squares.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t square = 0;
    if (!bits.Get(SquareBits, square)) return MatchLinkError::CutShort;
    match.squares.push_back(static_cast<std::uint8_t>(square));
  }
  // The text's length follows from the count: what is missing or extra is
  // told before the checksum is looked at.
  const std::size_t end = bits.CharsRead();
  if (body.size() < end + ChecksumChars) return MatchLinkError::CutShort;
  if (body.size() > end + ChecksumChars) return MatchLinkError::TrailingJunk;
  if (!bits.PaddingClear()) return MatchLinkError::Damaged;
  std::uint32_t crc = 0;
  for (const char ch : body.substr(end)) crc = (crc << 6) | static_cast<std::uint32_t>(ValueOf(ch));
  // The checksum is compared before the squares are judged, so a damaged text is reported as
  // damaged and not as an illegal match.
  if (crc != Crc24(text.substr(0, 1 + end))) return MatchLinkError::Damaged;

  for (const std::uint8_t square : match.squares)
    if (square >= Squares) return MatchLinkError::SquareOutOfRange;
  return PlayOutMatch(match).error;
}

// Scans in FindComputerCandidates' order, rows outer and columns inner, because the tie-break
// picks by position. The trial piece is only a bit added to the argument, so no board needs
// restoring.
int ComputerChoice(std::uint32_t human, std::uint32_t computer, bool firstMove, bool easy, int tieBreak) {
  const int humanWeight = easy ? -2 : -1, computerWeight = easy ? 1 : 2;
  const std::uint32_t allowed = Allowed(computer, human);
  // Lies below any possible evaluation, so the first legal square always enters the list.
  int best = -32767, candidates[Squares], count = 0;
  for (int s = 0; s < Squares; ++s) {
    if (((allowed >> s) & 1u) == 0 || (firstMove && s == Centre)) continue;
    const int value = Evaluate(human, computer | (1u << s), humanWeight, computerWeight);
    if (value < best) continue;
    if (value > best) {
      best = value;
      count = 0;
    }
    candidates[count++] = s;
  }
  if (count == 0) return -1;
  // A 1-based position: with four equal squares, rule 1 picks (4 + 1) / 2 = 2 and rule 2 picks 4.
  // The easy level keeps the first.
  int pick = 1;
  if (!easy && tieBreak == 1) pick = (count + 1) / 2;
  if (!easy && tieBreak == 2) pick = count;
  return candidates[pick - 1];
}

MatchCourse PlayOutMatch(const SharedMatch& match) {
  MatchCourse course;
  RandomStream random(match.seed);
  // Brings the stream to where the recorded run stood, so that the first draw below is the one
  // PlayMatch made for its first battle.
  random.Skip(match.drawn);
  std::size_t next = 0;
  // Each battle starts on an empty board and leaves the human at least one square to take, so
  // every pass uses up a choice or sets an error, and the loop ends.
  while (course.error == MatchLinkError::None) {
    const int tieBreak = random.Below(3);
    std::uint32_t human = 0, computer = 0;
    bool firstMove = true;
    // The reference stays valid for the whole battle, since the list grows again only at the next
    // battle.
    std::vector<std::uint8_t>& taken = course.humanSquares.emplace_back();
    // A human with no square left passes, as the game's turn does.
    const auto humanTurn = [&] {
      if (course.error != MatchLinkError::None || Allowed(human, computer) == 0) return;
      if (next >= match.squares.size()) {
        course.error = MatchLinkError::Unfinished;
        return;
      }
      const std::uint8_t square = match.squares[next++];
      // Has to come before the shifts below, which are undefined for 32 or more.
      if (square >= Squares) {
        course.error = MatchLinkError::SquareOutOfRange;
        return;
      }
      // The centre is barred only for the battle's opening move, which is the human's only when
      // humanFirst is set.
      if (((Allowed(human, computer) >> square) & 1u) == 0 || (firstMove && square == Centre)) {
        course.error = MatchLinkError::IllegalMove;
        return;
      }
      human |= 1u << square;
      taken.push_back(square);
    };
    if (match.humanFirst) {
      humanTurn();
      firstMove = false;
    }
    // The battle is tested only after the human's turn, as in PlayMatch. While either side has a
    // square, a pass adds at least one piece or sets an error.
    do {
      const int square = ComputerChoice(human, computer, firstMove, match.easy, tieBreak);
      if (square >= 0) computer |= 1u << square;
      firstMove = false;
      humanTurn();
    } while (course.error == MatchLinkError::None &&
             (Allowed(human, computer) | Allowed(computer, human)) != 0);
    if (course.error != MatchLinkError::None) break;
    const int humanPieces = std::popcount(human), computerPieces = std::popcount(computer);
    if (humanPieces > computerPieces) course.humanScore += humanPieces - computerPieces;
    if (computerPieces > humanPieces) course.computerScore += computerPieces - humanPieces;
    // Leaves before another tie-break is drawn or another battle's list is added.
    if (course.humanScore >= MatchTarget || course.computerScore >= MatchTarget) break;
  }
  if (course.error == MatchLinkError::None && next != match.squares.size())
    course.error = MatchLinkError::MovesAfterEnd;
  return course;
}

// Expects a match that DecodeMatch accepted. No input carries the level, the seed or the numbers
// drawn, so the keys repeat the match only in a run that already has them.
std::vector<PlaybackInput> PlaybackInputs(const SharedMatch& match, bool endRun) {
  std::vector<PlaybackInput> inputs;
  const auto answer = [&](bool yes) { inputs.push_back({yes ? "y" : "n", PlaybackAnswerMs}); };
  const auto arrow = [&](std::uint8_t scan) {
    // An arrow key is two characters, a zero and its scan code. The braces build both; a string
    // made from a C literal would stop at the zero.
    inputs.push_back({std::string{'\0', static_cast<char>(scan)}, PlaybackStepMs});
  };
  answer(match.sound);
  inputs.push_back({" ", PlaybackAnswerMs});  // the instructions
  answer(match.humanFirst);
  const MatchCourse course = PlayOutMatch(match);
  // Kept across battles, so each path starts from the last square taken.
  int col = 3, row = 3;  // where NewGame puts the highlight
  for (std::size_t battle = 0; battle < course.humanSquares.size(); ++battle) {
    for (const std::uint8_t square : course.humanSquares[battle]) {
      // The cursor counts from 1: square 7 is column 3, row 2, one step up from the start and then
      // Enter.
      const int toCol = square % 5 + 1, toRow = square / 5 + 1;
      for (; col < toCol; ++col) arrow(KeyRight);
      for (; col > toCol; --col) arrow(KeyLeft);
      for (; row < toRow; ++row) arrow(KeyDown);
      for (; row > toRow; --row) arrow(KeyUp);
      inputs.push_back({"\r", PlaybackStepMs});
    }
    // The next battle's prompt; the final screen's only to end the run.
    if (battle + 1 < course.humanSquares.size() || endRun) inputs.push_back({" ", PlaybackAnswerMs});
  }
  if (endRun) answer(false);
  return inputs;
}
