// Playing a run's journal (RunJournal::play, services.h): at once or in real
// time; played at once, on past its end to where the run recorded had got,
// then live with the backend's input.
#pragma once

#include <cstdint>

#include "platform/journal.h"

class Backend;
struct RunJournal;

namespace services {

// Plays `journal.play` from the run's start: the backend takes its input
// from it, from the program time and with the mouse it was recorded with.
void StartPlaying(Backend& backend, const RunJournal& journal);
// Makes the poll as the journal has it, or (past its end) at once on the
// way to where the run recorded had got; false when the poll is the
// backend's own.
bool PlayedPoll(Backend& backend, PollKind kind, std::uint32_t ms);
// Played at once, the program's tone is kept, not sounded (it sounds when
// the run goes live): true then.
bool KeepToneWhilePlayedAtOnce(std::uint16_t hz);
// True while a journal is played at once (also on past its end, up to
// where the run recorded had got, and to the end of a run that ended with
// its journal): nothing is told.
bool PlayingAtOnce();
// The program read a key: keys typed ahead are input being taken, not
// waited for.
void KeyTaken();
// Once the program has ended: true when a journal played at once was not
// followed to its end (the run then ends with JournalDivergedExit).
bool PlayedRunDiverged();
void ResetPlaying();  // nothing played: a fresh run

}  // namespace services
