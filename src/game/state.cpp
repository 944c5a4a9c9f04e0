/*
 * Gives the shared game state its values from program start until the game first changes them.
 */
#include "game/state.h"

std::int16_t CursorCol = 0;
std::int16_t CursorRow = 0;
std::uint16_t HumanScore = 0;
std::uint16_t ComputerScore = 0;
std::int16_t BattleNumber = 1;
bool HumanFirst = false;
bool HumanCanMove = true;
bool FlashMove = false;
bool QuitRequested = false;
bool SoundOn = false;
bool MousePresent = false;
