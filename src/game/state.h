// Game state shared by the modules, module-level for the whole run.
#pragma once

#include <cstdint>

#include "game/board.h"     // GameBoard, FirstMove
#include "game/opponent.h"  // weights, EasyLevel, TieBreak

extern std::int16_t CursorCol;  // the highlighted square; 0, 0: none
extern std::int16_t CursorRow;
extern std::uint16_t HumanScore;
extern std::uint16_t ComputerScore;
extern std::int16_t BattleNumber;
extern bool HumanFirst;
extern bool HumanCanMove;
extern bool FlashMove;
extern bool QuitRequested;
extern bool SoundOn;
extern bool MousePresent;
