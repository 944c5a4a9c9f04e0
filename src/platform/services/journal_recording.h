// Keeping the run's journal (RunJournal::record, services.h): the recorder
// the backend tells its facts to, and the sink it is saved in after every
// poll that took input.
#pragma once

#include <cstdint>

#include "platform/journal.h"

class Backend;
class JournalSink;

namespace services {

// Keeps the journal from now on, starting as `recorder` has it, in `sink`
// (not owned); `backend` tells the recorder its facts.
void StartRecording(Backend& backend, JournalSink& sink, JournalRecorder recorder);
// A poll has returned (see JournalRecorder::EndPoll); nothing when no
// journal is kept.
void EndRecordedPoll(PollKind kind, std::uint32_t ms, std::uint64_t movedUs);
// Saves the journal when input was taken since it was last saved.
void SaveAfterInput();
// Saves the journal as it stands (`finished`: the run has ended).
void SaveJournal(bool finished);
// Keeps no journal from here (the backend must no longer tell this one its
// facts).
void ResetRecording();

}  // namespace services
