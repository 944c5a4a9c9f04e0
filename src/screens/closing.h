/*
 * Ends graphics mode and writes the farewell page to the console.
 */
#pragma once

void ClosingScreen();
