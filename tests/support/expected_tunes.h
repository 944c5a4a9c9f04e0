// The program's tunes and sounds as a listener would write them down: pitch
// in Hz, length and the pause after it in ms (0: the next note follows at
// once). Tests compare the recorded tones with these.
#pragma once

#include <cstdint>
#include <vector>

namespace expected {

struct Note {
  std::uint16_t hz, ms, pause;
};

inline const std::vector<Note> TitleTune = {
    {330, 525, 75}, {330, 525, 75}, {370, 525, 75}, {312, 787, 75},   {330, 262, 37}, {370, 525, 75},
    {416, 525, 75}, {416, 525, 75}, {440, 525, 75}, {416, 787, 75},   {370, 262, 37}, {330, 525, 75},
    {370, 525, 75}, {330, 525, 75}, {312, 525, 75}, {330, 1575, 150},
};
inline const std::vector<Note> GameOverTune = {
    {416, 525, 75}, {440, 262, 37}, {416, 262, 37},   {370, 262, 37}, {330, 262, 37},
    {416, 787, 75}, {440, 262, 37}, {494, 525, 75},   {556, 262, 37}, {440, 262, 37},
    {416, 525, 75}, {370, 525, 75}, {330, 1575, 150},
};
inline const std::vector<Note> BattleArpeggio = {{87, 75, 0}, {175, 75, 0}, {262, 75, 0}, {350, 75, 0}};
inline const std::vector<Note> MoveBeep = {{350, 10, 0}};
inline const std::vector<Note> Click = {{524, 7, 0}};

}  // namespace expected
