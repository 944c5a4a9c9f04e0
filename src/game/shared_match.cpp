/*
 * Keeps one record of the match in play, filled from its start and encoded as a link at its end.
 * NoteMatchStart must run before any square is noted, since it replaces the whole record.
 */
#include "game/shared_match.h"

#include "game/match_link.h"
#include "game/solver.h"
#include "game/state.h"

namespace {
SharedMatch Noted;
}  // namespace

void NoteMatchStart() {
  Noted = SharedMatch{};
  Noted.easy = EasyLevel;
  Noted.sound = SoundOn;
  Noted.humanFirst = HumanFirst;
  Noted.seed = RandomSeed();
  Noted.drawn = RandomDrawn();
  OfferMatch("");
}

void NoteHumanSquare(std::int16_t col, std::int16_t row) {
  Noted.squares.push_back(static_cast<std::uint8_t>(SquareOf(col, row)));
}

void OfferEndedMatch() { OfferMatch(EncodeMatch(Noted)); }

std::string ReadSharedMatch(std::string_view text, bool endRun, RunPlayback& playback) {
  SharedMatch match;
  const MatchLinkError error = DecodeMatch(text, match);
  // A bad link returns its error text with playback untouched; an empty string means success.
  if (error != MatchLinkError::None) return MatchLinkErrorText(error);
  playback.arguments.clear();
  if (match.easy) playback.arguments.push_back("EASY");
  playback.seed = match.seed;
  playback.skip = match.drawn;
  playback.inputs = PlaybackInputs(match, endRun);
  return {};
}
