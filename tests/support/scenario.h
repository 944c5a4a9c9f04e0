// Runs the whole program on the headless backend with a simulated person at
// the keyboard and mouse: whenever the program waits for input, the harness
// works out from the frame which screen is up and asks the player what to do.
// On the way it reads the texts off the frame, records the computer's moves
// and checks them against an independent model of the rules.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "support/headless_run.h"
#include "support/scenario_oracle.h"

namespace scenario {

// Joins its arguments as text (streams them), e.g. Text("Battle #", 3).
template <typename... Parts>
std::string Text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// What the program is waiting on, as a person would tell it from the screen.
enum class Screen {
  Unknown,
  SoundQuestion,      // green background
  FirstMoveQuestion,  // magenta
  PlayAgainQuestion,  // cyan
  QuitQuestion,       // brown
  Instructions,       // blue page
  HumanTurn,          // the board, no prompt at the bottom
  NextBattlePrompt,   // " Press a key to begin the next battle."
  GameOverPrompt,     // "Press a key to continue."
};
std::string_view ScreenName(Screen s);
std::ostream& operator<<(std::ostream& os, Screen s);

// Draws every known text once on a run of its own, so that frames can be
// read; sets the screen metrics. Call before a run, never during one.
void PrepareTextReading();

// Texts read off a frame by comparing pixels with the text drawn the way the
// program draws it; "" when nothing or something unknown is there.
std::string BottomLineText(const Frame& frame);  // green, bottom line
std::string ResultLineText(const Frame& frame);  // white, y 403
std::string HeadingText(const Frame& frame);     // light grey, top strip
std::string QuestionText(const Frame& frame);    // a yes/no question's line
// True when any square of the board is outlined in white.
bool AnyHighlight(const Frame& frame);
// The one square outlined in white; {0, 0} when none is, or more than one.
Square HighlightedSquare(const Frame& frame);
// Boxes stacked in a score column of the game screen (score + 1).
int ScoreBoxes(const Frame& frame, bool human);
// Centre of a square's face in screen pixels.
void SquareCentre(Square s, int& x, int& y);

struct Message {
  std::uint64_t atMs;
  std::string text;
  int battle;  // BattleNumber at the time
};

struct ComputerMoveRecord {
  std::uint64_t atMs;  // when its flash began
  int battle;
  Square square;
  bool firstMove;
  std::vector<Square> best;  // what the model considers best, scan order
};

struct BattleRecord {  // seen at the next-battle prompt
  int battle;
  std::string heading;
  std::string result;
  int humanPieces, computerPieces;
  unsigned humanScore, computerScore;
  int humanBoxes, computerBoxes;  // drawn at the start of the battle
};

struct FinalScreenRecord {  // seen at the game-over prompt
  std::string heading, result;
  bool anyHighlight;
  int humanPieces, computerPieces;
  unsigned humanScore, computerScore;
  int battle;
  int humanBoxes, computerBoxes;
  int cursorCol, cursorRow;
};

class Scenario;
using PlayerFn = std::function<void(Scenario&, Screen)>;

class Scenario {
 public:
  explicit Scenario(HeadlessBackend::Options options = {});

  HeadlessBackend& Io() { return io_; }
  std::uint64_t NowMs();

  // The person: called at every moment the program waits for input.
  PlayerFn Player;
  // Called at the start of every wait of the program, after the harness's
  // own bookkeeping.
  std::function<void(Scenario&, std::uint32_t ms)> WaitWatcher;
  // A run that needs more decisions than this is stopped with a close
  // request and reported in Faults.
  int maxDecisions = 4000;
  // The run's journal: kept, or played first (see RunProgram).
  RunJournal journal;

  // Runs the program with these arguments; returns its exit code (-1 when
  // it got stuck waiting for input the player never gave).
  int Run(std::vector<std::string> args = {});

  // --- input helpers for players --------------------------------------------
  void Type(std::string_view codes);  // raw key codes, now
  // Arrow keys from the highlighted square to `s`, then Enter.
  void ChooseByKeys(Square s, bool enter = true);
  // Moves the pointer to (x, y) with `buttons` down; the harness releases
  // them at the next waiting moment.
  void ClickAt(int x, int y, std::uint16_t buttons = 1);
  void ClickSquare(Square s, std::uint16_t buttons = 1);

  // --- what happened ---------------------------------------------------------
  bool stuck = false;
  int exitCode = -1;
  std::vector<Screen> decisions;         // the screen at every waiting moment
  std::vector<Screen> Sequence() const;  // decisions, repeats folded
  std::vector<Message> messages;         // every ShowMessage text
  std::vector<ComputerMoveRecord> computerMoves;
  std::vector<BattleRecord> battles;
  std::vector<FinalScreenRecord> finals;
  std::vector<std::string> faults;  // rule violations and harness trouble
  // How often the board's facts the backend was handed last were checked
  // against the game's board, and the highlight with them: at every waiting
  // moment, every computer move and every message.
  int boardChecks = 0;
  int highlightChecks = 0;

 private:
  void OnIdle();
  void OnWait(std::uint32_t ms);
  Screen Classify() const;
  bool Observe(const Position& now);
  bool QuietLongEnough();
  // `highlight`: where the frame shows it ({0, 0}: no human turn is on);
  // nullopt: not checked (the board is not drawn).
  void CheckBoardFacts(const std::string& when, std::optional<Square> highlight);

  MouseDriverLogOn driverLog_;  // ExpectOrderlyEnd reads it
  HeadlessBackend io_;
  Position seen_{};                    // the board at the last wait or idle
  int quietIdles_ = 0;                 // polls in a row with nothing happening
  std::uint64_t quietGeneration_ = 0;  // the frame during those polls
  int battleSerial_ = 0;               // battles begun so far, over all matches
  int humanBlockedBattle_ = -1;        // battle of the last "no more legal moves"
};

// A player that answers every question as told and plays the human's turns
// by keyboard (or mouse), choosing squares with `choose`.
struct Answers {
  bool sound = false;
  bool humanFirst = true;
  int playAgain = 0;   // how many times to answer yes to play again
  bool mouse = false;  // click squares instead of using the keys
  bool quit = true;    // the answer to a quit question
};
using Chooser = std::function<Square(Scenario&)>;
// The first allowed square in scan order.
Square FirstAllowedSquare(Scenario&);
// An allowed square that depends on the battle number and the pieces placed,
// so that battles differ and a match comes to an end.
Square VariedSquare(Scenario&);
PlayerFn StandardPlayer(Answers answers, Chooser choose = VariedSquare);

// --- how a run ended -------------------------------------------------------------

// The farewell page's first line.
constexpr std::string_view FarewellLine = "Thank you for playing Kelmory!";
// How many times `needle` stands in `haystack` (overlaps counted).
int CountOf(std::string_view haystack, std::string_view needle);
// The pitch the speaker sounds now (0: silent), from the backend's tone log.
std::uint16_t SpeakerNow(Scenario& s);
// An orderly end: exit code 0, the farewell page once, text mode, the
// speaker silent, the mouse driver reset last (and, with a mouse, the
// pointer hidden).
void ExpectOrderlyEnd(Scenario& s, bool mouse = true);

// A chooser that plays the given squares, battle by battle, in order; after
// the plan runs out it falls back to VariedSquare.
Chooser PlannedSquares(std::vector<std::vector<Square>> perBattle);

}  // namespace scenario
