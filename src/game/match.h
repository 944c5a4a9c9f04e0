// One match: battles until a side has 7 points.
#pragma once

void NewGame();
void PlayMatch();
void ComputerTurn();
void EndOfBattle();
void GameOver();
