#include "platform/services/match_playing.h"

#include <cstddef>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/close_request.h"

namespace {

// Looks for input that find none, in a row: a prompt about to take input
// first throws away keys typed ahead and waits for buttons to be let go,
// each a look or two; the third look since a timed wait or the last input
// given is the program waiting for input, its screen drawn (as a journal
// played at once tells it too).
constexpr int WaitingLooks = 3;

struct MatchPlayingState {
  const RunPlayback* playback = nullptr;
  JournalWatcher* watcher = nullptr;
  std::size_t next = 0;  // the next input to give
  int looks = 0;
};

MatchPlayingState& State() {
  static MatchPlayingState state;
  return state;
}

}  // namespace

namespace services {

void StartMatchPlaying(Backend& backend, const RunJournal& journal) {
  MatchPlayingState& m = State();
  m = MatchPlayingState{};
  m.playback = journal.playback;
  m.watcher = journal.watcher;
  backend.TakeInputFromJournal(true);
  if (m.playback->inputs.empty() && m.watcher != nullptr) m.watcher->PlayedOut();
}

bool MatchPlayedPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  MatchPlayingState& m = State();
  if (m.playback == nullptr) return false;
  // Every input given: the program waits on as it would for its player,
  // who is not listened to.
  // The program's orderly end after Esc or a close is not played either.
  if (m.next >= m.playback->inputs.size() || ClosingDown()) return false;
  HandOverFrame();
  switch (kind) {
    case PollKind::Pump: backend.Pump(); return true;
    case PollKind::Wait:
      m.looks = 0;
      backend.Wait(ms);
      return true;
    case PollKind::Idle: break;
  }
  // Not the backend's Idle: a desktop's sleeps until input comes, and none
  // that it would take comes.
  if (++m.looks < WaitingLooks) {
    backend.Pump();
    return true;
  }
  const PlaybackInput& input = m.playback->inputs[m.next];
  // Esc or a close during this wait ends the program after the poll.
  backend.Wait(input.afterMs);
  InputFact fact;
  fact.kind = InputFact::Kind::KeyCodes;
  fact.codes = input.codes;
  backend.ApplyJournalFact(fact);
  m.looks = 0;
  if (++m.next == m.playback->inputs.size() && m.watcher != nullptr) m.watcher->PlayedOut();
  return true;
}

void ResetMatchPlaying() { State() = MatchPlayingState{}; }

}  // namespace services
