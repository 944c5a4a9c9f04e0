// The demo-file decoder alone under libFuzzer, at the speed of the reader:
// bytes read as a journal (ReadJournal) and every poll it says it has read
// by a player, nothing played (journal_fuzz.cpp plays what reads, some
// thousand times slower an input). The first byte steers as there: bit 0
// writes this build's id into the header, bit 1 the trailer's check.
#include <cstddef>
#include <cstdint>

#include "fuzz_journal_fixup.h"
#include "platform/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Journal journal;
  fuzz_journal::ReadSteered(data, size, journal);
  return 0;
}
