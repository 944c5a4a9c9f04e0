/*
 * Holds one recorder and its sink in static state: the backend feeds the recorder input facts,
 * poll ends are added to it, and saves pass its bytes to the sink.
 */
#include "platform/services/journal_recording.h"

#include <optional>
#include <utility>

#include "platform/backend.h"
#include "platform/services.h"

namespace {

struct RecordingState {
  std::optional<JournalRecorder> recorder;
  // Not owned; set together with the recorder, so checking the recorder covers both.
  JournalSink* sink = nullptr;
};

RecordingState& State() {
  static RecordingState state;
  return state;
}

}  // namespace

namespace services {

void StartRecording(Backend& backend, JournalSink& sink, JournalRecorder recorder) {
  RecordingState& state = State();
  state.recorder = std::move(recorder);
  state.sink = &sink;
  // Points at the stored recorder, so the move comes first: the parameter is gone after return.
  backend.ListenToInput(&*state.recorder);
}

void EndRecordedPoll(PollKind kind, std::uint32_t ms, std::uint64_t movedUs) {
  RecordingState& state = State();
  if (state.recorder) state.recorder->EndPoll(kind, ms, movedUs);
}

void SaveAfterInput() {
  RecordingState& state = State();
  // Without new input nothing is saved here; SaveJournal itself saves regardless.
  if (state.recorder && state.recorder->InputSinceSaved()) SaveJournal(false);
}

void SaveJournal(bool finished) {
  RecordingState& state = State();
  if (state.recorder) state.sink->Save(state.recorder->Bytes(finished), finished);
}

void ResetRecording() { State() = RecordingState{}; }

}  // namespace services
