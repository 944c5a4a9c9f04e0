/*
 * Shows the title picture with its tune or a silent pause.
 */
#pragma once

void TitleScreen();
