// A small program on the platform layer alone, for the end-to-end test of the
// desktop backend: it starts graphics, draws, takes keys and a click, beeps
// and exits with a code of its own, reporting each step on standard output.
//
// Screen states the test looks for (logical pixels):
//   ready      blue background, a yellow bar at 100..199 x 100..149
//   key n      after the n-th key code, a white bar at 20n..20n+15 x 300..315
//   clicked    a red bar of 20x20 pixels centred on the click; a key goes on
//   optional:  "hold" as the first argument waits for a close request instead
//              (window closed, Ctrl+C, SIGTERM) and writes "farewell".
#include <string>

#include "platform/entry.h"
#include "platform/graphics/graph.h"
#include "platform/services.h"

namespace {

void Say(const std::string& line) {
  ConsoleWrite(line);
  ConsoleEndLine();
}

RegisterBlock mouse{};

void MouseCall(std::uint16_t function) {
  mouse.AX = function;
  CallInterrupt(0x33, mouse);
}

ExitRoutine previousExit = nullptr;

void DemoExit() {
  ExitHook = previousExit;
  Say("exit routine");
}

void Farewell() {
  closegraph();
  Say("farewell");
  ExitProgram(0);
}

void Demo() {
  previousExit = ExitHook;
  ExitHook = DemoExit;
  SetCloseHandler(Farewell);

  MouseCall(0);
  Say("mouse " + std::to_string(mouse.AX == 0 ? 0 : 1) + " buttons " + std::to_string(mouse.BX));

  int driver = DETECT;
  int mode = 0;
  initgraph(driver, mode, "");
  const int result = graphresult();
  if (result != grOk) {
    ConsoleWriteChar(7);
    Say("Error: " + grapherrormsg(result));
    ExitProgram(1);
  }
  Say("driver " + std::to_string(driver));
  setbkcolor(1);
  cleardevice();
  setfillstyle(1, 14);
  bar(100, 100, 199, 149);
  MouseCall(1);
  Say("ready");

  if (ArgumentText(1) == "hold") {
    for (;;) ReadKeyCode();
  }

  // Keys until Enter, each code reported.
  setfillstyle(1, 15);
  for (int n = 0;; ++n) {
    const int code = ReadKeyCode();
    bar(20 * n, 300, 20 * n + 15, 315);
    Say("key " + std::to_string(code));
    if (code == 13) break;
  }

  // A click: wait for a button, report where, wait for the release.
  do {
    MouseCall(3);
  } while (mouse.BX == 0);
  const int x = static_cast<std::int16_t>(mouse.CX);
  const int y = static_cast<std::int16_t>(mouse.DX);
  Say("click " + std::to_string(mouse.BX) + " " + std::to_string(x) + " " + std::to_string(y));
  setfillstyle(1, 4);
  MouseCall(2);
  bar(x - 10, y - 10, x + 9, y + 9);
  MouseCall(1);
  do {
    MouseCall(3);
  } while (mouse.BX != 0);
  Say("clicked");
  ReadKeyCode();  // lets the test look at the red bar

  // A click as the game makes it, a pause, and a longer beep.
  ToneOn(524);
  WaitMs(7);
  ToneOff();
  WaitMs(50);
  ToneOn(440);
  WaitMs(100);
  ToneOff();
  WaitMs(100);
  Say("beeped");
  closegraph();
  ExitProgram(3);
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, Demo); }
