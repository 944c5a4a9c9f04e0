// The real program on a desktop: an SDL2 window, keyboard, mouse and audio.
#pragma once

// Runs `program` on the desktop backend and returns its exit code.
int RunDesktop(int argc, char** argv, void (*program)());
