/*
 * Moves journals between disk and memory and turns the command line into a run that is ready to
 * start. Prepare takes a leading record or play option out of the arguments, opens or reads the
 * named file, and fills `run` with pointers to its own members, so the DemoFiles object must stay
 * alive and in place while the run uses them. During a recording, Save receives the whole journal
 * each time but rewrites the file from the previous trailer on. Faults found before the start
 * become one line of text and exit code 2, while a failed save leaves the run going.
 */
#include "platform/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/speech_option.h"

namespace {
// fread returns 0 both at the end of the file and on an error, so ferror decides which it was
// after the loop. An empty file is no failure here: it gives an empty vector, which is left to the
// caller to judge.
std::optional<std::string> ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::string("cannot read: ") + std::strerror(errno);
  bytes.clear();
  std::uint8_t buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool failed = std::ferror(file) != 0;
  // Taken before fclose, which may set errno itself and hide the reason for the failed read.
  const int error = errno;
  std::fclose(file);
  if (failed) return std::string("cannot read: ") + std::strerror(error);
  return std::nullopt;
}
}  // namespace

std::optional<std::string> LoadJournalFile(const std::string& path, Journal& journal) {
  std::vector<std::uint8_t> bytes;
  if (const auto why = ReadWhole(path, bytes)) return why;
  const JournalError result = ReadJournal(bytes, journal);
  if (result != JournalError::None) return std::string(JournalErrorText(result));
  return std::nullopt;
}

JournalFile::~JournalFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> JournalFile::Open(const std::string& path) {
  // Mode "wb" empties an existing file at once, before the first save has anything to put there.
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return std::string("cannot write: ") + std::strerror(errno);
  path_ = path;
  return std::nullopt;
}

// The flag goes unused because the trailer inside `bytes` already carries it. Example with a
// 17-byte trailer: a first save of 100 bytes writes them all and sets kept_ to 83; a next one of
// 120 bytes seeks to 83, writes 37 and sets kept_ to 103.
void JournalFile::Save(const std::vector<std::uint8_t>& bytes, bool) {
  if (file_ == nullptr || failed_) return;
  // A journal only grows before its trailer: what was written before the
  // last trailer stays.
  const std::size_t from = std::min(kept_, bytes.size());
  // The steps stop at the first that fails. The flush hands the bytes to the system on every save;
  // left in the stdio buffer, they would be lost if the process were killed.
  const bool ok = std::fseek(file_, static_cast<long>(from), SEEK_SET) == 0 &&
                  std::fwrite(bytes.data() + from, 1, bytes.size() - from, file_) == bytes.size() - from &&
                  std::fflush(file_) == 0;
  if (!ok) {
    // Stays set, so later saves return at the top and the message is not repeated.
    failed_ = true;
    std::fprintf(stderr, "kelmory: %s: cannot write: %s\n", path_.c_str(), std::strerror(errno));
    return;
  }
  // The trailer ends every journal saved; the next save writes over it.
  kept_ = bytes.size() >= JournalTrailerSize ? bytes.size() - JournalTrailerSize : 0;
}

// Judges the form alone; whether the text is a playable match is left to the match reader.
// "page#abc" with a newline after it gives "abc", a bare "abc" gives itself, and "a b" gives
// nullopt.
std::optional<std::string> MatchLinkText(const std::vector<std::uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // A link or its fragment is one word of printable characters.
  for (const char c : text)
    if (blank(c) || static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
      return std::nullopt;
  // The first '#' counts. When nothing follows it the result is an empty string, not nullopt.
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) text.remove_prefix(hash + 1);
  return std::string(text);
}

namespace {
int UsageError(std::FILE* err, const char* line) {
  std::fprintf(err, "kelmory: %s (kelmory --help tells more)\n", line);
  return 2;
}

int FileError(std::FILE* err, const std::string& file, const std::string& what) {
  std::fprintf(err, "kelmory: %s: %s\n", file.c_str(), what.c_str());
  return 2;
}
}  // namespace

// A nullopt result covers both a command line with no demo option and a demo made ready; the
// pointers in `run` tell them apart. Speech is looked for before the option and its file are cut
// out of argv.
std::optional<int> DemoFiles::Prepare(int argc, char** args, std::FILE* err) {
  argv.assign(args, args + (argc > 0 ? argc : 0));
  std::vector<std::string> given(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  speak = AsksForSpeech(given);
  // --speak may come before the demo's option; it stays among the game's
  // arguments, so that a demo recorded keeps it.
  const int at = argc > 1 && args[1] != nullptr && SpeakOption == args[1] ? 2 : 1;
  if (argc < at + 1 || args[at] == nullptr) return std::nullopt;
  const std::string_view first{args[at]};
  const bool record = first == "--record";
  if (!record && first != "--play") return std::nullopt;
  if (argc < at + 2 || args[at + 1] == nullptr || args[at + 1][0] == '\0')
    return UsageError(err, record ? "--record needs the name of the file to write"
                                  : "--play needs the name of a demo file");
  name_ = args[at + 1];
  // The game's arguments are those after the option and its file.
  argv.erase(argv.begin() + at, argv.begin() + at + 2);
  if (record) {
    if (const auto why = file_.Open(name_)) return FileError(err, name_, *why);
    run.record = &file_;
    return std::nullopt;
  }
  // The option and its file are gone by now, so argv should hold just the program's name, plus
  // --speak when `at` is 2. With --speak --play FILE, four entries have become two, which passes;
  // one more argument makes three and is refused.
  if (argv.size() > static_cast<std::size_t>(at))
    return UsageError(err, "--play takes no other argument: the demo has its own");
  std::vector<std::uint8_t> bytes;
  if (const auto why = ReadWhole(name_, bytes)) return FileError(err, name_, *why);
  // Read into the member, not a local, because run.play will point at it. Only the NotAJournal
  // result leads on to the link test, so a damaged journal is reported as such.
  const JournalError result = ReadJournal(bytes, journal_);
  // A file that is no journal may hold a shared match's link, or just its
  // fragment, which plays to its end and ends the run as a demo does.
  const std::optional<std::string> link =
      result == JournalError::NotAJournal && CurrentMatchReader() != nullptr ? MatchLinkText(bytes)
                                                                             : std::nullopt;
  if (link) {
    // The reader answers with an empty string on success, having been given playback_ to fill.
    const std::string why = CurrentMatchReader()(*link, true, playback_);
    if (!why.empty()) return FileError(err, name_, "a match link that cannot be played: " + why);
    run.playback = &playback_;
    run.pace = JournalPace::RealTime;
    return std::nullopt;
  }
  // Also reached by a file that is neither a journal nor a link, which is then reported as no
  // journal.
  if (result != JournalError::None) return FileError(err, name_, JournalErrorText(result));
  // A demo recorded with speech plays with speech.
  speak = speak || AsksForSpeech(journal_.start.arguments);
  run.play = &journal_;
  run.pace = JournalPace::RealTime;
  run.watcher = this;
  return std::nullopt;
}

void DemoFiles::Diverged() {
  std::fprintf(stderr, "kelmory: %s: the run went otherwise than recorded\n", name_.c_str());
}

void DemoFiles::PlayedOut() {
  std::fprintf(stderr, "kelmory: %s: the demo ends here; Esc, Ctrl+C or closing the window stops\n",
               name_.c_str());
}
