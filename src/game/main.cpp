// Entry point: the program sequence on the backend this executable is built with.
#include "game/program.h"
#include "platform/entry.h"

int main(int argc, char** argv) { return PlatformMain(argc, argv, ProgramSequence); }
