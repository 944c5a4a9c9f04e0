// The human player's whole turn.
#pragma once

void HumanTurn();
