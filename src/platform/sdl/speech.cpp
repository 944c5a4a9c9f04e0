#include "platform/sdl/speech.h"

#include <speech-dispatcher/libspeechd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The thread's and the game's meeting point; the thread keeps it alive, so a
// thread still waiting on a daemon that hangs may outlive the Speech.
struct Speech::Queue {
  std::FILE* err;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> texts;
  bool closing = false;
  bool failed = false;  // no daemon: texts are dropped
  bool ended = false;   // the thread is done, the connection closed

  void Fail(const char* line) {
    std::fputs(line, err);
    failed = true;
    texts.clear();
  }
};

namespace {

void Talk(const std::shared_ptr<Speech::Queue>& q);

}  // namespace

Speech::Speech(std::FILE* err) : queue_(std::make_shared<Queue>()) {
  queue_->err = err;
  std::thread([q = queue_] { Talk(q); }).detach();
}

Speech::~Speech() {
  Queue& q = *queue_;
  std::unique_lock lock(q.mutex);
  q.closing = true;
  q.changed.notify_all();
  // The farewell is told just before the end: it goes out, unless the
  // daemon does not take it in time (one that hangs does not hold the
  // program's end).
  q.changed.wait_for(lock, std::chrono::milliseconds(SendOutMs), [&q] { return q.ended; });
}

void Speech::Say(std::string_view text, TextKind /*kind*/) {
  Queue& q = *queue_;
  const std::lock_guard lock(q.mutex);
  if (q.failed) return;
  q.texts.emplace_back(text);
  q.changed.notify_all();
}

namespace {

void Talk(const std::shared_ptr<Speech::Queue>& queue) {
  Speech::Queue& q = *queue;
  // A daemon at an address of the user's choice (SPEECHD_ADDRESS) is one
  // the user runs; only the default one is started when none runs.
  const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("kelmory", "game", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
  std::free(error);
  std::unique_lock lock(q.mutex);
  if (connection == nullptr) {
    q.Fail("kelmory: no speech: speech-dispatcher cannot be reached; playing on without it\n");
  }
  while (!q.failed) {
    q.changed.wait(lock, [&q] { return q.closing || !q.texts.empty(); });
    if (q.texts.empty()) break;  // closing, all sent
    const std::string text = std::move(q.texts.front());
    q.texts.pop_front();
    lock.unlock();
    // Priority "message": queued behind the texts before it and never cut
    // off by the next one; a refusal too, since cutting off what is being
    // said would lose that.
    const int sent = spd_say(connection, SPD_MESSAGE, text.c_str());
    lock.lock();
    if (sent < 0) q.Fail("kelmory: speech-dispatcher stopped taking texts; playing on without speech\n");
  }
  lock.unlock();
  if (connection != nullptr) spd_close(connection);
  lock.lock();
  q.ended = true;
  q.changed.notify_all();
}

}  // namespace
