// The text channel (SayText, SayRefusal in services.h): the rules every
// backend shares, kept here once; a backend only speaks or announces.
#include <string_view>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/journal_playing.h"

namespace {

constexpr std::string_view Blanks = " \t\r\n";

void Say(std::string_view text, TextKind kind) {
  // A run played at once is not seen or heard, so not told either.
  if (services::PlayingAtOnce()) return;
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return;
  const std::size_t last = text.find_last_not_of(Blanks);
  CurrentBackend().Say(text.substr(first, last - first + 1), kind);
}

}  // namespace

void SayText(std::string_view text) { Say(text, TextKind::Polite); }

void SayRefusal(std::string_view text) { Say(text, TextKind::Refusal); }
