// An opt-in trace for measuring the desktop program from outside: with
// KELMORY_TRACE=<file> set, every presented frame, every key press taken
// from the window, every tone change and every start of a wait for input
// appends one line to the file,
//   present <microseconds since the epoch> <background colour> <frame number>
//           <the frame's time on the program's clock, microseconds>
//   key <microseconds since the epoch>
//   tone <time stamp on the program's clock, microseconds> <Hz, 0: silence>
//   idle <microseconds since the epoch>
//   audio <microseconds since the epoch> <first sample> <samples>
// so that a script can time start-up and key-to-screen latency against its own
// clock, and check the tone stamps the program asked for. An audio line is
// written by the sound device's thread each time it renders: the samples it
// renders, counted from the device's opening (the place in SDL's disk audio
// file), so that a sound found in that file maps to the moment it was given
// to the device, and a frame's program time to the tone stamps beside it. The frame number
// changes whenever the picture does: a frame shown again (the window was
// uncovered) keeps its number, so a script can tell a new picture from a
// repeat. An idle line after the last present line says that the program
// has drawn and now waits for input: a key sent then is not one typed ahead,
// which a question would throw away. Off (one test of a flag) when the
// variable is not set.
#pragma once

#include <cstdint>

void TracePresent(std::uint8_t background, std::uint64_t frame, std::uint64_t programUs);
void TraceKey();
void TraceTone(std::uint16_t hz, std::uint64_t programUs);
void TraceWaitingForInput();
void TraceAudio(std::uint64_t firstSample, std::uint64_t samples);
