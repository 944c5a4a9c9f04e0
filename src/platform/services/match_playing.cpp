#include "platform/services/match_playing.h"

#include <cstddef>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/close_request.h"
#include "platform/services/looks_for_input.h"

namespace {

struct MatchPlayingState {
  const RunPlayback* playback = nullptr;
  JournalWatcher* watcher = nullptr;
  std::size_t next = 0;  // the next input to give
  services::LooksForInput looks;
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
  const bool waiting = m.looks.Waiting(kind);
  switch (kind) {
    case PollKind::Pump: backend.Pump(); return true;
    case PollKind::Wait: backend.Wait(ms); return true;
    case PollKind::Idle: break;
  }
  // Not the backend's Idle: a desktop's sleeps until input comes, and none
  // that it would take comes.
  if (!waiting) {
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
  m.looks.InputTaken();
  if (++m.next == m.playback->inputs.size() && m.watcher != nullptr) m.watcher->PlayedOut();
  return true;
}

void ResetMatchPlaying() { State() = MatchPlayingState{}; }

}  // namespace services
