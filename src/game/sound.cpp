/*
 * Plays notes by switching the speaker around blocking waits, so the caller goes on only when the
 * tune has ended.
 */
#include "game/sound.h"

#include "game/state.h"
#include "platform/services.h"

void PlayNotes(std::span<const Note> notes) {
  if (!SoundOn) return;
  bool sounding = false;
  for (const Note& note : notes) {
    ToneOn(note.Hz);
    WaitMs(note.Ms);
    sounding = true;
    if (note.PauseMs != 0) {
      ToneOff();
      WaitMs(note.PauseMs);
      sounding = false;
    }
  }
  // A last note without a pause would otherwise go on sounding.
  if (sounding) ToneOff();
}

void Beep(std::uint16_t hz, std::uint16_t ms) {
  const Note note{hz, ms, 0};
  PlayNotes({&note, 1});
}
