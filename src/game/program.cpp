// The program from start-up to exit: options, title, instructions, matches
// until the user stops, the farewell page and exit code 0.
#include "game/program.h"

#include <cstdint>
#include <string>

#include "game/match.h"
#include "game/opponent.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"
#include "screen/messages.h"
#include "screens/closing.h"
#include "screens/instructions.h"
#include "screens/title.h"

namespace {

// Also the answer to a close request (window closed, Ctrl+C, SIGTERM).
[[noreturn]] void Farewell() {
  ClosingScreen();
  ExitProgram(0);
}

bool IsEasyArgument(const std::string& argument) {
  std::string upper;
  upper.reserve(argument.size());
  for (char ch : argument) upper.push_back(static_cast<char>(UpperCaseChar(static_cast<std::uint8_t>(ch))));
  return upper == "EASY";
}

void ShowEasyBanner() {
  setcolor(LIGHTRED);
  setbkcolor(BLACK);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
  setusercharsize(8, 1, 8, 1);
  outtextxy(0, 0, "Easy");
  outtextxy(0, textheight("E"), "Level");
  SayText("Easy Level");
  WaitMs(750);
}

}  // namespace

void SetOptions() {
  SeedRandom();
  MousePresent = Mouse.MouseInstalled();
  HumanCellWeight = -1;
  ComputerCellWeight = 2;
  EasyLevel = false;

  // Only the first argument counts; anything but EASY is ignored silently.
  if (ArgumentCount() >= 1 && IsEasyArgument(ArgumentText(1))) {
    EasyLevel = true;
    HumanCellWeight = -2;
    ComputerCellWeight = 1;
    ShowEasyBanner();
  }

  // Off while asking, so that the question itself makes no sound.
  SoundOn = false;
  SoundOn = AskYesNo("Do you want to use sound (Y/N)?", YELLOW, GREEN);
}

void ProgramSequence() {
  SetCloseHandler(Farewell);

  MouseReset();
  StartGraphics();
  SetOptions();
  TitleScreen();
  ShowInstructions();

  for (;;) {
    NewGame();
    PlayMatch();
    GameOver();
    if (QuitRequested) break;
    if (!AskYesNo("Do you want to play again (Y/N)?", LIGHTGREEN, CYAN)) break;
  }
  Farewell();
}
