// Tunes and beeps on the speaker, played only while sound is on.
#pragma once

#include <cstdint>
#include <span>

struct Note {
  std::uint16_t Hz;
  std::uint16_t Ms;
  std::uint16_t PauseMs;  // 0: the next note follows without a gap
};

// Nothing, delays included, without sound. The speaker is off at the end.
void PlayNotes(std::span<const Note> notes);
void Beep(std::uint16_t hz, std::uint16_t ms);
