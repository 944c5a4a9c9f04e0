// Entry point: the program sequence on the desktop backend.
#include "game/program.h"
#include "platform/desktop.h"

int main(int argc, char** argv) { return RunDesktop(argc, argv, ProgramSequence); }
