// The program from graphics start-up to its exit code.
#pragma once

void SetOptions();
// The whole program sequence; ends through ExitProgram.
void ProgramSequence();
