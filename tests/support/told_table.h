// The table of the texts a whole easy match tells on the text channel
// (tests/data/easy_match_texts.txt, which the browser's test reads too), and
// the player that plays that match.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "game/opponent.h"
#include "support/scenario.h"

struct Told {
  std::string text;
  bool refusal = false;
  bool operator==(const Told&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Told& t);

std::string EasyMatchTablePath();
// The table: "polite: TEXT" or "refusal: TEXT" a line, "\n" in TEXT for a
// line break, "#" lines and empty lines left out.
std::vector<Told> ReadTable(const std::string& path);
// The human's squares of each battle, as the table's moves give them.
std::vector<std::vector<Square>> HumanSquares(const std::vector<Told>& table);
// The match of the table: easy, without sound, the human first; Enter on
// the centre at the very first turn (refused: the first move may not take
// it), then the table's squares by keys; no second match.
scenario::PlayerFn TablePlayer(const std::vector<Told>& table);
