// A run's journal as a file (a demo file): read whole and checked before a
// run plays it, and written as the run goes, whole after every input, so
// that a run that is killed still leaves a journal up to its last input.
// The desktop program's --record FILE and --play FILE.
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

// The match text in a file's bytes when they read as a shared match's link
// or its fragment (one word: after its '#' when it has one), else nullopt.
std::optional<std::string> MatchLinkText(const std::vector<std::uint8_t>& bytes);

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

// What the desktop program starts a run with: --record FILE or --play FILE,
// when one is the first argument (or the second, after --speak), made ready
// before anything opens.
class DemoFiles : public JournalWatcher {
 public:
  // The program's name and the game's arguments.
  std::vector<char*> argv;
  RunJournal run;
  // The run's texts are to be spoken: --speak was given, or the demo to
  // play was recorded with it.
  bool speak = false;

  // Reads the command line: the demo to play is read and checked (or the
  // shared match's link the file holds, by the program's MatchReader), the
  // file to record in is opened. On a fault (a missing file name, arguments
  // after --play's file, a file that cannot be read or written, is not a
  // journal, is of another version, is cut short or damaged, a link that
  // cannot be played) one line goes to `err`
  // and the exit code (2) is returned; nullopt when the run can start.
  // Anything else on the command line goes on to the game unchanged.
  std::optional<int> Prepare(int argc, char** argv, std::FILE* err);

  // While a demo plays, what goes otherwise or ends early is told on
  // standard error.
  void Diverged() override;
  void PlayedOut() override;

 private:
  std::string name_;
  Journal journal_;
  RunPlayback playback_;
  JournalFile file_;
};
