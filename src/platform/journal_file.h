// A run's journal as a file (a demo file): read whole and checked before a
// run plays it, and written as the run goes, whole after every input, so
// that a run that is killed still leaves a journal up to its last input.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/journal.h"
#include "platform/services.h"

// Reads the journal in `path`; nullopt when it is a whole journal of this
// build, else what is wrong with it in a few words.
std::optional<std::string> LoadJournalFile(const std::string& path, Journal& journal);

class JournalFile : public JournalSink {
 public:
  JournalFile() = default;
  ~JournalFile() override;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Creates `path`, or empties it; nullopt on success, else why it cannot be
  // written.
  std::optional<std::string> Open(const std::string& path);
  // Writes what changed since the last save. A failure is told once on
  // standard error; the run goes on.
  void Save(const std::vector<std::uint8_t>& bytes, bool finished) override;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::size_t kept_ = 0;  // bytes at the start that later saves leave as they are
  bool failed_ = false;
};
