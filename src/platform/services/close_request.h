// A close request from outside (window closed, Ctrl+C, SIGTERM): it runs the
// program's own orderly end, the handler set by SetCloseHandler (services.h).
#pragma once

class Backend;

namespace services {

// Runs the orderly end once if `backend` has a close request; a request
// while that end runs is ignored.
void CheckCloseRequest(Backend& backend);
// True once the orderly end runs.
bool ClosingDown();
void ResetCloseRequest();  // no handler, none handled: a fresh run

}  // namespace services
