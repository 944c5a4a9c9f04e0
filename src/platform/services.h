// Keyboard, timer, speaker, text console, random numbers, command line,
// process exit and the software-interrupt call: plain synchronous services on
// top of the current backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Backend;

// --- keyboard ---------------------------------------------------------------
bool KeyWaiting();             // never blocks
std::uint8_t ReadKeyCode();    // extended keys: 0, then the scan code

// --- display --------------------------------------------------------------------
// Hands the backend the frame when it changed since it was last handed over,
// with the part that changed. The services that give the backend control do
// this themselves first.
void HandOverFrame();

// --- timer and speaker --------------------------------------------------------
void WaitMs(std::uint16_t ms);
void ToneOn(std::uint16_t hz);
void ToneOff();

// --- text console -------------------------------------------------------------
void ConsoleClear();
void ConsoleColour(std::uint8_t colour);
void ConsoleBackground(std::uint8_t colour);
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(std::uint8_t ch);  // 7 sounds the bell
void ConsoleEndLine();

// --- random numbers -------------------------------------------------------------
void SeedRandom();                          // from the clock
std::uint16_t RandomBelow(std::uint16_t n);  // n >= 1 -> 0..n-1, uniform

// --- command line ---------------------------------------------------------------
int ArgumentCount();
std::string ArgumentText(int i);  // i >= 1; at most 255 characters
std::uint8_t UpperCaseChar(std::uint8_t ch);

// --- process --------------------------------------------------------------------
using ExitRoutine = void (*)();
// The slot holding the most recently registered exit routine (or nullptr).
extern ExitRoutine ExitHook;
// Runs the exit routines, then ends the program with `code`. Never returns.
[[noreturn]] void ExitProgram(int code);

// --- software interrupt -----------------------------------------------------------
struct RegisterBlock {
  std::uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};
// Interrupt 0x33 reaches the mouse driver of the platform; other numbers
// return the registers unchanged.
void CallInterrupt(std::uint8_t n, RegisterBlock& regs);

// --- running a program on the platform ---------------------------------------------
// What to do when the user ends the program from outside (window closed,
// Ctrl+C, SIGTERM): the program's own orderly end, which should finish with
// ExitProgram(0). Called at most once, from inside a polling or waiting service.
void SetCloseHandler(void (*handler)());

// Runs `program` on `backend` with the given arguments (argv[0] excluded) and
// returns the exit code it ended with through ExitProgram (0 if it returned).
// Resets all platform state first, so several runs can share one process.
int RunProgram(Backend& backend, int argc, const char* const* argv,
               void (*program)());
