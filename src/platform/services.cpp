#include "platform/services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/journal.h"
#include "platform/mouse_driver.h"

ExitRoutine ExitHook = nullptr;

namespace {

// Thrown by ExitProgram to unwind the program back to RunProgram, so that an
// in-process run (a test, a tool under valgrind) ends cleanly.
struct ProgramEnd {
  int code;
};

constexpr std::size_t MaxArgumentLength = 255;

// The run's journal: kept, played, or both (played at once, then kept on).
struct JournalState {
  RunJournal setup;
  std::optional<JournalRecorder> recorder;
  std::optional<JournalPlayer> player;
  std::optional<std::uint64_t> seed;  // for SeedRandom, when a journal holds it
  std::uint16_t silentHz = 0;         // the tone the program set while played at once
  // Played out, the run goes on at once to where the run recorded had got.
  bool catchingUp = false;
  int idlesSinceWait = 0;  // while catching up: looks for input since a timed wait or a key read
  bool diverged = false;
};

struct PlatformState {
  std::vector<std::string> arguments;
  std::optional<std::uint8_t> peekedKey;  // taken from the backend by KeyWaiting
  void (*closeHandler)() = nullptr;
  bool closeHandled = false;
  std::uint8_t textColour = 7;  // light grey on black, as a fresh text screen
  std::uint8_t textBackground = 0;
  std::mt19937 random;  // default seed until SeedRandom
  int runDepth = 0;     // > 0 while RunProgram runs a program
  JournalState journal;
};

PlatformState& State() {
  static PlatformState state;
  return state;
}

std::uint64_t SeedFromClock() {
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return wall * 0x9E3779B97F4A7C15u ^ mono;
}

bool PlayingAtOnce() {
  const JournalState& j = State().journal;
  return (j.player || j.catchingUp) && j.setup.pace == JournalPace::AtOnce;
}

void SetSpeaker(Backend& backend, std::uint16_t hz) {
  if (PlayingAtOnce()) {
    State().journal.silentHz = hz;
    return;
  }
  HandOverFrame();
  backend.SetTone(hz, backend.NowUs());
}

// The run played does not go as recorded.
void Diverged() {
  JournalState& j = State().journal;
  j.diverged = true;
  if (j.setup.watcher != nullptr) j.setup.watcher->Diverged();
  if (j.setup.pace == JournalPace::AtOnce) {
    j.player.reset();
    j.recorder.reset();
    ExitProgram(JournalDivergedExit);
  }
}

void StartRecording(Backend& backend, std::optional<JournalRecorder> recorder) {
  JournalState& j = State().journal;
  j.recorder = std::move(recorder);
  backend.ListenToInput(&*j.recorder);
}

// Played at once, the run goes on live from here: with the backend's input,
// in real time, sounding the tone the program had left on.
void GoLive(Backend& backend) {
  JournalState& j = State().journal;
  j.catchingUp = false;
  if (j.setup.watcher != nullptr && !j.setup.play->finished) j.setup.watcher->PlayedOut();
  backend.TakeInputFromJournal(false);
  backend.SetProgramTime(backend.NowUs());  // real time keeps pace from here
  if (j.silentHz != 0) {
    HandOverFrame();
    backend.SetTone(j.silentHz, backend.NowUs());
  }
}

// The journal is played out: the run goes on by itself.
void EndPlaying(Backend& backend) {
  JournalState& j = State().journal;
  const bool asRecorded = j.player->Done() && j.player->WentAsRecorded();
  j.player.reset();
  if (!asRecorded) Diverged();
  if (j.setup.pace != JournalPace::AtOnce) {
    // A journal of a run that ended ends with it; another one stops short.
    if (j.setup.watcher != nullptr && !j.setup.play->finished) j.setup.watcher->PlayedOut();
    return;
  }
  // What follows is kept, also what is made at once up to where the run
  // recorded had got: the journal kept then plays the same polls again.
  if (j.setup.record != nullptr) StartRecording(backend, JournalRecorder(*j.setup.play));
  if (backend.NowUs() < j.setup.playToUs) {
    j.catchingUp = true;
    return;
  }
  GoLive(backend);
}

// Past the journal's end, on the way to where the run recorded had got: a
// poll without input, made at once, as the program makes it live when
// nothing comes (a wait moves program time by its length, the others,
// yields too, not at all). False once the run is there, or waits for input
// (the poll is then the backend's own): the run recorded may have had input
// from there on that its journal does not hold.
bool CatchUpPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  JournalState& j = State().journal;
  const std::uint64_t now = backend.NowUs();
  const std::uint64_t ownUs = kind == PollKind::Wait ? std::uint64_t{ms} * 1000 : 0;
  // A look for input that finds none is often followed by more of the
  // program (the mouse's status read after a key, the look for keys typed
  // ahead and for a button held before a prompt is drawn); the third since
  // a timed wait or a key read is a wait for input, its screen drawn.
  j.idlesSinceWait = kind == PollKind::Wait ? 0 : j.idlesSinceWait + (kind == PollKind::Idle ? 1 : 0);
  // A wait that would end past that point is waited live, in full: the run
  // is never ahead of where the run recorded had got.
  if (j.idlesSinceWait >= 3 || now >= j.setup.playToUs || j.setup.playToUs - now < ownUs) {
    GoLive(backend);
    return false;
  }
  if (ownUs != 0) backend.SetProgramTime(now + ownUs);
  if (j.recorder) j.recorder->EndPoll(kind, ms, ownUs);
  return true;
}

