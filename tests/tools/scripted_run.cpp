// One complete run of the program on the headless backend, played by the
// scenario harness's simulated person: sound on, the level argument, two
// matches (the first by keyboard, the second by mouse), every question
// answered, the farewell page. Exits 0 only when the run ended with code 0,
// the farewell page and no rule fault. Small and self-contained so that a
// memory checker can watch a whole program run in one process.
#include <cstdio>
#include <string>

#include "support/scenario.h"

int main(int argc, char** argv) {
  using namespace scenario;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  Scenario s;
  PlayerFn keyboard = StandardPlayer({.sound = true, .humanFirst = true, .playAgain = 1});
  PlayerFn mouse = StandardPlayer({.sound = true, .humanFirst = false, .mouse = true});
  int matches = 0;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::FirstMoveQuestion) ++matches;
    (matches >= 2 ? mouse : keyboard)(sc, screen);
  };
  const int code = s.Run(args);

  const bool farewell = s.Io().ConsoleOutput().find(scenario::FarewellLine) != std::string::npos;
  std::printf(
      "exit code %d, %zu battles, %zu computer moves, %d matches begun, %zu final screens, farewell %s\n",
      code, s.battles.size(), s.computerMoves.size(), matches, s.finals.size(),
      farewell ? "written" : "missing");
  for (const std::string& fault : s.faults) std::printf("fault: %s\n", fault.c_str());
  const bool ok = code == 0 && farewell && s.faults.empty() && matches == 2 && s.finals.size() == 2;
  std::printf("%s\n", ok ? "scripted run: complete" : "scripted run: FAILED");
  return ok ? 0 : 1;
}
