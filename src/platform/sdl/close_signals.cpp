/*
 * Turns SIGINT and SIGTERM into bytes in a pipe that ordinary code can wait on and read.
 * InstallCloseSignals creates the pipe before it sets any handler, so the handler has a descriptor
 * to write to; TakeCloseSignal empties it.
 */
#include "platform/sdl/close_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

struct Saved {
  int signal;
  struct sigaction action;
  bool replaced;
};
Saved saved[] = {{SIGINT, {}, false}, {SIGTERM, {}, false}};

extern "C" void NoteCloseSignal(int) {
  // The handler can interrupt code between a failed call and its look at errno, so write must not
  // leave its own value there.
  const int error = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
  errno = error;
}

}  // namespace

void InstallCloseSignals() {
  // The pipe lives as long as the process: a late signal still finds it.
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = &NoteCloseSignal;
  sigemptyset(&action.sa_mask);
  for (Saved& s : saved) {
    if (s.replaced) continue;
    struct sigaction current {};
    s.replaced = sigaction(s.signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
                 sigaction(s.signal, &action, &s.action) == 0;
  }
}

void RemoveCloseSignals() {
  for (Saved& s : saved) {
    if (s.replaced) sigaction(s.signal, &s.action, nullptr);
    s.replaced = false;
  }
}

int CloseSignalFd() { return signalPipe[0]; }

bool TakeCloseSignal() {
  if (signalPipe[0] < 0) return false;
  char bytes[16];
  // Reading until the pipe is empty makes several signals count as one request; the non-blocking
  // read end stops the loop.
  bool any = false;
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}
