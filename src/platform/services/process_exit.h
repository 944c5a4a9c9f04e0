// The process service (ExitHook, ExitProgram in services.h): a run of the
// program ends by unwinding back to whoever ran it, so that a run in a test
// or a tool ends cleanly and the next one can start in the same process.
#pragma once

namespace services {

// Runs `program` until it returns (exit code 0) or calls ExitProgram; the
// code it ended with. Runs may nest.
int RunToEnd(void (*program)());
void ResetExitRoutines();  // no exit routine registered: a fresh run

}  // namespace services
