// The platform's own mouse driver, reached through CallInterrupt(0x33, ...):
// functions 0 (reset), 1 (show), 2 (hide), 3 (status) and 4 (place).
#pragma once

#include <cstdint>
#include <vector>

struct RegisterBlock;

void MouseDriverInterrupt(RegisterBlock& regs);

// Every function number the driver was called with, in order, since the
// program run started, while the log is kept: lets tests see exactly which
// requests reached it.
const std::vector<std::uint16_t>& MouseDriverCallLog();
// Off unless a test turns it on: a program polls the mouse status many
// times a second for as long as it runs, and the log would grow all the
// while.
void KeepMouseDriverCallLog(bool keep);
void ResetMouseDriver();  // a fresh driver for a new program run
