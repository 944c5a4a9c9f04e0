// Writes a demo file as kelmory --record would, from a whole run on the
// headless backend played by the scenario harness (two matches, the first
// by keyboard, the second by mouse, the easy level), and prints how many
// battles the game ended: the demo for the real program's --review.
#include <cstdio>

#include "platform/journal_file.h"
#include "support/scenario.h"

int main(int argc, char** argv) {
  using namespace scenario;
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_demo FILE\n");
    return 2;
  }
  JournalFile file;
  if (const auto why = file.Open(argv[1])) {
    std::fprintf(stderr, "record_demo: %s: %s\n", argv[1], why->c_str());
    return 2;
  }
  PrepareTextReading();
  Scenario s;
  PlayerFn keyboard = StandardPlayer({.humanFirst = true, .playAgain = 1});
  PlayerFn mouse = StandardPlayer({.humanFirst = false, .mouse = true});
  int matches = 0;
  s.Player = [&](Scenario& sc, Screen screen) {
    if (screen == Screen::FirstMoveQuestion) ++matches;
    (matches >= 2 ? mouse : keyboard)(sc, screen);
  };
  s.journal.record = &file;
  const int code = s.Run({"EASY"});
  if (code != 0 || !s.faults.empty() || s.finals.size() != 2) {
    std::fprintf(stderr, "record_demo: the run did not go through (exit code %d)\n", code);
    return 1;
  }
  std::printf("%zu\n", s.battles.size() + s.finals.size());
  return 0;
}
