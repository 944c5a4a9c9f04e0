// The shared match services (services.h): the match offered to the player,
// and the program's reader of a match's text.
#include "platform/backend.h"
#include "platform/services.h"

namespace {
MatchReader& Reader() {
  static MatchReader reader = nullptr;
  return reader;
}
}  // namespace

void OfferMatch(std::string_view text) { CurrentBackend().OfferMatch(text); }

void SetMatchReader(MatchReader reader) { Reader() = reader; }
MatchReader CurrentMatchReader() { return Reader(); }
