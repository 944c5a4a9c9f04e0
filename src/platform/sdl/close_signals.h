// SIGINT and SIGTERM as close requests that wake a sleeping program at once:
// the handler only writes a byte to a pipe, which idle waits watch beside the
// display connection, whichever thread the signal lands on. (SDL's own
// handler leaves a quit event that only a later pump would find.)
#pragma once

// Installs the handlers where the signals still have their default action (a
// handler the program's caller set up stays); RemoveCloseSignals puts back
// what was there. Not nested: one desktop backend at a time.
void InstallCloseSignals();
void RemoveCloseSignals();
// The pipe end to wait on (readable after a signal), or -1.
int CloseSignalFd();
// True when a signal came since the last call.
bool TakeCloseSignal();
