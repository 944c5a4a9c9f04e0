// An opt-in trace for measuring the desktop program from outside: with
// KELMORY_TRACE=<file> set, every presented frame and every key press taken
// from the window appends one line to the file,
//   present <microseconds since the epoch> <background colour of the frame>
//   key <microseconds since the epoch>
// so that a script can time start-up and key-to-screen latency against its own
// clock. Off (one test of a flag) when the variable is not set.
#pragma once

#include <cstdint>

void TracePresent(std::uint8_t background);
void TraceKey();