// The next poll as the journal has it; false when it is played out (the
// poll is then the backend's own).
bool PlayPoll(Backend& backend, PollKind kind, std::uint32_t ms) {
  JournalState& j = State().journal;
  std::optional<JournalPoll> poll = j.player->Next(kind, ms);
  if (!poll) {
    EndPlaying(backend);
    return false;
  }
  const std::uint64_t before = backend.NowUs();
  const std::int64_t ownUs = kind == PollKind::Wait ? std::int64_t{ms} * 1000 : 0;
  const std::uint64_t target = before + static_cast<std::uint64_t>(ownUs + poll->extraUs);
  if (j.setup.pace == JournalPace::RealTime) {
    // The backend shows and sounds what the program did, for as long as the
    // poll took when recorded.
    const auto moveMs = static_cast<std::uint32_t>((target - before) / 1000);
    HandOverFrame();
    if (kind == PollKind::Pump && moveMs == 0) {
      backend.Pump();
    } else {
      backend.Wait(moveMs);
    }
  }
  for (const InputFact& fact : poll->facts) backend.ApplyJournalFact(fact);
  if (backend.NowUs() != target) backend.SetProgramTime(target);
  if (j.player->Done()) EndPlaying(backend);
  return true;
}

// Every call of the program into the backend to take events, yield or wait
// goes through here: the one place a journal is kept or played. The backend
// is handed the frame first, unless it is played at once (what changed
// meanwhile is handed over with the first frame after).
void Poll(Backend& backend, PollKind kind, std::uint32_t ms = 0) {
  JournalState& j = State().journal;
  if (j.player && PlayPoll(backend, kind, ms)) return;
  if (j.catchingUp && CatchUpPoll(backend, kind, ms)) return;
  HandOverFrame();
  const std::uint64_t before = backend.NowUs();
  switch (kind) {
    case PollKind::Pump: backend.Pump(); break;
    case PollKind::Idle: backend.Idle(); break;
    case PollKind::Wait: backend.Wait(ms); break;
  }
  if (j.recorder) {
    j.recorder->EndPoll(kind, ms, backend.NowUs() - before);
    if (j.recorder->InputSinceSaved()) j.setup.record->Save(j.recorder->Bytes(false), false);
  }
}

// A close request from outside (window closed, Ctrl+C, SIGTERM) runs the
// program's own orderly end once; a request while that end runs is ignored.
void CheckCloseRequest(Backend& backend) {
  if (!backend.TakeCloseRequest()) return;
  PlatformState& state = State();
  if (state.closeHandled) return;
  state.closeHandled = true;
  // The program is cut short, perhaps in the middle of a note it would have
  // ended itself: the speaker must not sound on after the program.
  ToneOff();
  if (state.closeHandler != nullptr) state.closeHandler();
  ExitProgram(0);  // the handler should not return; end anyway if it does
}

