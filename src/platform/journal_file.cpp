#include "platform/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::optional<std::string> LoadJournalFile(const std::string& path, Journal& journal) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::string("cannot read: ") + std::strerror(errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return std::string("cannot read: ") + std::strerror(error);
  const JournalError result = ReadJournal(bytes, journal);
  if (result != JournalError::None) return std::string(JournalErrorText(result));
  return std::nullopt;
}

JournalFile::~JournalFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> JournalFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return std::string("cannot write: ") + std::strerror(errno);
  path_ = path;
  return std::nullopt;
}

void JournalFile::Save(const std::vector<std::uint8_t>& bytes, bool) {
  if (file_ == nullptr || failed_) return;
  // A journal only grows before its trailer: what was written before the
  // last trailer stays.
  const std::size_t from = std::min(kept_, bytes.size());
  const bool ok = std::fseek(file_, static_cast<long>(from), SEEK_SET) == 0 &&
                  std::fwrite(bytes.data() + from, 1, bytes.size() - from, file_) == bytes.size() - from &&
                  std::fflush(file_) == 0;
  if (!ok) {
    failed_ = true;
    std::fprintf(stderr, "kelmory: %s: cannot write: %s\n", path_.c_str(), std::strerror(errno));
    return;
  }
  // The trailer ends every journal saved; the next save writes over it.
  kept_ = bytes.size() >= JournalTrailerSize ? bytes.size() - JournalTrailerSize : 0;
}
