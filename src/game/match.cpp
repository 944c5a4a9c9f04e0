// One match: battles on a fresh board each, scored by the difference in
// pieces, until a side has 7 points; then the final screen with its tune.
#include "game/match.h"

#include <cstdint>
#include <optional>

#include "game/board.h"
#include "game/opponent.h"
#include "game/shared_match.h"
#include "game/sound.h"
#include "game/state.h"
#include "input/human_turn.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "screen/game_screen.h"
#include "screen/graphics_startup.h"
#include "screen/messages.h"
#include "screen/told_texts.h"

namespace {

constexpr std::uint16_t MatchTarget = 7;

void MoveBeep() { Beep(350, 10); }

constexpr Note BattleArpeggio[] = {{87, 75, 0}, {175, 75, 0}, {262, 75, 0}, {350, 75, 0}};

constexpr Note GameOverTune[] = {{416, 525, 75},  {440, 262, 37}, {416, 262, 37}, {370, 262, 37},
                                 {330, 262, 37},  {416, 787, 75}, {440, 262, 37}, {494, 525, 75},
                                 {556, 262, 37},  {440, 262, 37}, {416, 525, 75}, {370, 525, 75},
                                 {330, 1575, 150}};

// The result line sits on the thirteenth of fifteen square heights: y 403.
int ResultLineY() { return (MaxY / 15) * 13; }

}  // namespace

bool MatchDecided() { return HumanScore >= MatchTarget || ComputerScore >= MatchTarget; }

void NewGame() {
  FirstMove = true;
  CursorCol = 3;
  CursorRow = 3;
  if (MousePresent) Mouse.MouseMoveTo(CenterY, CenterX);
  BattleNumber = 1;
  HumanScore = 0;
  ComputerScore = 0;
  FlashMove = false;
  QuitRequested = false;
  GameBoard.InitBoard();
  ReportBoard();
  HumanFirst = AskYesNo("Do you want to go first (Y/N)? ", LIGHTCYAN, MAGENTA);
  NoteMatchStart();
  WaitMs(500);
}

void PlayMatch() {
  do {
    GameBoard.InitBoard();
    FirstMove = true;
    HumanCanMove = true;
    TieBreak = static_cast<TieBreakRule>(RandomBelow(3));
    ReportBoard();
    DrawGameScreen();
    SayText(BattleStartText(BattleNumber, HumanScore, ComputerScore));

    if (HumanFirst) {
      HumanTurn();
      FirstMove = false;
      ReportBoard();  // the centre may be open to the human now
    }
    if (!QuitRequested) {
      // A battle always ends after a human turn, also when the computer made
      // the last possible move: the human is then told once that no move is
      // left.
      do {
        ComputerTurn();
        FirstMove = false;
        ReportBoard();
        HumanTurn();
      } while (!RoundOver() && !QuitRequested);
    }
    if (!QuitRequested) EndOfBattle();
  } while (!MatchDecided() && !QuitRequested);
}

void ComputerTurn() {
  const std::optional<Square> move = ChooseComputerMove();
  if (!move) {
    ShowMessage("I have to pass on this turn.");
    return;
  }
  WaitMs(500);
  Cell& cell = GameBoard.Cells[move->Col][move->Row];
  cell.SetOwner(Computer);
  SayText(MoveText(Computer, move->Col, move->Row));
  ReportBoard();  // with the frame that flashes it
  FlashMove = true;
  cell.DrawCell();
  FlashMove = false;
  MoveBeep();
}

void EndOfBattle() {
  if (MousePresent) Mouse.MouseHide();
  const std::uint16_t humanPieces = CountPieces(Human);
  const std::uint16_t computerPieces = CountPieces(Computer);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  setcolor(WHITE);

  const char* text = "We tied this battle!";
  if (humanPieces > computerPieces) {
    HumanScore = static_cast<std::uint16_t>(HumanScore + (humanPieces - computerPieces));
    text = "You won this battle!";
  } else if (computerPieces > humanPieces) {
    ComputerScore = static_cast<std::uint16_t>(ComputerScore + (computerPieces - humanPieces));
    text = "I won this battle!";
  }
  outtextxy(CenterX, ResultLineY(), text);
  SayText(BattleEndText(text, humanPieces, computerPieces));
  if (MousePresent) Mouse.MouseShow();

  // The deciding battle's result stays up, without tune or prompt, until the
  // final screen replaces it.
  if (MatchDecided()) return;

  PlayNotes(BattleArpeggio);
  WaitForKey(" Press a key to begin the next battle.");
  BattleNumber = static_cast<std::int16_t>(BattleNumber + 1);
}

void GameOver() {
  if (QuitRequested) return;
  CursorCol = 0;
  CursorRow = 0;
  // A deciding battle can bring more points than were missing; the score
  // columns end at 7.
  if (HumanScore > MatchTarget) HumanScore = MatchTarget;
  if (ComputerScore > MatchTarget) ComputerScore = MatchTarget;
  DrawGameScreen();
  if (MousePresent) Mouse.MouseHide();

  setfillstyle(SOLID_FILL, BLACK);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  bar(0, 0, MaxX, 2 * textheight("B"));  // covers the battle heading
  setcolor(LIGHTGRAY);
  outtextxy(CenterX, 0, "Game Over!");
  setcolor(WHITE);
  const char* result = HumanScore >= MatchTarget ? "You win!" : "I win!";
  outtextxy(CenterX, ResultLineY(), result);
  SayText(GameOverText(result, HumanScore, ComputerScore));
  OfferEndedMatch();

  PlayNotes(GameOverTune);
  WaitForKey("Press a key to continue.");
}
