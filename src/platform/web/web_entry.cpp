// The program in a page: the game on the browser backend. The run in
// progress is kept in the page's storage after every input (journal.js),
// with how far it had got when the page was last left; a page opened again
// plays it at once, without waiting, sounding or showing anything, on past
// its last input to that point or to where it waits for input, and goes on
// live from there. A kept run that is damaged, cut short or from another
// build is left aside with one line in the console, and a new run starts.
// A page whose address has a shared match in its fragment (share.js) plays
// that match again, keeping nothing; one that cannot be played is told in
// a line on the page, and the page goes on as without it.
// When the program ends, the page shows what the console holds (the
// farewell) in place of the canvas, and the kept run is gone.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/entry.h"
#include "platform/journal.h"
#include "platform/services.h"
#include "platform/web/web_backend.h"

EM_JS(void, kelmory_page_ended, (int code), { KelmoryDisplay.programEnded(code); });
// The kept run's size in bytes (0: none, -1: not even readable as bytes).
EM_JS(int, kelmory_journal_size, (), { return KelmoryJournal.load(); });
EM_JS(void, kelmory_journal_copy, (std::uint8_t * to), { KelmoryJournal.copyLoaded(to); });
EM_JS(void, kelmory_journal_save, (const std::uint8_t* bytes, int size),
      { KelmoryJournal.save(bytes, size); });
EM_JS(void, kelmory_journal_clear, (), { KelmoryJournal.clear(); });
EM_JS(void, kelmory_journal_left_aside, (const char* why), { KelmoryJournal.leftAside(UTF8ToString(why)); });
EM_JS(void, kelmory_journal_resumed, (int bytes, int polls, double ms),
      { KelmoryJournal.resumed(bytes, polls, ms); });
EM_JS(double, kelmory_journal_now_ms, (), { return performance.now(); });
// How far the kept run had got (program time), or -1 when the page does not know.
EM_JS(double, kelmory_journal_reached_us, (), { return KelmoryJournal.reachedUs(); });

// The page address's fragment: its length (ASCII only), and its text.
EM_JS(int, kelmory_share_fragment_size, (), { return KelmoryShare.fragment().length; });
EM_JS(void, kelmory_share_fragment_copy, (char* to, int size),
      { stringToUTF8(KelmoryShare.fragment(), to, size + 1); });
EM_JS(void, kelmory_share_refused, (const char* why), { KelmoryShare.refused(UTF8ToString(why)); });
EM_JS(void, kelmory_share_playing, (), { KelmoryShare.playing(); });
EM_JS(void, kelmory_share_played_out, (), { KelmoryShare.playedOut(); });

namespace {

// The shared match in the page's address, read to be played; false when
// there is none, or it cannot be played (the page is told why).
bool LinkedMatch(RunPlayback& playback) {
  const int size = kelmory_share_fragment_size();
  const MatchReader read = CurrentMatchReader();
  if (size <= 0 || read == nullptr) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  kelmory_share_fragment_copy(text.data(), size);
  const std::string why = read(text, false, playback);
  if (why.empty()) return true;
  kelmory_share_refused(why.c_str());
  return false;
}

// The page offers a new game once the match has been played.
class PlayingBack : public JournalWatcher {
 public:
  void PlayedOut() override { kelmory_share_played_out(); }
};

// The run's journal goes to the page's storage; an ended run's is removed.
class PageStorage : public JournalSink {
 public:
  void Save(const std::vector<std::uint8_t>& bytes, bool finished) override {
    if (finished) {
      kelmory_journal_clear();
    } else {
      kelmory_journal_save(bytes.data(), static_cast<int>(bytes.size()));
    }
  }
};

// The run kept in the page, when it can be played on: read whole, of this
// build, unfinished and begun with the same arguments as the page has now.
bool KeptRun(const std::vector<std::string>& arguments, Journal& journal) {
  const int size = kelmory_journal_size();
  if (size == 0) return false;
  std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  if (size > 0) kelmory_journal_copy(bytes.data());
  const JournalError error = size < 0 ? JournalError::Damaged : ReadJournal(bytes, journal);
  const char* why = nullptr;
  if (error != JournalError::None) {
    why = JournalErrorText(error);
  } else if (journal.finished) {
    kelmory_journal_clear();  // nothing left to play on
    return false;
  } else if (journal.start.arguments != arguments) {
    why = "it was begun with other arguments";
  }
  if (why == nullptr) return true;
  kelmory_journal_left_aside(why);
  kelmory_journal_clear();
  return false;
}

// Tells the page how long the kept run took to play, or that it went
// otherwise than it had.
class Resuming : public JournalWatcher {
 public:
  explicit Resuming(const Journal& journal) : journal_(journal), startMs_(kelmory_journal_now_ms()) {}
  bool diverged = false;
  void Diverged() override { diverged = true; }
  void PlayedOut() override {
    kelmory_journal_resumed(static_cast<int>(journal_.bytes.size()), static_cast<int>(journal_.polls),
                            kelmory_journal_now_ms() - startMs_);
  }

 private:
  const Journal& journal_;
  double startMs_;
};

}  // namespace

int PlatformMain(int argc, char** argv, void (*program)()) {
  RunPlayback playback;
  if (LinkedMatch(playback)) {
    WebBackend backend;
    PlayingBack watcher;
    RunJournal run;
    run.playback = &playback;
    run.watcher = &watcher;
    kelmory_share_playing();
    const int code = RunProgram(backend, 0, nullptr, program, run);
    backend.TellTheRest();
    kelmory_page_ended(code);
    return code;
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  Journal journal;
  bool resume = KeptRun(arguments, journal);
  int code = 0;
  for (;;) {
    WebBackend backend;
    PageStorage storage;
    RunJournal run;
    run.record = &storage;
    Resuming watcher(journal);
    if (resume) {
      run.play = &journal;
      run.pace = JournalPace::AtOnce;
      run.watcher = &watcher;
      const double reached = kelmory_journal_reached_us();
      if (reached > 0) run.playToUs = static_cast<std::uint64_t>(reached);
    }
    code = RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program, run);
    if (!watcher.diverged) {
      backend.TellTheRest();
      break;
    }
    // Played, the kept run went otherwise than it had: it is left aside and
    // a new run begins.
    kelmory_journal_left_aside("it did not play as it had gone");
    kelmory_journal_clear();
    resume = false;
  }
  kelmory_page_ended(code);
  return code;
}

// The program's time now, for the page to note how far the run has got as it
// is left (journal.js); -1 before and after the run.
extern "C" EMSCRIPTEN_KEEPALIVE double kelmory_program_time_us() {
  WebBackend* const backend = WebBackend::Running();
  return backend == nullptr ? -1.0 : static_cast<double>(backend->NowUs());
}
