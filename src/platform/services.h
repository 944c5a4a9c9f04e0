// Keyboard, display, timer, speaker, text console, random numbers, command
// line, process exit and the software-interrupt call: plain synchronous
// services on top of the current backend, the program's whole interface to
// the platform. Each is one file in platform/services/, with its own state;
// every call into the backend to take events, yield or wait goes through the
// one poll (services/poll.h), where a run's journal is played or kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board_facts.h"
#include "platform/register_block.h"

class Backend;
struct Journal;

// --- keyboard ---------------------------------------------------------------
bool KeyWaiting();           // never blocks
std::uint8_t ReadKeyCode();  // extended keys: 0, then the scan code

// --- display --------------------------------------------------------------------
// Hands the backend the frame when it changed since it was last handed over,
// with the part that changed, and the board's facts when they changed. The
// services that give the backend control do this themselves first.
void HandOverFrame();
// The board as it stands now, told by the game after every change of it: the
// backend is handed it with the frame (HandOverFrame) when it differs from
// what it was handed last, so a change undone before then is never seen.
void TellBoard(const BoardFacts& facts);

// --- timer and speaker --------------------------------------------------------
void WaitMs(std::uint16_t ms);
void ToneOn(std::uint16_t hz);
void ToneOff();

// --- text console -------------------------------------------------------------
void ConsoleClear();
void ConsoleColour(std::uint8_t colour);
void ConsoleBackground(std::uint8_t colour);
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(std::uint8_t ch);  // 7 sounds the bell
void ConsoleEndLine();

// --- text channel ----------------------------------------------------------------
// A text the player must know, as it shows on the screen, for the backends
// that speak or announce it: trimmed of blanks at both ends, nothing when
// that leaves none, and nothing while a journal is played at once. A refusal
// answers a key or click the game refused.
void SayText(std::string_view text);
void SayRefusal(std::string_view text);

// --- random numbers -------------------------------------------------------------
void SeedRandom();                           // from the clock, or from the run's journal when it keeps one
std::uint16_t RandomBelow(std::uint16_t n);  // n >= 1 -> 0..n-1, uniform
// Where the random numbers stand: the seed SeedRandom took, and how many raw
// numbers were drawn since (platform/random_stream.h).
std::uint64_t RandomSeed();
std::uint64_t RandomDrawn();

// --- command line ---------------------------------------------------------------
int ArgumentCount();
std::string ArgumentText(int i);  // i >= 1; at most 255 characters
std::uint8_t UpperCaseChar(std::uint8_t ch);

// --- process --------------------------------------------------------------------
using ExitRoutine = void (*)();
// The slot holding the most recently registered exit routine (or nullptr).
extern ExitRoutine ExitHook;
// Runs the exit routines, then ends the program with `code`. Never returns.
[[noreturn]] void ExitProgram(int code);

// --- software interrupt -----------------------------------------------------------
// Interrupt 0x33 reaches the mouse driver of the platform; other numbers
// return the registers unchanged.
void CallInterrupt(std::uint8_t n, RegisterBlock& regs);

// --- a shared match ------------------------------------------------------------------
// The match that just ended, as the text of a link that plays it again; the
// backend offers it to the player where it can (a page's "Share"). Empty:
// no match to share (a new one has begun).
void OfferMatch(std::string_view text);

// --- running a program on the platform ---------------------------------------------
// What to do when the user ends the program from outside (window closed,
// Ctrl+C, SIGTERM): the program's own orderly end, which should finish with
// ExitProgram(0). Called at most once, from inside a polling or waiting service.
void SetCloseHandler(void (*handler)());

// Called at the start of every poll into the backend, also of one a journal
// plays (nullptr: none): a look at the program's state between its steps for
// what follows a run from beside it. Kept across runs.
void WatchPolls(void (*watcher)());

// Where a run's journal (platform/journal.h) is kept as the run goes.
class JournalSink {
 public:
  virtual ~JournalSink() = default;
  // The whole journal as it stands: after each poll that took input, and
  // once more when the run has ended (`finished`).
  virtual void Save(const std::vector<std::uint8_t>& bytes, bool finished) = 0;
};

// How a journal is played.
enum class JournalPace {
  // Without waiting, sounding or showing frames (the backend is not asked to
  // take events, wait or present); then the run goes on live with the
  // backend's input, from where the journal's last poll left it, sounding
  // the tone the program had left on.
  AtOnce,
  // In real time on the backend's display and speaker; the backend's input
  // is ignored but for a close request (Esc is one). When the journal is
  // played out the program goes on, still deaf to other input.
  RealTime,
};

// Told how a journal's playing goes.
class JournalWatcher {
 public:
  virtual ~JournalWatcher() = default;
  // The run played did not go as the journal says (it made other polls, or
  // ended before the journal did). Played at once, the run then ends there
  // (RunProgram returns JournalDivergedExit) and keeps no journal.
  virtual void Diverged() {}
  // The journal (of a run that had not ended) is played out, at once also
  // up to RunJournal::playToUs; the run goes on live.
  virtual void PlayedOut() {}
};

struct RunPlayback;  // below

struct RunJournal {
  JournalSink* record = nullptr;  // keeps the run's journal (nullptr: none)
  // Plays this journal (read whole and checked) first; the run takes its
  // arguments and mouse from it. With `record`, the journal kept goes on
  // from this one.
  const Journal* play = nullptr;
  JournalPace pace = JournalPace::AtOnce;
  JournalWatcher* watcher = nullptr;  // not owned
  // Played at once: how far the run recorded had got (program time; a page
  // notes it as it is left). The run goes on at once past the journal's end
  // until its program time reaches this or it waits for input, whichever
  // comes first, and goes on live only from there. 0: live from the
  // journal's end.
  std::uint64_t playToUs = 0;
  // Plays this shared match (in place of `play`; nothing is recorded).
  const RunPlayback* playback = nullptr;
};
constexpr int JournalDivergedExit = 70;

// A shared match played again: the program runs from its start with these
// arguments and random numbers, and is given these inputs, each when it has
// waited for input `afterMs` of program time. The backend's own input is
// ignored but for a close request (Esc is one), as when a journal plays in
// real time; RunJournal::watcher hears PlayedOut once every input is given.
struct PlaybackInput {
  std::string codes;  // bytes of the key-code stream
  std::uint32_t afterMs = 0;
};
struct RunPlayback {
  std::vector<std::string> arguments;
  std::uint64_t seed = 0;
  std::uint64_t skip = 0;  // raw random numbers passed over after seeding
  std::vector<PlaybackInput> inputs;
};
// The program's own reading of a shared match's text (the platform does not
// know what a match is): fills `playback` and returns an empty text, or says
// in a few words why the text cannot be played. `endRun`: the inputs end the
// run as a demo ends (the desktop); else they stop where the program offers
// another match.
using MatchReader = std::string (*)(std::string_view text, bool endRun, RunPlayback& playback);
void SetMatchReader(MatchReader reader);
MatchReader CurrentMatchReader();  // nullptr: the program reads no matches

// Runs `program` on `backend` with the given arguments (argv[0] excluded) and
// returns the exit code it ended with through ExitProgram (0 if it returned).
// Resets all platform state first, so several runs can share one process.
int RunProgram(Backend& backend, int argc, const char* const* argv, void (*program)(),
               const RunJournal& journal = {});
