#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "game/program.h"
#include "game/state.h"
#include "platform/graphics/graph.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "screen/board_view.h"
#include "screen/graphics_startup.h"
#include "support/frame.h"
#include "support/headless_run.h"

namespace scenario {

namespace {

// ---------------------------------------------------------------------------
// Reading texts off the frame. Each known text is drawn once, the way the
// program draws it, on a headless run of its own; its pixels in one colour
// and band of rows are its fingerprint.

struct Band {
  int top, bottom;  // rows, inclusive
  int colour;
};
// The bottom line (messages and prompts), the result line at y 403 and the
// top strip with the battle heading. No other drawing uses these colours in
// these bands on the game screen.
constexpr Band BottomBand{430, 479, 2};
constexpr Band ResultBand{395, 479, 15};
constexpr Band HeadingBand{0, 80, 7};

// The question line of a yes/no question, above its answer box (whose top
// line, 3 pixels wide, is centred one text height below the screen centre).
int questionBandBottom = 0;
Band QuestionBand(int colour) { return {100, questionBandBottom, colour}; }

using Fingerprint = std::vector<std::uint32_t>;  // y * 640 + x, ascending

Fingerprint Take(const Frame& frame, Band band) {
  Fingerprint f;
  for (int y = band.top; y <= band.bottom; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (PixelAt(x, y, frame) == band.colour) f.push_back(static_cast<std::uint32_t>(y * ScreenWidth + x));
  return f;
}

struct KnownText {
  std::string text;
  Fingerprint print;
};

struct KnownQuestion {
  std::string text;
  int colour;
  Fingerprint print;
};

struct Library {
  std::vector<KnownText> bottom, result, heading;
  std::vector<KnownQuestion> questions;
  int columnWidth = 0, levelHeight = 0;  // the score columns' boxes
};

Library* building = nullptr;

const char* const kBottomTexts[] = {
    "I have to pass on this turn.",       "You have no more legal moves.",
    "You are not allowed to move there.", " Press a key to begin the next battle.",
    "Press a key to continue.",
};

void Draw(int font, int size, int h, int v, int colour, int x, int y, std::string_view text) {
  setbkcolor(0);
  cleardevice();
  settextstyle(font, 0, size);
  settextjustify(h, v);
  setcolor(colour);
  // A bottom-line y depends on the text height in the style just set.
  outtextxy(x, y < 0 ? MaxY - textheight(text) : y, text);
}

void MeasureTexts() {
  StartGraphics();
  Library& lib = *building;
  const int resultY = (MaxY / 15) * 13;
  for (const char* t : kBottomTexts) {
    Draw(SMALL_FONT, 7, 1, 1, 2, CenterX, -1, t);
    lib.bottom.push_back({t, Take(CurrentFrame(), BottomBand)});
  }
  for (const char* t : {"You won this battle!", "I won this battle!", "We tied this battle!"}) {
    Draw(TRIPLEX_FONT, 3, 1, 2, 15, CenterX, resultY, t);
    lib.result.push_back({t, Take(CurrentFrame(), ResultBand)});
  }
  for (const char* t : {"You win!", "I win!"}) {
    Draw(TRIPLEX_FONT, 4, 1, 2, 15, CenterX, resultY, t);
    lib.result.push_back({t, Take(CurrentFrame(), ResultBand)});
  }
  const std::pair<const char*, int> questions[] = {{"Do you want to use sound (Y/N)?", 14},
                                                   {"Do you want to go first (Y/N)? ", 11},
                                                   {"Do you want to play again (Y/N)?", 10},
                                                   {"Do you really want to quit (Y/N)?", 12}};
  settextstyle(TRIPLEX_FONT, 0, 4);
  questionBandBottom = CenterY + textheight("Y") - 3;
  for (const auto& [t, colour] : questions) {
    Draw(TRIPLEX_FONT, 4, 1, 1, colour, CenterX, CenterY - 3, t);
    lib.questions.push_back({t, colour, Take(CurrentFrame(), QuestionBand(colour))});
  }
  settextstyle(TRIPLEX_FONT, 1, 4);
  lib.columnWidth = textheight("0");
  lib.levelHeight = textwidth(" 0");
  std::vector<std::string> headings = {"Game Over!"};
  for (int n = 1; n <= 60; ++n) headings.push_back(Text("Battle #", n));
  for (const std::string& t : headings) {
    Draw(TRIPLEX_FONT, 4, 1, 2, 7, CenterX, 0, t);
    lib.heading.push_back({t, Take(CurrentFrame(), HeadingBand)});
  }
}

const Library& Texts() {
  static const Library lib = [] {
    Library l;
    building = &l;
    HeadlessBackend io;
    RunOnHeadless(io, MeasureTexts);
    building = nullptr;
    return l;
  }();
  return lib;
}

}  // namespace

void PrepareTextReading() { Texts(); }

namespace {

std::string Recognise(const Frame& frame, Band band, const std::vector<KnownText>& known) {
  const Fingerprint seen = Take(frame, band);
  if (seen.empty()) return "";
  for (const KnownText& k : known)
    if (k.print == seen) return k.text;
  return "?";  // something is drawn there, but no text we know
}

std::string Describe(Square s) { return Text("(", s.Col, ", ", s.Row, ")"); }

constexpr std::uint8_t kHuman = 1, kComputer = 2;

const char* FactName(SquareFact fact) {
  switch (fact) {
    case SquareFact::Open: return "open";
    case SquareFact::Blocked: return "blocked";
    case SquareFact::Blue: return "blue";
    case SquareFact::Red: return "red";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------------------

std::string_view ScreenName(Screen s) {
  switch (s) {
    case Screen::Unknown: return "Unknown";
    case Screen::SoundQuestion: return "SoundQuestion";
    case Screen::FirstMoveQuestion: return "FirstMoveQuestion";
    case Screen::PlayAgainQuestion: return "PlayAgainQuestion";
    case Screen::QuitQuestion: return "QuitQuestion";
    case Screen::Instructions: return "Instructions";
    case Screen::HumanTurn: return "HumanTurn";
    case Screen::NextBattlePrompt: return "NextBattlePrompt";
    case Screen::GameOverPrompt: return "GameOverPrompt";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& os, Screen s) { return os << ScreenName(s); }

std::string BottomLineText(const Frame& frame) { return Recognise(frame, BottomBand, Texts().bottom); }
std::string ResultLineText(const Frame& frame) { return Recognise(frame, ResultBand, Texts().result); }
std::string HeadingText(const Frame& frame) { return Recognise(frame, HeadingBand, Texts().heading); }

std::string QuestionText(const Frame& frame) {
  for (const KnownQuestion& q : Texts().questions)
    if (Take(frame, QuestionBand(q.colour)) == q.print) return q.text;
  return "";
}

bool AnyHighlight(const Frame& frame) {
  const BoardGeometry g = ComputeBoardGeometry();
  for (std::int16_t col = 1; col <= 5; ++col)
    for (std::int16_t row = 1; row <= 5; ++row) {
      const FaceRect f = SquareFace(g, col, row);
      if (PixelAt(f.Left, (f.Top + f.Bottom) / 2, frame) == 15) return true;
    }
  return false;
}

Square HighlightedSquare(const Frame& frame) {
  const BoardGeometry g = ComputeBoardGeometry();
  Square found{0, 0};
  int outlined = 0;
  for (std::int16_t col = 1; col <= 5; ++col)
    for (std::int16_t row = 1; row <= 5; ++row) {
      const FaceRect f = SquareFace(g, col, row);
      if (PixelAt(f.Left, (f.Top + f.Bottom) / 2, frame) != 15) continue;
      found = {col, row};
      ++outlined;
    }
  return outlined == 1 ? found : Square{0, 0};
}

int ScoreBoxes(const Frame& frame, bool human) {
  const Library& lib = Texts();
  const int left = (human ? 1 : 2) * (lib.columnWidth + 10);
  const int x = left + lib.columnWidth / 2;
  const int fill = human ? 1 : 4;
  int boxes = 0;
  for (;; ++boxes) {
    const int y = MaxY - lib.levelHeight * boxes - lib.levelHeight / 2;
    if (y < 0 || PixelAt(x, y, frame) != fill) break;
  }
  return boxes;
}

void SquareCentre(Square s, int& x, int& y) {
  const FaceRect f = SquareFace(ComputeBoardGeometry(), s.Col, s.Row);
  x = (f.Left + f.Right) / 2;
  y = (f.Top + f.Bottom) / 2;
}

// ---------------------------------------------------------------------------

Scenario::Scenario(HeadlessBackend::Options options) : io_(options) {
  Texts();  // measured before the run, on a run of its own
}

std::uint64_t Scenario::NowMs() { return io_.NowUs() / 1000; }

int Scenario::Run(std::vector<std::string> args) {
  io_.OnIdle = [this](HeadlessBackend&) { OnIdle(); };
  io_.OnWait = [this](HeadlessBackend&, std::uint32_t ms) { OnWait(ms); };
  try {
    exitCode = RunOnHeadless(io_, ProgramSequence, args, journal);
  } catch (const HeadlessBackend::ScriptExhausted& e) {
    stuck = true;
    exitCode = -1;
    faults.push_back(
        Text("stuck waiting for input at ", e.atUs / 1000, " ms on screen ", ScreenName(Classify())));
  }
  io_.OnIdle = nullptr;
  io_.OnWait = nullptr;
  return exitCode;
}

Screen Scenario::Classify() const {
  const Frame& frame = CurrentFrame();
  // A question is told by its background and its text.
  const std::string question = QuestionText(frame);
  auto asked = [&](const char* text, Screen s) { return question == text ? s : Screen::Unknown; };
  switch (frame.Background) {
    case 2: return asked("Do you want to use sound (Y/N)?", Screen::SoundQuestion);
    case 5: return asked("Do you want to go first (Y/N)? ", Screen::FirstMoveQuestion);
    case 3: return asked("Do you want to play again (Y/N)?", Screen::PlayAgainQuestion);
    case 6: return asked("Do you really want to quit (Y/N)?", Screen::QuitQuestion);
    case 1: return Screen::Instructions;
    case 0: break;
    default: return Screen::Unknown;
  }
  const std::string bottom = BottomLineText(frame);
  if (bottom == " Press a key to begin the next battle.") return Screen::NextBattlePrompt;
  if (bottom == "Press a key to continue.") return Screen::GameOverPrompt;
  if (bottom.empty()) return Screen::HumanTurn;
  return Screen::Unknown;
}

// Pieces never leave the board within a battle: when some have gone, a new
// battle has begun.
bool Scenario::Observe(const Position& now) {
  bool reset = false;
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col)
      if (seen_.owner[col][row] != 0 && now.owner[col][row] == 0) reset = true;
  if (reset) ++battleSerial_;
  return reset;
}

// Is the program waiting for the person? It polls in tight loops, and it
// also polls on its way: the last look at the mouse after a key, a question's
// discarding of typed-ahead keys and its wait for released buttons, all
// before the question is drawn. Those are at most three polls in a row
// without drawing; a wait for input polls on and on. So the person decides
// on the fifth poll in a row with nothing drawn, waited or left to take.
bool Scenario::QuietLongEnough() {
  const std::uint64_t generation = CurrentFrame().Generation;
  if (generation != quietGeneration_) {
    quietGeneration_ = generation;
    quietIdles_ = 0;
  }
  if (io_.BufferedKeyCodes() != 0 || ++quietIdles_ < 5) return false;
  quietIdles_ = 0;
  return true;
}

void Scenario::OnIdle() {
  if (!QuietLongEnough()) return;
  // A button still down when the program waits again is let go.
  const MouseSample mouse = io_.MouseNow();
  if (mouse.Buttons != 0) {
    io_.MouseAt(NowMs(), 0, mouse.X, mouse.Y);
    return;
  }
  const Position now = Position::Of(GameBoard);
  Observe(now);
  seen_ = now;
  if (static_cast<int>(decisions.size()) >= maxDecisions) {
    if (static_cast<int>(decisions.size()) == maxDecisions)
      faults.push_back(Text("the run needed more than ", maxDecisions, " decisions"));
    decisions.push_back(Screen::Unknown);
    io_.CloseAt(NowMs());
    return;
  }
  const Screen s = Classify();
  const bool fresh = decisions.empty() || decisions.back() != s;
  decisions.push_back(s);

  const Frame& frame = CurrentFrame();
  switch (s) {
    case Screen::HumanTurn: CheckBoardFacts("in the human's turn", HighlightedSquare(frame)); break;
    case Screen::QuitQuestion: CheckBoardFacts("at the quit question", std::nullopt); break;
    case Screen::NextBattlePrompt:
    case Screen::GameOverPrompt:
    case Screen::FirstMoveQuestion:
    case Screen::PlayAgainQuestion: CheckBoardFacts(Text("at ", ScreenName(s)), Square{0, 0}); break;
    default: break;  // before the first match: the board was never drawn
  }
  if (fresh && s == Screen::NextBattlePrompt) {
    battles.push_back({BattleNumber, HeadingText(frame), ResultLineText(frame), CountPieces(Human),
                       CountPieces(Computer), HumanScore, ComputerScore, ScoreBoxes(frame, true),
                       ScoreBoxes(frame, false)});
  }
  if (fresh && s == Screen::GameOverPrompt) {
    finals.push_back({HeadingText(frame), ResultLineText(frame), AnyHighlight(frame), CountPieces(Human),
                      CountPieces(Computer), HumanScore, ComputerScore, BattleNumber, ScoreBoxes(frame, true),
                      ScoreBoxes(frame, false), CursorCol, CursorRow});
  }
  if (s == Screen::HumanTurn) {
    const std::string heading = HeadingText(frame);
    if (heading != Text("Battle #", BattleNumber))
      faults.push_back(Text("battle ", BattleNumber, " shows the heading \"", heading, "\""));
  }
  if (const char* dir = std::getenv("KELMORY_SCENARIO_SNAPSHOTS")) {
    char name[64];
    std::snprintf(name, sizeof name, "/%05zu-%s.png", decisions.size(), std::string(ScreenName(s)).c_str());
    io_.SnapshotPng(dir + std::string(name));
  }
  if (s == Screen::Unknown) faults.push_back("an unknown screen waits for input");
  if (Player) Player(*this, s);
}

void Scenario::OnWait(std::uint32_t ms) {
  quietIdles_ = 0;
  // A click ends with the release: once the program waits, it has taken the
  // press (it waits only after acting on it), and the release arrives during
  // the wait.
  const MouseSample mouse = io_.MouseNow();
  if (mouse.Buttons != 0) io_.MouseAt(NowMs(), 0, mouse.X, mouse.Y);
  const Position now = Position::Of(GameBoard);
  const std::string where = Text("battle ", BattleNumber, ": ");

  if (ms == 100 && FlashMove) {
    // The computer's new piece is being flashed; seen_ is the board of the
    // 500 ms pause just before it was placed.
    std::vector<Square> placed;
    for (std::int16_t row = 1; row <= 5; ++row)
      for (std::int16_t col = 1; col <= 5; ++col)
        if (seen_.owner[col][row] == 0 && now.owner[col][row] == kComputer) placed.push_back({col, row});
    if (placed.size() != 1) {
      faults.push_back(where + std::to_string(placed.size()) + " computer pieces appeared in one move");
    } else {
      const Square s = placed.front();
      ComputerMoveRecord r{NowMs(), BattleNumber, s, FirstMove,
                           BestComputerSquares(seen_, FirstMove, Weights::ForLevel(EasyLevel))};
      if (!LegalFor(seen_, s, kComputer))
        faults.push_back(Text(where, "illegal computer move ", Describe(s)));
      if (std::find(r.best.begin(), r.best.end(), s) == r.best.end())
        faults.push_back(Text(where, "computer move ", Describe(s), " is not among the best squares"));
      if (EasyLevel && !r.best.empty() && !(r.best.front() == s))
        faults.push_back(Text(where, "easy computer move ", Describe(s), " is not the first best square ",
                              Describe(r.best.front())));
      computerMoves.push_back(std::move(r));
    }
    CheckBoardFacts(where + "at a computer move", Square{0, 0});
  } else if (ms == 1500) {
    const std::string text = BottomLineText(CurrentFrame());
    // A refusal comes inside the human's turn, the other messages outside.
    CheckBoardFacts(Text(where, "at \"", text, "\""), text == "You are not allowed to move there."
                                                          ? HighlightedSquare(CurrentFrame())
                                                          : Square{0, 0});
    messages.push_back({NowMs(), text, BattleNumber});
    if (text == "I have to pass on this turn." && AnyLegal(now, kComputer))
      faults.push_back(where + "the computer passed with a legal square left");
    if (text == "You have no more legal moves.") {
      if (AnyLegal(now, kHuman)) faults.push_back(where + "\"no more legal moves\" with a legal square left");
      if (humanBlockedBattle_ == battleSerial_)
        faults.push_back(where + "\"no more legal moves\" shown twice in one battle");
      humanBlockedBattle_ = battleSerial_;
    }
  }

  // New human pieces since the last look must have been allowed then.
  if (!Observe(now)) {
    for (std::int16_t row = 1; row <= 5; ++row)
      for (std::int16_t col = 1; col <= 5; ++col)
        if (seen_.owner[col][row] == 0 && now.owner[col][row] == kHuman &&
            !LegalFor(seen_, {col, row}, kHuman))
          faults.push_back(Text(where, "illegal human piece on ", Describe({col, row})));
  }
  seen_ = now;
  if (WaitWatcher) WaitWatcher(*this, ms);
}

// The facts the backend was handed last must say what the game's board holds
// (by the model's rules for the squares open to the human) and where the
// frame shows the highlight.
void Scenario::CheckBoardFacts(const std::string& when, std::optional<Square> highlight) {
  const auto& boards = io_.Boards();
  if (boards.empty()) {
    faults.push_back(when + ": the board was never told");
    return;
  }
  ++boardChecks;
  const BoardFacts& told = boards.back().facts;
  const Position now = Position::Of(GameBoard);
  const std::vector<Square> allowed = AllowedHumanSquares(now, FirstMove);
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col) {
      SquareFact want = SquareFact::Blocked;
      if (now.owner[col][row] == kHuman)
        want = SquareFact::Blue;
      else if (now.owner[col][row] == kComputer)
        want = SquareFact::Red;
      else if (std::find(allowed.begin(), allowed.end(), Square{col, row}) != allowed.end())
        want = SquareFact::Open;
      if (told.At(col, row) != want)
        faults.push_back(Text(when, ": square ", Describe({col, row}), " told as ",
                              FactName(told.At(col, row)), ", not ", FactName(want)));
    }
  if (!highlight) return;
  ++highlightChecks;
  if (told.highlightCol != highlight->Col || told.highlightRow != highlight->Row)
    faults.push_back(Text(when, ": the highlight told on (", int{told.highlightCol}, ", ",
                          int{told.highlightRow}, "), shown on ", Describe(*highlight)));
}

std::vector<Screen> Scenario::Sequence() const {
  std::vector<Screen> out;
  for (Screen s : decisions)
    if (out.empty() || out.back() != s) out.push_back(s);
  return out;
}

// --- input -----------------------------------------------------------------

void Scenario::Type(std::string_view codes) { io_.Keys(codes); }

void Scenario::ChooseByKeys(Square s, bool enter) {
  std::string codes;
  auto repeat = [&](int n, std::uint8_t scan) {
    for (int i = 0; i < n; ++i) {
      codes.push_back('\0');
      codes.push_back(static_cast<char>(scan));
    }
  };
  const int dx = s.Col - CursorCol;
  const int dy = s.Row - CursorRow;
  repeat(dx > 0 ? dx : 0, 77);
  repeat(dx < 0 ? -dx : 0, 75);
  repeat(dy > 0 ? dy : 0, 80);
  repeat(dy < 0 ? -dy : 0, 72);
  if (enter) codes.push_back('\r');
  io_.Keys(codes);
}

void Scenario::ClickAt(int x, int y, std::uint16_t buttons) {
  // Released by the harness at the program's next wait, or when it waits
  // for input again.
  io_.MouseAt(NowMs(), buttons, x, y);
}

void Scenario::ClickSquare(Square s, std::uint16_t buttons) {
  int x = 0, y = 0;
  SquareCentre(s, x, y);
  ClickAt(x, y, buttons);
}

// --- players ------------------------------------------------------------------

Square FirstAllowedSquare(Scenario&) {
  const std::vector<Square> allowed = AllowedHumanSquares(Position::Of(GameBoard), FirstMove);
  return allowed.empty() ? Square{3, 3} : allowed.front();
}

Square VariedSquare(Scenario&) {
  // A fixed choice for a given board would replay a tied battle forever;
  // the battle number and the move count vary it.
  const std::vector<Square> allowed = AllowedHumanSquares(Position::Of(GameBoard), FirstMove);
  if (allowed.empty()) return Square{3, 3};
  const std::size_t pick = static_cast<std::size_t>(BattleNumber) * 5 + CountPieces(Human) * 3;
  return allowed[pick % allowed.size()];
}

PlayerFn StandardPlayer(Answers answers, Chooser choose) {
  int playAgainLeft = answers.playAgain;
  return [answers, choose, playAgainLeft](Scenario& s, Screen screen) mutable {
    switch (screen) {
      case Screen::SoundQuestion: s.Type(answers.sound ? "y" : "n"); break;
      case Screen::FirstMoveQuestion: s.Type(answers.humanFirst ? "y" : "n"); break;
      case Screen::PlayAgainQuestion: s.Type(playAgainLeft-- > 0 ? "y" : "n"); break;
      case Screen::QuitQuestion: s.Type(answers.quit ? "y" : "n"); break;
      case Screen::Instructions:
      case Screen::NextBattlePrompt:
      case Screen::GameOverPrompt: s.Type(" "); break;
      case Screen::HumanTurn: {
        const Square target = choose(s);
        if (answers.mouse)
          s.ClickSquare(target);
        else
          s.ChooseByKeys(target);
        break;
      }
      case Screen::Unknown: break;
    }
  };
}

Chooser PlannedSquares(std::vector<std::vector<Square>> perBattle) {
  return [plan = std::move(perBattle)](Scenario& s) {
    const std::size_t battle = static_cast<std::size_t>(BattleNumber - 1);
    const std::size_t placed = CountPieces(Human);
    if (battle < plan.size() && placed < plan[battle].size()) return plan[battle][placed];
    return VariedSquare(s);
  };
}

int CountOf(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

std::uint16_t SpeakerNow(Scenario& s) {
  const auto& tones = s.Io().Tones();
  return tones.empty() ? 0 : tones.back().hz;
}

void ExpectOrderlyEnd(Scenario& s, bool mouse) {
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(CountOf(s.Io().ConsoleOutput(), FarewellLine), 1);
  EXPECT_FALSE(s.Io().DisplayOpen()) << "back in text mode";
  EXPECT_EQ(SpeakerNow(s), 0) << "the speaker still sounds after the end";
  const auto& calls = MouseDriverCallLog();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), 0) << "the exit routine resets the mouse driver last";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), 0), 2) << "once at start-up, once at exit";
  if (mouse) {
    EXPECT_FALSE(s.Io().PointerVisible());
  }
}

}  // namespace scenario
