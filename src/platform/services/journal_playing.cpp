#include "platform/services/journal_playing.h"

#include <algorithm>
#include <optional>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/journal_recording.h"
#include "platform/services/looks_for_input.h"

namespace {

struct PlayingState {
  RunJournal setup;
  std::optional<JournalPlayer> player;
  std::uint16_t silentHz = 0;  // the tone the program set while played at once
  // Played out, the run goes on at once to where the run recorded had got.
  bool catchingUp = false;
  services::LooksForInput looks;  // while catching up
  bool diverged = false;
};

PlayingState& State() {
  static PlayingState state;
  return state;
}

// The run played does not go as recorded.
void Diverged() {
  PlayingState& j = State();
  j.diverged = true;
  if (j.setup.watcher != nullptr) j.setup.watcher->Diverged();
  if (j.setup.pace == JournalPace::AtOnce) {
    j.player.reset();
    services::ResetRecording();
    ExitProgram(JournalDivergedExit);
  }
}

// Played at once, the run goes on live from here: with the backend's input,
// in real time, sounding the tone the program had left on.
void GoLive(Backend& backend) {
  PlayingState& j = State();
  j.catchingUp = false;
  if (j.setup.watcher != nullptr && !j.setup.play->finished) j.setup.watcher->PlayedOut();
  backend.TakeInputFromJournal(false);
  backend.SetProgramTime(backend.NowUs());  // real time keeps pace from here
  if (j.silentHz != 0) {
    HandOverFrame();
    backend.SetTone(j.silentHz, backend.NowUs());
  }
}

// The journal is played out: the run goes on by itself.
void EndPlaying(Backend& backend) {
  PlayingState& j = State();
  const bool asRecorded = j.player->Done() && j.player->WentAsRecorded();
  j.player.reset();
  if (!asRecorded) Diverged();
  if (j.setup.pace != JournalPace::AtOnce) {
    // A journal of a run that ended ends with it; another one stops short.
    if (j.setup.watcher != nullptr && !j.setup.play->finished) j.setup.watcher->PlayedOut();
    return;
  }
  // What follows is kept, also what is made at once up to where the run
  // recorded had got: the journal kept then plays the same polls again.
  if (j.setup.record != nullptr)
    services::StartRecording(backend, *j.setup.record, JournalRecorder(*j.setup.play));
  if (backend.NowUs() < j.setup.playToUs) {
    j.catchingUp = true;
    return;
  }
  GoLive(backend);
}

// Past the journal's end, on the way to where the run recorded had got: a
// poll without input, made at once, as the program makes it live when
// nothing comes (a wait moves program time by its length, the others,
// yields too, not at all). False once the run is there, or waits for input
// (the poll is then the backend's own): the run recorded may have had input
// from there on that its journal does not hold.
bool CatchUpPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  PlayingState& j = State();
  const std::uint64_t now = backend.NowUs();
  const std::uint64_t ownUs = kind == PollKind::Wait ? std::uint64_t{ms} * 1000 : 0;
  // Live at a wait for input; a wait that would end past that point is
  // waited live, in full: the run is never ahead of where the run recorded
  // had got.
  if (j.looks.Waiting(kind) || now >= j.setup.playToUs || j.setup.playToUs - now < ownUs) {
    GoLive(backend);
    return false;
  }
  if (ownUs != 0) backend.SetProgramTime(now + ownUs);
  services::EndRecordedPoll(kind, ms, ownUs);
  return true;
}

// The next poll as the journal has it; false when it is played out (the
// poll is then the backend's own).
bool PlayPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  PlayingState& j = State();
  std::optional<JournalPoll> poll = j.player->Next(kind, ms);
  if (!poll) {
    EndPlaying(backend);
    return false;
  }
  const std::uint64_t before = backend.NowUs();
  const std::int64_t ownUs = kind == PollKind::Wait ? std::int64_t{ms} * 1000 : 0;
  // Program time never goes back, whatever a journal says.
  const std::uint64_t target =
      before + static_cast<std::uint64_t>(std::max<std::int64_t>(0, ownUs + poll->extraUs));
  if (j.setup.pace == JournalPace::RealTime) {
    // The backend shows and sounds what the program did, for as long as the
    // poll took when recorded.
    const auto moveMs = static_cast<std::uint32_t>((target - before) / 1000);
    HandOverFrame();
    if (kind == PollKind::Pump && moveMs == 0) {
      backend.Pump();
    } else {
      backend.Wait(moveMs);
    }
  }
  for (const InputFact& fact : poll->facts) backend.ApplyJournalFact(fact);
  if (backend.NowUs() != target) backend.SetProgramTime(target);
  if (j.player->Done()) EndPlaying(backend);
  return true;
}

}  // namespace

namespace services {

void StartPlaying(Backend& backend, const RunJournal& journal) {
  PlayingState& j = State();
  j.setup = journal;
  const JournalStart& start = journal.play->start;
  backend.SetMouseAvailable(start.mouse);
  backend.TakeInputFromJournal(true);
  backend.SetProgramTime(start.startUs);
  j.player.emplace(*journal.play);
  if (j.player->Done()) EndPlaying(backend);  // nothing to play
}

bool PlayedPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  PlayingState& j = State();
  if (j.player && PlayPoll(backend, kind, ms)) return true;
  return j.catchingUp && CatchUpPoll(backend, kind, ms);
}

bool PlayingAtOnce() {
  const PlayingState& j = State();
  if (j.setup.pace != JournalPace::AtOnce || j.setup.play == nullptr) return false;
  // The end of a run whose journal ended with it (its farewell) is still
  // the run played.
  return j.player || j.catchingUp || j.setup.play->finished;
}

bool KeepToneWhilePlayedAtOnce(std::uint16_t hz) {
  PlayingState& j = State();
  if (!((j.player || j.catchingUp) && j.setup.pace == JournalPace::AtOnce)) return false;
  j.silentHz = hz;
  return true;
}

void KeyTaken() { State().looks.InputTaken(); }

bool PlayedRunDiverged() {
  PlayingState& j = State();
  if (j.setup.pace != JournalPace::AtOnce) return false;
  if (j.diverged) return true;
  // Played at once, the program may not end before its journal does.
  if (!j.player) return false;
  j.diverged = true;
  if (j.setup.watcher != nullptr) j.setup.watcher->Diverged();
  return true;
}

void ResetPlaying() { State() = PlayingState{}; }

}  // namespace services
