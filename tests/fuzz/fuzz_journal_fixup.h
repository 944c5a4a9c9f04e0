// Puts right what a journal's reader checks before it decodes anything: the
// build id in its header and the trailer's mark and CRC-32. The fuzz harness
// applies it to some of its inputs, the seed maker to the demos it records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/journal.h"
#include "platform/journal_format.h"

namespace fuzz_journal {

inline void WriteBuildId(std::vector<std::uint8_t>& bytes) {
  using namespace journal_format;
  if (bytes.size() < FixedHeader) return;
  const std::uint64_t id = JournalBuildId();
  for (int i = 0; i < 8; ++i)
    bytes[sizeof Magic + 1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id >> (8 * i));
}

inline void WriteTrailerCheck(std::vector<std::uint8_t>& bytes) {
  using namespace journal_format;
  if (bytes.size() < TrailerSize) return;
  const std::size_t trailer = bytes.size() - TrailerSize;
  for (std::size_t i = 0; i < sizeof TrailerMagic; ++i)
    bytes[trailer + i] = static_cast<std::uint8_t>(TrailerMagic[i]);
  const std::uint32_t crc = Crc32(std::span<const std::uint8_t>(bytes).first(bytes.size() - 4));
  for (std::size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// The harness's input: its first byte steers (bit 0 writes this build's id,
// bit 1 the trailer's check), the rest is the file. True when it reads as a
// journal, and then every poll the journal says it has has been read by a
// player, as the program's player would.
inline bool ReadSteered(const std::uint8_t* data, std::size_t size, Journal& journal) {
  if (size == 0) return false;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) != 0) WriteBuildId(bytes);
  if ((data[0] & 2) != 0) WriteTrailerCheck(bytes);
  if (ReadJournal(bytes, journal) != JournalError::None) return false;
  JournalPlayer player(journal);
  for (std::uint32_t i = 0; i < 4096 && player.Next(PollKind::Pump, 0); ++i) {
  }
  return true;
}

}  // namespace fuzz_journal
