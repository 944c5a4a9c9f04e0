// Playing a shared match again (RunJournal::playback, services.h): its
// inputs given one by one, each once the program has waited for input for
// its time, in program time; the backend's own input ignored.
#pragma once

#include <cstdint>

#include "platform/journal.h"

class Backend;
struct RunJournal;

namespace services {

void StartMatchPlaying(Backend& backend, const RunJournal& journal);
// Makes the poll while a match is played (false: no match is played, the
// poll is the backend's own).
bool MatchPlayedPoll(Backend& backend, PollKind kind, std::uint32_t ms);
void ResetMatchPlaying();

}  // namespace services
