// The demo-file decoder alone under libFuzzer, at the speed of the reader:
// bytes read as a journal (ReadJournal) and every poll it says it has read
// by a player, nothing played (journal_fuzz.cpp plays what reads, some
// thousand times slower an input). The first byte steers as there: bit 0
// writes this build's id into the header, bit 1 the trailer's check.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_journal_fixup.h"
#include "platform/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t steer = data[0];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((steer & 1) != 0) fuzz_journal::WriteBuildId(bytes);
  if ((steer & 2) != 0) fuzz_journal::WriteTrailerCheck(bytes);
  Journal journal;
  if (ReadJournal(bytes, journal) != JournalError::None) return 0;
  JournalPlayer player(journal);
  for (std::uint32_t i = 0; i < 4096 && player.Next(PollKind::Pump, 0); ++i) {
  }
  return 0;
}
