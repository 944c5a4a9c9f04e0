/*
 * Parses the table of told texts into entries, derives from them the human's squares battle by
 * battle, and wraps the standard player so that it replays those squares after one refused Enter.
 */
#include "support/told_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << (t.refusal ? "refusal: " : "polite: ") << t.text;
}

std::string EasyMatchTablePath() { return std::string(KELMORY_TEST_DATA) + "/easy_match_texts.txt"; }

std::vector<Told> ReadTable(const std::string& path) {
  std::ifstream in(path);
  std::vector<Told> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Told t;
    // Only the first ": " splits the line, so TEXT may contain more of them.
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      ADD_FAILURE() << "not a line of the table: " << line;
      continue;
    }
    t.refusal = line.substr(0, colon) == "refusal";
    const std::string text = line.substr(colon + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A backslash not followed by 'n' is kept as it stands.
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        t.text.push_back('\n');
        ++i;
      } else {
        t.text.push_back(text[i]);
      }
    }
    table.push_back(t);
  }
  return table;
}

std::vector<std::vector<Square>> HumanSquares(const std::vector<Told>& table) {
  std::vector<std::vector<Square>> plan;
  for (const Told& t : table) {
    if (t.text.rfind("Battle #", 0) == 0) plan.emplace_back();
    // "Blue C4" has 7 characters and gives {3, 4}; longer "Blue " texts are no moves, and moves
    // before the first "Battle #" are dropped.
    if (t.text.size() == 7 && t.text.rfind("Blue ", 0) == 0 && !plan.empty())
      plan.back().push_back(
          {static_cast<std::int16_t>(t.text[5] - 'A' + 1), static_cast<std::int16_t>(t.text[6] - '0')});
  }
  return plan;
}

scenario::PlayerFn TablePlayer(const std::vector<Told>& table) {
  using namespace scenario;
  PlayerFn standard =
      StandardPlayer({.sound = false, .humanFirst = true}, PlannedSquares(HumanSquares(table)));
  // Shared, because std::function copies its target: every copy of the player must see that the
  // Enter was already spent.
  auto refused = std::make_shared<bool>(false);
  return [standard, refused](Scenario& s, Screen screen) {
    if (screen == Screen::HumanTurn && !*refused) {
      *refused = true;
      s.Type("\r");
      return;
    }
    standard(s, screen);
  };
}
