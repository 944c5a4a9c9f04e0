// The demo-file decoder under libFuzzer: bytes as a file someone sent holds
// them, read as a journal (ReadJournal, as --play, --review and a kept page
// run read theirs), and a journal that reads whole is played as the program
// plays one: reviewed (the run played again at once on the headless
// backend), or played at once and gone on from, as a page resumes a kept run.
//
// The input's first byte steers: bit 0 writes this build's id into the
// header and bit 1 the trailer's check (its mark and CRC-32), so that the
// fuzzer gets past both (the seeds are recorded by some other build); bit 2
// picks the page's way of playing over the review. The rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_journal_fixup.h"
#include "game/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/journal.h"
#include "platform/services.h"
#include "review/demo_review.h"

namespace {

// Keeps what a run resumed from the journal records, as the page keeps it.
struct KeptBytes : JournalSink {
  void Save(const std::vector<std::uint8_t>& bytes, bool) override { last = bytes; }
  std::vector<std::uint8_t> last;
};

void PlayAtOnce(const Journal& journal) {
  HeadlessBackend::Options options;
  options.mouse = journal.start.mouse;
  HeadlessBackend io(options);
  // Live after the journal, the run gets no input: it ends at its first wait.
  io.OnIdle = [](HeadlessBackend& backend) { backend.Close(); };
  KeptBytes kept;
  RunJournal run;
  run.play = &journal;
  run.pace = JournalPace::AtOnce;
  run.record = &kept;
  try {
    RunProgram(io, 0, nullptr, ProgramSequence, run);
  } catch (const HeadlessBackend::ScriptExhausted&) {
  }
  // What was kept reads back as a journal.
  Journal again;
  if (!kept.last.empty() && ReadJournal(kept.last, again) != JournalError::None) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Journal journal;
  if (!fuzz_journal::ReadSteered(data, size, journal)) return 0;
  if ((data[0] & 4) != 0) {
    PlayAtOnce(journal);
  } else {
    std::string why;
    ReviewJournal(journal, why);
  }
  return 0;
}
