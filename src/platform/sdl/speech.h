// The desktop's speech (--speak): each text of the text channel goes to
// speech-dispatcher through libspeechd, queued in order behind the texts
// before it. The game thread only hands a text over: connecting and sending
// happen on a thread of their own, so a slow or missing speech daemon never
// stalls the game. Without a daemon one line goes to standard error and the
// texts are dropped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/backend.h"

class Speech {
 public:
  // Starts connecting at once; `err` gets the line about a daemon that
  // cannot be reached.
  explicit Speech(std::FILE* err = stderr);
  // Lets the texts still queued go out and closes the connection, waiting
  // up to `SendOutMs` for that.
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Never waits for the daemon.
  void Say(std::string_view text, TextKind kind);

  static constexpr std::uint32_t SendOutMs = 2000;

  struct Queue;  // shared with the thread that talks to the daemon

 private:
  std::shared_ptr<Queue> queue_;
};
