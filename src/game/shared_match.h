// The match in play, noted as it goes so that the backend can offer it as a
// link when it has ended (game/match_link.h); and the program's reader of
// such a link, which plays it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services.h"

// Once the first-move question is answered: a new match is noted, and the
// last one is no longer offered.
void NoteMatchStart();
// The human placed a piece there.
void NoteHumanSquare(std::int16_t col, std::int16_t row);
// The match has ended: offered for sharing.
void OfferEndedMatch();

// The MatchReader (services.h) of this program.
std::string ReadSharedMatch(std::string_view text, bool endRun, RunPlayback& playback);
