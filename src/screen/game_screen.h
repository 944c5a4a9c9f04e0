// The whole playing screen: board, battle heading and score columns.
#pragma once

void DrawGameScreen();
