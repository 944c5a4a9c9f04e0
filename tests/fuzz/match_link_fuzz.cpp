// The match-link decoder under libFuzzer: text as a page's address fragment
// or a --play file holds it, from someone else. A text that reads is a whole
// match by the rules; it is written again to the same match, and played back
// with the game's own screens on the headless backend, as --play plays it.
//
// The input's first byte steers: bit 0 puts the checksum right (the last
// four characters made from the CRC of those before them), so that the
// fuzzer gets past it to the reader's rules; bit 1 plays a match that reads.
// The rest is the text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/match_link.h"
#include "game/program.h"
#include "game/shared_match.h"
#include "platform/crc32.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t ChecksumChars = 4;

void WriteChecksum(std::string& text) {
  if (text.size() <= ChecksumChars) return;
  const std::size_t body = text.size() - ChecksumChars;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint32_t crc = Crc32(std::span<const std::uint8_t>(bytes, body)) & 0xFFFFFFu;
  for (std::size_t i = 0; i < ChecksumChars; ++i)
    text[body + i] = Alphabet[(crc >> (6 * (ChecksumChars - 1 - i))) & 63u];
}

void PlayBack(const std::string& text) {
  RunPlayback playback;
  if (!ReadSharedMatch(text, true, playback).empty()) __builtin_trap();  // it read a moment ago
  HeadlessBackend io;
  // The run ends by itself, as a finished demo does; a bound in case it does not.
  int idles = 0;
  io.OnIdle = [&idles](HeadlessBackend& backend) {
    if (++idles > 200000) backend.Close();
  };
  RunJournal run;
  run.playback = &playback;
  run.pace = JournalPace::RealTime;
  try {
    RunProgram(io, 0, nullptr, ProgramSequence, run);
  } catch (const HeadlessBackend::ScriptExhausted&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t steer = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((steer & 1) != 0) WriteChecksum(text);
  SharedMatch match;
  if (DecodeMatch(text, match) != MatchLinkError::None) return 0;
  // Written again, it is the same match.
  SharedMatch again;
  if (DecodeMatch(EncodeMatch(match), again) != MatchLinkError::None || !(again == match)) __builtin_trap();
  if ((steer & 2) != 0) PlayBack(text);
  return 0;
}
