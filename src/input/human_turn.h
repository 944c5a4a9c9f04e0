// The human player's whole turn.
#pragma once

#include <cstdint>

void HumanTurn();

// Whether the human may place a piece on the square (col, row) now: the
// placement rule, and the centre refused on a battle's first move. The one
// test the turn accepts a choice by.
bool HumanMayPlace(std::int16_t col, std::int16_t row);

// Tells the platform the board as the human meets it (TellBoard): each
// square's piece or, empty, whether the human may place there now, and the
// highlight while a human turn is on. Called after every change of these.
void ReportBoard();