// Answers whether a key code is there, taking it from the backend so that
// KeyWaiting never blocks and the next read finds it. Does not pump.
bool TakeWaitingKey(Backend& backend) {
  PlatformState& state = State();
  if (state.peekedKey) return true;
  std::uint8_t code = 0;
  if (backend.PopKeyCode(code)) {
    state.peekedKey = code;
    return true;
  }
  return false;
}

}  // namespace

// --- display ------------------------------------------------------------------

void HandOverFrame() {
  const PixelRect changed = TakeFrameChanges();
  if (!changed.Empty()) CurrentBackend().PresentFrame(CurrentFrame(), changed);
}

// --- keyboard -----------------------------------------------------------------

bool KeyWaiting() {
  Backend& backend = CurrentBackend();
  if (State().peekedKey) return true;
  Poll(backend, PollKind::Pump);
  CheckCloseRequest(backend);
  if (TakeWaitingKey(backend)) return true;
  Poll(backend, PollKind::Idle);
  CheckCloseRequest(backend);
  return TakeWaitingKey(backend);
}

std::uint8_t ReadKeyCode() {
  while (!KeyWaiting()) {
  }
  PlatformState& state = State();
  const std::uint8_t code = *state.peekedKey;
  state.peekedKey.reset();
  state.journal.idlesSinceWait = 0;  // keys typed ahead are input being taken, not waited for
  return code;
}

// --- timer and speaker ------------------------------------------------------------

void WaitMs(std::uint16_t ms) {
  Backend& backend = CurrentBackend();
  const std::uint64_t start = backend.NowUs();
  const std::uint64_t length = std::uint64_t{ms} * 1000;
  Poll(backend, PollKind::Wait, ms);
  CheckCloseRequest(backend);
  // A backend cuts a wait short when the user asks to quit. If the program
  // goes on (its orderly end is already running), the rest is waited out.
  for (;;) {
    const std::uint64_t waited = backend.NowUs() - start;
    if (waited + 1000 > length) return;
    Poll(backend, PollKind::Wait, static_cast<std::uint32_t>((length - waited) / 1000));
    CheckCloseRequest(backend);
  }
}

void ToneOn(std::uint16_t hz) { SetSpeaker(CurrentBackend(), hz); }

void ToneOff() { SetSpeaker(CurrentBackend(), 0); }

// --- text console -------------------------------------------------------------------

void ConsoleClear() { CurrentBackend().ConsoleClearScreen(); }

void ConsoleColour(std::uint8_t colour) {
  PlatformState& state = State();
  state.textColour = colour & 0x0F;  // the blink bit has no meaning here
  CurrentBackend().ConsoleColours(state.textColour, state.textBackground);
}

void ConsoleBackground(std::uint8_t colour) {
  PlatformState& state = State();
  state.textBackground = colour & 0x0F;
  CurrentBackend().ConsoleColours(state.textColour, state.textBackground);
}

void ConsoleWrite(std::string_view text) { CurrentBackend().ConsoleText(text); }

void ConsoleWriteChar(std::uint8_t ch) {
  const char byte = static_cast<char>(ch);
  CurrentBackend().ConsoleText(std::string_view(&byte, 1));
}

void ConsoleEndLine() { CurrentBackend().ConsoleText("\n"); }

// --- random numbers -------------------------------------------------------------------

