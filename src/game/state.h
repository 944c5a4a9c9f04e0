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

// Screen metrics, set once by StartGraphics (639, 479, 319, 239), and
// defined beside it in screen/graphics_startup.cpp.
extern std::int16_t MaxX;
extern std::int16_t MaxY;
extern std::int16_t CenterX;
extern std::int16_t CenterY;
