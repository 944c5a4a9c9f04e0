#include "platform/services/poll.h"

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/close_request.h"
#include "platform/services/journal_playing.h"
#include "platform/services/journal_recording.h"
#include "platform/services/match_playing.h"

namespace {

void (*pollWatcher)() = nullptr;

}  // namespace

void WatchPolls(void (*watcher)()) { pollWatcher = watcher; }

namespace services {

// The backend is handed the frame first, unless the journal is played at
// once (what changed meanwhile is handed over with the first frame after).
void Poll(Backend& backend, PollKind kind, std::uint32_t ms) {
  if (pollWatcher != nullptr) pollWatcher();
  if (!PlayedPoll(backend, kind, ms) && !MatchPlayedPoll(backend, kind, ms)) {
    HandOverFrame();
    const std::uint64_t before = backend.NowUs();
    switch (kind) {
      case PollKind::Pump: backend.Pump(); break;
      case PollKind::Idle: backend.Idle(); break;
      case PollKind::Wait: backend.Wait(ms); break;
    }
    EndRecordedPoll(kind, ms, backend.NowUs() - before);
    SaveAfterInput();
  }
  // Played or live, at the same program time: the same repeats.
  backend.TickPads(backend.NowUs());
  CheckCloseRequest(backend);
}

}  // namespace services