void SeedRandom() {
  const std::optional<std::uint64_t> kept = State().journal.seed;
  const std::uint64_t value = kept ? *kept : SeedFromClock();
  std::seed_seq seed{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  State().random.seed(seed);
}

std::uint16_t RandomBelow(std::uint16_t n) {
  if (n <= 1) return 0;  // n = 0 has no valid answer; 0 keeps callers safe
  // Rejection keeps every result equally likely: the 2^32 raw values are cut
  // to a whole number of n-sized ranges.
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % n;
  for (;;) {
    const std::uint64_t raw = State().random();
    if (raw < limit) return static_cast<std::uint16_t>(raw % n);
  }
}

// --- command line -------------------------------------------------------------------

int ArgumentCount() { return static_cast<int>(State().arguments.size()); }

std::string ArgumentText(int i) {
  const auto& arguments = State().arguments;
  if (i < 1 || i > static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<std::size_t>(i - 1)];
}

std::uint8_t UpperCaseChar(std::uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

// --- process --------------------------------------------------------------------------

void ExitProgram(int code) {
  // Each routine may put back the one it replaced; run until the slot is empty.
  while (ExitHook != nullptr) {
    const ExitRoutine routine = ExitHook;
    ExitHook = nullptr;
    routine();
  }
  if (State().runDepth > 0) throw ProgramEnd{code};
  // Not inside RunProgram (a tool calling services directly): end the process.
  std::fflush(stdout);
  std::exit(code);
}

// --- software interrupt -----------------------------------------------------------------

void CallInterrupt(std::uint8_t n, RegisterBlock& regs) {
  if (n != 0x33) return;  // nothing else is behind any other interrupt
  Backend& backend = CurrentBackend();
  if (regs.AX == 3 && backend.MouseAvailable()) {
    // The status call is how the program polls the mouse: take events first,
    // and yield when nothing changed since the last answer. What arrives
    // while yielding is in this answer already.
    Poll(backend, PollKind::Pump);
    CheckCloseRequest(backend);
    if (!backend.MouseChangedSinceStatus()) {
      Poll(backend, PollKind::Idle);
      CheckCloseRequest(backend);
    }
  }
  MouseDriverInterrupt(regs);
}

// --- running a program on the platform -------------------------------------------------

void SetCloseHandler(void (*handler)()) { State().closeHandler = handler; }

int RunProgram(Backend& backend, int argc, const char* const* argv, void (*program)(),
               const RunJournal& journal) {
  PlatformState& state = State();
  Backend* const previous = InstalledBackend();

  // A fresh run starts from a fresh state; only the nesting count carries on.
  const int depth = state.runDepth;
  state = PlatformState{};
  state.runDepth = depth;
  if (journal.play != nullptr) {
    state.arguments = journal.play->start.arguments;
  } else {
    for (int i = 0; i < argc; ++i) {
      if (argv == nullptr || argv[i] == nullptr) break;
      std::string text(argv[i]);
      if (text.size() > MaxArgumentLength) text.resize(MaxArgumentLength);
      state.arguments.push_back(std::move(text));
    }
  }
  ExitHook = nullptr;

  InstallBackend(&backend);
  ResetGraphicsLibrary();
  ResetMouseDriver();

  // However the program ends, the run is over, the backend takes its own
  // input again and the earlier backend is back.
  struct RunScope {
    PlatformState& state;
    Backend& backend;
    Backend* previous;
    ~RunScope() {
      --state.runDepth;
      backend.ListenToInput(nullptr);
      state.journal = JournalState{};
      backend.TakeInputFromJournal(false);
      InstallBackend(previous);
    }
  };
  ++state.runDepth;
  const RunScope scope{state, backend, previous};

  JournalState& j = state.journal;
  j.setup = journal;
  if (journal.play != nullptr) {
    const JournalStart& start = journal.play->start;
    j.seed = start.seed;
    backend.SetMouseAvailable(start.mouse);
    backend.TakeInputFromJournal(true);
    backend.SetProgramTime(start.startUs);
    j.player.emplace(*journal.play);
    if (j.player->Done()) EndPlaying(backend);  // nothing to play
  } else if (journal.record != nullptr) {
    JournalStart start;
    start.seed = SeedFromClock();
    start.mouse = backend.MouseAvailable();
    start.arguments = state.arguments;
    start.startUs = backend.NowUs();
    j.seed = start.seed;
    StartRecording(backend, JournalRecorder(start));
    journal.record->Save(j.recorder->Bytes(false), false);
  }
  int code = 0;
  try {
    program();
    ExitProgram(0);  // a program that returns ends as if it had exited with 0
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  if (j.diverged && j.setup.pace == JournalPace::AtOnce) return JournalDivergedExit;
  // Played at once, the program may not end before its journal does.
  if (j.player && j.setup.pace == JournalPace::AtOnce) {
    j.diverged = true;
    if (j.setup.watcher != nullptr) j.setup.watcher->Diverged();
    return JournalDivergedExit;
  }
  if (j.recorder) journal.record->Save(j.recorder->Bytes(true), true);
  return code;
}
