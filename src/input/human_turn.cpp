// The human's turn: a highlight moved over the board with the arrow keys or
// the mouse, a square chosen with Enter or a button, Esc to the quit question.
#include "input/human_turn.h"

#include <cstdint>

#include "game/board.h"
#include "game/shared_match.h"
#include "game/sound.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/key_codes.h"
#include "platform/services.h"
#include "screen/game_screen.h"
#include "screen/messages.h"
#include "screen/told_texts.h"

namespace {

// Selection state of the turn in progress.
std::uint8_t LastKey = 0;
bool SelectionDone = false;
std::int16_t LastPointerX = 0;
std::int16_t LastPointerY = 0;
// The pointer has not been read yet in this turn: the first poll then only
// records where it rests, so a pointer left over the board does not snatch
// the highlight from a keyboard player at the start of every turn.
bool PointerUnknown = true;
// No button has been seen up since the turn began or the quit question gave
// it back. The click that ended the prompt before the turn, or the one that
// answered the question, may still be held then; like a question, the turn
// takes a button only after it has been let go, so that such a click does
// not choose a square.
bool AwaitingRelease = true;
// A human turn is on: the highlight is the human's to move (ReportBoard).
bool TurnOn = false;

void ClickSound() { Beep(524, 7); }

Cell& CellAt(std::int16_t col, std::int16_t row) { return GameBoard.Cells[col][row]; }

// Redraws a square with the ordinary outline: DrawCell outlines in white only
// the square at the cursor, so the cursor is parked on "none" meanwhile.
void DrawWithoutHighlight(std::int16_t col, std::int16_t row) {
  CursorCol = 0;
  CursorRow = 0;
  CellAt(col, row).DrawCell();
}

std::int16_t StepDown(std::int16_t v) { return v - 1 < 1 ? 5 : v - 1; }
std::int16_t StepUp(std::int16_t v) { return v + 1 > 5 ? 1 : v + 1; }

void PollKeyboard() {
  if (!KeyWaiting()) return;
  LastKey = ReadKeyCode();
  if (LastKey == KeyExtended) LastKey = ReadKeyCode();  // an extended key: its scan code
  if (LastKey == KeyEnter) ClickSound();

  const std::int16_t col = CursorCol;
  const std::int16_t row = CursorRow;
  DrawWithoutHighlight(col, row);
  CursorCol = col;
  CursorRow = row;

  switch (LastKey) {
    case KeyUp: CursorRow = StepDown(CursorRow); break;
    case KeyDown: CursorRow = StepUp(CursorRow); break;
    case KeyLeft: CursorCol = StepDown(CursorCol); break;
    case KeyRight: CursorCol = StepUp(CursorCol); break;
    case KeyEnter:
    case KeyEsc: SelectionDone = true; break;
    default: break;
  }
  CellAt(CursorCol, CursorRow).DrawCell();
  ReportBoard();
}

void PollMouse() {
  std::int16_t buttons = 0;
  std::int16_t y = 0;
  std::int16_t x = 0;
  Mouse.MouseStatus(buttons, y, x);
  if (AwaitingRelease) {
    if (buttons == 0) AwaitingRelease = false;
    buttons = 0;
  }
  if (PointerUnknown) {
    LastPointerX = x;
    LastPointerY = y;
    PointerUnknown = false;
  }

  if (x != LastPointerX || y != LastPointerY || buttons != 0) {
    const std::int16_t oldCol = CursorCol;
    const std::int16_t oldRow = CursorRow;
    for (std::int16_t col = 1; col <= 5; ++col) {
      for (std::int16_t row = 1; row <= 5; ++row) {
        if ((col != oldCol || row != oldRow) &&
            CellAt(col, row).CellContains(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y))) {
          DrawWithoutHighlight(oldCol, oldRow);
          CursorCol = col;
          CursorRow = row;
          CellAt(col, row).DrawCell();
          ReportBoard();
        }
      }
    }
    if (buttons != 0) {
      SelectionDone = true;
      ClickSound();
    }
  }
  LastPointerX = x;
  LastPointerY = y;
}

// Step 1 of the turn: is any square left for the human? Once the answer is
// no it stays no for the battle, since pieces are never removed.
void CheckForLegalMove() {
  if (!HumanCanMove) return;
  HumanCanMove = false;
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col)
      if (CellAt(col, row).IsLegalMove(Human)) HumanCanMove = true;
  if (!HumanCanMove) ShowMessage("You have no more legal moves.");
}

// The turn is on from its first poll to its end, however it ends (a close
// request from outside unwinds through it).
struct TurnScope {
  TurnScope() {
    TurnOn = true;
    ReportBoard();
  }
  ~TurnScope() {
    TurnOn = false;
    ReportBoard();
  }
  TurnScope(const TurnScope&) = delete;
  TurnScope& operator=(const TurnScope&) = delete;
};

}  // namespace

bool HumanMayPlace(std::int16_t col, std::int16_t row) {
  const bool centre = col == 3 && row == 3;
  return CellAt(col, row).IsLegalMove(Human) && !(FirstMove && centre);
}

void ReportBoard() {
  BoardFacts facts;
  for (std::int16_t row = 1; row <= 5; ++row) {
    for (std::int16_t col = 1; col <= 5; ++col) {
      SquareFact& fact = facts.At(col, row);
      switch (CellAt(col, row).GetOwner()) {
        case Human: fact = SquareFact::Blue; break;
        case Computer: fact = SquareFact::Red; break;
        default: fact = HumanMayPlace(col, row) ? SquareFact::Open : SquareFact::Blocked; break;
      }
    }
  }
  if (TurnOn && IsPlayableSquare(CursorCol, CursorRow)) {
    facts.highlightCol = static_cast<std::uint8_t>(CursorCol);
    facts.highlightRow = static_cast<std::uint8_t>(CursorRow);
  }
  TellBoard(facts);
}

void HumanTurn() {
  CheckForLegalMove();
  if (!HumanCanMove) return;

  const TurnScope turn;

  PointerUnknown = true;
  AwaitingRelease = true;
  for (;;) {
    SelectionDone = false;
    LastKey = 0;
    while (!SelectionDone) {
      PollKeyboard();
      if (MousePresent) PollMouse();
    }

    if (LastKey == KeyEsc) {
      if (AskQuit()) {
        QuitRequested = true;
        return;
      }
      DrawGameScreen();  // the question cleared the screen
      AwaitingRelease = true;
      continue;
    }
    if (HumanMayPlace(CursorCol, CursorRow)) break;
    ShowRefusal("You are not allowed to move there.");
  }

  Cell& chosen = CellAt(CursorCol, CursorRow);
  chosen.SetOwner(Human);
  NoteHumanSquare(CursorCol, CursorRow);
  SayText(MoveText(Human, CursorCol, CursorRow));
  chosen.DrawCell();
}
