// One match: battles until a side has 7 points.
#pragma once

void NewGame();
void PlayMatch();
void ComputerTurn();
void EndOfBattle();
void GameOver();
// A side has the points that win the match: from its last battle's end
// until the next match begins.
bool MatchDecided();
