// The platform services on the headless backend: keyboard, timer, speaker,
// console, random numbers, command line, exit routines, close requests.
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "support/headless_run.h"
#include "support/journal_util.h"

namespace {

// Runs small programs on the headless backend and checks what the platform services did from the
// backend's logs and its virtual clock. A test scripts keys and close requests first, then
// RunOnHeadless installs the backend, runs the program and returns its exit code. Exit routines
// and close handlers take no arguments, so they report through this shared list, and a test that
// uses it must clear it before its run. Time is in virtual microseconds and moves on with waits
// and idle polls, so the expected stamps are exact.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

// --- keyboard -------------------------------------------------------------------

TEST(Keyboard, ExtendedKeyGivesZeroThenScanCodeAndStaysWaitingBetween) {
  HeadlessBackend backend;
  backend.Keys("y");
  // An extended key takes two reads, first 0 and then its scan code, so the three scripted keys
  // give the four codes read below.
  backend.ExtendedKey(72);
  backend.Keys("\r");
  std::vector<int> codes;
  std::vector<bool> waiting;
  RunOnHeadless(backend, [&] {
    for (int i = 0; i < 4; ++i) {
      waiting.push_back(KeyWaiting());
      waiting.push_back(KeyWaiting());  // asking twice consumes nothing
      codes.push_back(ReadKeyCode());
    }
    waiting.push_back(KeyWaiting());
  });
  EXPECT_EQ(codes, (std::vector<int>{'y', 0, 72, 13}));
  // Two answers before each of the four reads and one at the end make nine. The fifth and sixth
  // fall between the 0 and the 72, where the second half of the key must still count as waiting.
  EXPECT_EQ(waiting, (std::vector<bool>{true, true, true, true, true, true, true, true, false}));
}

TEST(Keyboard, DiscardLoopEmptiesTypedAheadKeysOnly) {
  HeadlessBackend backend;
  backend.Keys("abc");
  backend.ExtendedKey(80);
  // Due only at 50 ms, so the discard loop, which runs at the start, must end without seeing it.
  backend.KeysAt(50, "n");
  int discarded = 0;
  int after = -1;
  std::uint64_t readAt = 0;
  RunOnHeadless(backend, [&] {
    while (KeyWaiting()) {
      ReadKeyCode();
      ++discarded;
    }
    after = ReadKeyCode();
    // Taken inside the program, while the backend is still the installed one.
    readAt = CurrentBackend().NowUs();
  });
  // Three letters plus the two codes of the extended key.
  EXPECT_EQ(discarded, 5);
  EXPECT_EQ(after, 'n');
  EXPECT_EQ(readAt, 50000u);  // the read waited on the virtual clock, not in real time
}

TEST(Keyboard, KeysTypedDuringAWaitStayBuffered) {
  HeadlessBackend backend;
  backend.KeysAt(100, "Y");
  std::vector<int> codes;
  RunOnHeadless(backend, [&] {
    // The key arrives at 100 ms, inside this wait, and must not cut it short: the clock ends at
    // the full 1,500,000 microseconds.
    WaitMs(1500);
    codes.push_back(KeyWaiting());
    codes.push_back(ReadKeyCode());
  });
  EXPECT_EQ(codes, (std::vector<int>{1, 'Y'}));
  EXPECT_EQ(backend.NowUs(), 1500000u);
}

// --- timer and speaker ------------------------------------------------------------

TEST(Timer, WaitsAdvanceTheClockByExactlyTheirLength) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    WaitMs(7);
    WaitMs(0);
    WaitMs(3000);
    WaitMs(65535);
  });
  // A wait of zero is logged too, but leaves the clock alone, so the third wait starts at 7000
  // like the second. The last starts at 7000 + 3,000,000 = 3,007,000.
  ASSERT_EQ(backend.Waits().size(), 4u);
  EXPECT_EQ(backend.Waits()[0].atUs, 0u);
  EXPECT_EQ(backend.Waits()[1].atUs, 7000u);
  EXPECT_EQ(backend.Waits()[2].atUs, 7000u);
  EXPECT_EQ(backend.Waits()[3].atUs, 3007000u);
  EXPECT_EQ(backend.Waits()[3].ms, 65535u);
  EXPECT_EQ(backend.NowUs(), 3007000u + 65535000u);
}

TEST(Speaker, TonesAreStampedWithTheTimeOfTheCall) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    WaitMs(20);
    ToneOn(524);
    WaitMs(7);
    ToneOff();
    ToneOn(262);
    WaitMs(100);
    ToneOn(330);  // a further ToneOn changes the pitch at once
    WaitMs(50);
    ToneOff();
  });
  const auto& tones = backend.Tones();
  ASSERT_EQ(tones.size(), 5u);
  // Sums of the waits so far: 20 ms, then 27, 127 and 177. Switching off is logged as 0 Hz, and
  // the two entries at 27000 must keep the order of their calls.
  const std::vector<std::pair<std::uint64_t, int>> expected = {
      {20000, 524}, {27000, 0}, {27000, 262}, {127000, 330}, {177000, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tones[i].atUs, expected[i].first) << i;
    EXPECT_EQ(tones[i].hz, expected[i].second) << i;
  }
}

// --- display ------------------------------------------------------------------------

TEST(Display, TheFrameGoesToTheBackendWithWhatChangedBeforeItTakesControl) {
  HeadlessBackend backend;
  // Gives the ReadKeyCode below something to return; with an empty script it would end the run
  // with ScriptExhausted.
  backend.Keys("k");
  std::vector<std::size_t> handedAtWait;
  // Looks from inside the wait, which shows that the frame had been handed over before the wait
  // began and not after it.
  backend.OnWait = [&](HeadlessBackend& b, std::uint32_t) {
    handedAtWait.push_back(b.FrameChanges().size());
  };
  std::vector<std::size_t> handed;  // after each service call
  RunOnHeadless(backend, [&] {
    const auto seen = [&] { handed.push_back(backend.FrameChanges().size()); };
    WaitMs(1);  // a run starts with a fresh frame: all of it is new
    seen();
    setfillstyle(SOLID_FILL, RED);
    // Both corners belong to the bar, so 10 to 19 is ten pixels each way and is reported as {10,
    // 10, 10, 10}.
    bar(10, 10, 19, 19);
    ToneOn(440);
    seen();
    ToneOff();  // nothing drawn since: nothing handed over
    seen();
    bar(30, 0, 30, 0);
    KeyWaiting();
    seen();
    ReadKeyCode();
    seen();
    bar(0, 479, 0, 479);
    RegisterBlock status{};
    // Function 3 of interrupt 0x33 asks for the mouse position and buttons. Like the other
    // services here, it hands over pending drawing first.
    status.AX = 3;
    CallInterrupt(0x33, status);
    seen();
    bar(0, 479, 0, 479);  // the same again: nothing changes
    CallInterrupt(0x33, status);
    seen();
  });
  EXPECT_EQ(handedAtWait, (std::vector<std::size_t>{1}));
  // The count grows only when something was drawn since the last hand-over: at the first wait, the
  // ToneOn, the KeyWaiting and the first mouse call.
  EXPECT_EQ(handed, (std::vector<std::size_t>{1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(backend.FrameChanges(),
            (std::vector<PixelRect>{WholeScreen, {10, 10, 10, 10}, {30, 0, 1, 1}, {0, 479, 1, 1}}));
}

// --- console ------------------------------------------------------------------------

TEST(Console, WritesBytesExactlyWithBellAndLineEnds) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    ConsoleWriteChar(7);
    ConsoleWrite("Error: ");
    ConsoleWrite("Graphics hardware not detected");
    ConsoleEndLine();
    ConsoleWrite("");
    ConsoleEndLine();
    ConsoleWriteChar(0xDB);
  });
  // The empty write adds nothing between the two line ends, and the byte 0xDB comes out as it went
  // in, without conversion to another encoding.
  EXPECT_EQ(backend.ConsoleOutput(), "\aError: Graphics hardware not detected\n\n\xDB");
}

TEST(Console, ColoursApplyFromWhereTheyWereSetAndClearsAreCounted) {
  HeadlessBackend backend;
  RunOnHeadless(backend, [] {
    ConsoleColour(7);
    ConsoleBackground(0);
    ConsoleClear();
    ConsoleEndLine();
    ConsoleColour(15);
    ConsoleWrite("Thanks");
    ConsoleEndLine();
    ConsoleColour(7);
    ConsoleBackground(1);
    ConsoleColour(0x8E);  // the blink bit is dropped
  });
  // An entry is added for each colour call, even one that changes nothing, with the number of
  // bytes written before it. The line end puts the 15 at offset 1, and "Thanks" with its own line
  // end brings the next to 8.
  const auto& log = backend.ConsoleColourLog();
  // Must be fatal: the loop below indexes the six expected entries by the length of the log.
  ASSERT_EQ(log.size(), 6u);
  struct Expected {
    std::size_t offset;
    int fg, bg;
  };
  const Expected expected[] = {{0, 7, 0}, {0, 7, 0}, {1, 15, 0}, {8, 7, 0}, {8, 7, 1}, {8, 14, 1}};
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].offset, expected[i].offset) << i;
    EXPECT_EQ(log[i].fg, expected[i].fg) << i;
    EXPECT_EQ(log[i].bg, expected[i].bg) << i;
  }
  EXPECT_EQ(backend.ConsoleClears(), 1u);
}

// --- random numbers -------------------------------------------------------------------

TEST(Random, StaysInRangeAndIsUniform) {
  HeadlessBackend backend;
  std::vector<int> counts(6, 0);
  bool inRange = true;
  RunOnHeadless(backend, [&] {
    for (int i = 0; i < 60000; ++i) {
      const int r = RandomBelow(6);
      // A value out of range is noted and skipped, since it would index outside the six counters.
      if (r < 0 || r >= 6) {
        inRange = false;
        continue;
      }
      ++counts[static_cast<std::size_t>(r)];
    }
    for (int i = 0; i < 1000; ++i) {
      // The smallest range has 0 as its one possible result, and 65535 checks that the top of a
      // 16-bit range stays excluded.
      if (RandomBelow(1) != 0) inRange = false;
      if (RandomBelow(3) > 2) inRange = false;
      if (RandomBelow(65535) > 65534) inRange = false;
    }
  });
  EXPECT_TRUE(inRange);
  // Chi-square with 5 degrees of freedom; 20.5 is the 0.1% point.
  double chi = 0;
  // Each value is expected 60000 / 6 = 10000 times. A count of 10100 would add 100 * 100 / 10000 =
  // 1 to the sum.
  for (const int c : counts) chi += (c - 10000.0) * (c - 10000.0) / 10000.0;
  EXPECT_LT(chi, 20.5);
}

TEST(Random, ZeroGivesZeroInsteadOfFailing) {
  HeadlessBackend backend;
  // Starts at -1 so that the 0 checked below has to come from the call.
  int result = -1;
  RunOnHeadless(backend, [&] { result = RandomBelow(0); });
  EXPECT_EQ(result, 0);
}

TEST(Random, SeedingFromTheClockMakesRunsDiffer) {
  HeadlessBackend backend;
  std::vector<int> first, second, unseeded1, unseeded2;
  auto draw = [](std::vector<int>& out) {
    // Sixteen draws below 1000 make it very unlikely that two different seeds give equal lists.
    for (int i = 0; i < 16; ++i) out.push_back(RandomBelow(1000));
  };
  RunOnHeadless(backend, [&] { draw(unseeded1); });
  RunOnHeadless(backend, [&] { draw(unseeded2); });
  RunOnHeadless(backend, [&] {
    SeedRandom();
    draw(first);
  });
  RunOnHeadless(backend, [&] {
    SeedRandom();
    draw(second);
  });
  EXPECT_EQ(unseeded1, unseeded2);  // every run starts from the same state
  EXPECT_NE(first, second);
  EXPECT_NE(first, unseeded1);
}

// --- command line ------------------------------------------------------------------

TEST(Arguments, CountAndTextsWithOutOfRangeIndexes) {
  HeadlessBackend backend;
  const std::string longArgument(300, 'x');
  const std::string highBytes = "\xff\x80 EASY";
  std::vector<std::string> texts;
  int count = -1;
  RunOnHeadless(backend,
                [&] {
                  count = ArgumentCount();
                  // Runs from -1 to 4, so the text of argument i lands in texts[i + 1]. The
                  // indexes -1, 0 and 4 must give empty texts.
                  for (int i = -1; i <= 4; ++i) texts.push_back(ArgumentText(i));
                },
                {"easy", longArgument.c_str(), highBytes.c_str()});
  EXPECT_EQ(count, 3);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "easy");
  // A text is cut to its first 255 characters, here from 300.
  EXPECT_EQ(texts[3], std::string(255, 'x'));
  EXPECT_EQ(texts[4], highBytes);
  EXPECT_EQ(texts[5], "");
}

TEST(Arguments, NoArgumentsAndAFreshListEveryRun) {
  HeadlessBackend backend;
  int count = -1;
  std::string first = "unset";
  // Leaves an argument behind for the second run, which passes none and must see none.
  RunOnHeadless(backend, [] {}, {"EASY"});
  RunOnHeadless(backend, [&] {
    count = ArgumentCount();
    first = ArgumentText(1);
  });
  EXPECT_EQ(count, 0);
  EXPECT_EQ(first, "");
}

TEST(UpperCase, OnlyLowerCaseLettersChange) {
  for (int c = 0; c < 256; ++c) {
    // Only the 26 ASCII letters move down by 32, as 'a' 97 to 'A' 65. Bytes from 128 up stay as
    // they are.
    const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(UpperCaseChar(static_cast<std::uint8_t>(c)), expected) << c;
  }
}

// --- exit routines --------------------------------------------------------------------

ExitRoutine savedBeforeSecond = nullptr;

void FirstRoutine() { Trace().push_back("first"); }
void SecondRoutine() {
  Trace().push_back("second");
  // The slot is empty by the time a routine runs, so the chain goes on only if the routine fills
  // it again. SelfishRoutine leaves it empty, and FirstRoutine is then not reached.
  ExitHook = savedBeforeSecond;  // hands on to the routine it replaced
}
void SelfishRoutine() { Trace().push_back("selfish"); }  // does not hand on

struct ExitCase {
  const char* name;
  bool chainSecond;  // SecondRoutine after FirstRoutine, else SelfishRoutine
  bool exits;        // ExitProgram(code) rather than returning
  int code;
  std::vector<std::string> trace;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitChain : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitChain, RunsTheRoutinesNewestFirstThenEndsWithTheCode) {
  // Static so that the lambda can read the case without capturing it.
  static ExitCase current;
  current = GetParam();
  Trace().clear();
  HeadlessBackend backend;
  const int code = RunOnHeadless(backend, [] {
    ExitHook = FirstRoutine;
    // The replaced routine must be saved before the slot is overwritten, or SecondRoutine would
    // have nothing to hand on to.
    savedBeforeSecond = ExitHook;
    ExitHook = current.chainSecond ? SecondRoutine : SelfishRoutine;
    if (current.exits) {
      Trace().push_back("exit");
      // Does not come back: the cases that exit have no "return" in their trace.
      ExitProgram(current.code);
    }
    Trace().push_back("return");
  });
  // Added after the run is over, so its place at the end of the trace shows that the exit routines
  // ran before RunOnHeadless returned.
  Trace().push_back("ended");
  EXPECT_EQ(code, current.code);
  EXPECT_EQ(Trace(), current.trace);
  EXPECT_EQ(ExitHook, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Services, ExitChain,
    ::testing::Values(ExitCase{"ChainedExit1", true, true, 1, {"exit", "second", "first", "ended"}},
                      ExitCase{"ChainedExit0", true, true, 0, {"exit", "second", "first", "ended"}},
                      ExitCase{"ChainedReturn", true, false, 0, {"return", "second", "first", "ended"}},
                      ExitCase{"UnchainedExit", false, true, 1, {"exit", "selfish", "ended"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ExitProgram, StartsFromAnEmptySlotEveryRun) {
  Trace().clear();
  HeadlessBackend backend;
  // A run that ends by an escaping exception leaves its routine behind...
  EXPECT_THROW(RunOnHeadless(backend,
                             [] {
                               ExitHook = FirstRoutine;
                               WaitMs(1);
                               ReadKeyCode();  // the script has nothing: the run is stuck
                             }),
               HeadlessBackend::ScriptExhausted);
  // ...which the next run must not inherit.
  HeadlessBackend second;
  EXPECT_EQ(RunOnHeadless(second, [] { ExitProgram(4); }), 4);
  // FirstRoutine ran neither when the exception ended the first run nor at the exit of the second.
  EXPECT_TRUE(Trace().empty());
}

TEST(RunProgram, LetsOtherExceptionsThroughAndUninstallsTheBackend) {
  HeadlessBackend::Options options;
  // An idle poll moves the clock by 1000 microseconds, so 250 of them put the failure at 250,000.
  options.maxIdlePolls = 250;
  HeadlessBackend backend(options);
  std::uint64_t stuckAt = 0;
  // Caught by hand because the time stored in the exception is checked afterwards.
  try {
    RunOnHeadless(backend, [] { ReadKeyCode(); });
    ADD_FAILURE() << "a run waiting for a key that never comes must not end";
  } catch (const HeadlessBackend::ScriptExhausted& e) {
    stuckAt = e.atUs;
  }
  EXPECT_EQ(stuckAt, 250000u);  // one virtual millisecond per idle poll
  EXPECT_EQ(InstalledBackend(), nullptr);
}

TEST(RunProgram, PutsBackTheBackendInstalledBefore) {
  HeadlessBackend outer;
  HeadlessBackend inner;
  InstallBackend(&outer);
  Backend* during = nullptr;
  RunOnHeadless(inner, [&] { during = &CurrentBackend(); });
  EXPECT_EQ(during, &inner);
  EXPECT_EQ(InstalledBackend(), &outer);
  // Takes out the outer backend while it still exists, so no pointer to a destroyed local stays
  // installed.
  InstallBackend(nullptr);
}

// --- close requests -------------------------------------------------------------------

void OrderlyEnd() {
  Trace().push_back("handler");
  ConsoleWrite("farewell");
  WaitMs(10);  // a second request during the orderly end is ignored
  Trace().push_back("handler done");
  ExitProgram(0);
}

// Comes back without calling ExitProgram; the run must end with code 0 all the same.
void ReturningHandler() { Trace().push_back("handler"); }

TEST(CloseRequest, RunsTheHandlerOnceThenTheExitRoutines) {
  Trace().clear();
  HeadlessBackend backend;
  backend.CloseAt(30);
  // Falls inside the 10 ms wait of OrderlyEnd, which lasts from 30 to 40 ms.
  backend.CloseAt(35);
  const int code = RunOnHeadless(backend, [] {
    ExitHook = FirstRoutine;
    SetCloseHandler(OrderlyEnd);
    // Has no way out of its own, so the run ends only if the read notices the close request.
    for (;;) ReadKeyCode();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"handler", "handler done", "first"}));
  EXPECT_EQ(backend.ConsoleOutput(), "farewell");
  EXPECT_EQ(backend.NowUs(), 40000u);
}

TEST(CloseRequest, WithoutAHandlerEndsWithZero) {
  Trace().clear();
  HeadlessBackend backend;
  backend.KeysAt(5, "x");
  backend.CloseAt(5);
  std::vector<int> keys;
  const int code = RunOnHeadless(backend, [&] {
    ExitHook = FirstRoutine;
    for (;;) {
      if (KeyWaiting()) keys.push_back(ReadKeyCode());
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(keys.empty());  // the request came with the key and wins
  EXPECT_EQ(Trace(), (std::vector<std::string>{"first"}));
}

TEST(CloseRequest, IsSeenDuringWaitsAndMousePollsAndAHandlerThatReturnsStillEnds) {
  for (const int where : {0, 1}) {
    Trace().clear();
    HeadlessBackend backend;
    backend.CloseAt(100);
    // Static so that the lambda can read it without capturing it; set anew for each of the two
    // places.
    static int place;
    place = where;
    const int code = RunOnHeadless(backend, [] {
      SetCloseHandler(ReturningHandler);
      if (place == 0) {
        // The request at 100 ms falls inside this wait, and the program must not go on after it.
        WaitMs(3000);
      } else {
        RegisterBlock regs{};
        for (;;) {
          // Set again before each call, so that the request stays the same whatever the last call
          // left in the registers.
          regs.AX = 3;
          CallInterrupt(0x33, regs);
        }
      }
      Trace().push_back("went on");
    });
    EXPECT_EQ(code, 0) << where;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"handler"})) << where;
  }
}

// --- watching the polls ----------------------------------------------------------------

int watchedPolls = 0;
void CountPoll() { ++watchedPolls; }

// A run played from its journal at once never reaches the backend: the
// watcher sees its polls all the same, one for each poll of the run recorded.
TEST(WatchPolls, TheWatcherSeesEveryPollAlsoOfARunPlayedAtOnce) {
  const auto program = [] {
    WaitMs(10);
    (void)ReadKeyCode();
    WaitMs(20);
  };
  // Stays in place over both runs until it is taken away below, so the counter is set to zero
  // before each run.
  WatchPolls(CountPoll);
  HeadlessBackend live;
  live.KeysAt(40, "y");
  int livePolls = 0;
  // Counts on the backend's side, to be compared with what the watcher counted during the live
  // run.
  live.OnPoll = [&livePolls](HeadlessBackend&) { ++livePolls; };
  journal_test::MemorySink sink;
  RunJournal record;
  record.record = &sink;
  watchedPolls = 0;
  EXPECT_EQ(RunOnHeadless(live, program, {}, record), 0);
  EXPECT_GE(livePolls, 3);
  EXPECT_EQ(watchedPolls, livePolls);

  Journal journal;
  // Checked first because back() on an empty list is undefined. The last save is the one that is
  // played.
  ASSERT_FALSE(sink.saves.empty());
  ASSERT_EQ(ReadJournal(sink.saves.back().bytes, journal), JournalError::None);
  HeadlessBackend again;
  int againPolls = 0;
  again.OnPoll = [&againPolls](HeadlessBackend&) { ++againPolls; };
  RunJournal play;
  // The journal is passed by pointer and has to outlive the run. No key is scripted for this
  // backend, so the one that the program reads has to come from the journal.
  play.play = &journal;
  play.pace = JournalPace::AtOnce;
  watchedPolls = 0;
  EXPECT_EQ(RunOnHeadless(again, program, {}, play), 0);
  // None of the polls got as far as the backend, yet the watcher must count as many as in the live
  // run.
  EXPECT_EQ(againPolls, 0);
  EXPECT_EQ(watchedPolls, livePolls);

  // Watched no longer.
  WatchPolls(nullptr);
  HeadlessBackend unwatched;
  // Arrives during the first wait of 10 ms, so the program's read finds a key and the run ends
  // normally.
  unwatched.KeysAt(5, "y");
  watchedPolls = 0;
  EXPECT_EQ(RunOnHeadless(unwatched, program), 0);
  EXPECT_EQ(watchedPolls, 0);
}

// --- software interrupt -----------------------------------------------------------------

TEST(Interrupt, NumbersOtherThanTheMouseLeaveTheRegistersAlone) {
  HeadlessBackend backend;
  // Includes 0x32 and 0x34, the direct neighbours of the mouse's 0x33.
  for (const int n : {0x00, 0x10, 0x16, 0x21, 0x32, 0x34, 0xFF}) {
    // Ten different values, so that a changed register and two swapped ones would both show in the
    // byte comparison.
    RegisterBlock regs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    RunOnHeadless(backend, [&] { CallInterrupt(static_cast<std::uint8_t>(n), regs); });
    const RegisterBlock same{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(0, std::memcmp(&regs, &same, sizeof regs)) << n;
  }
}

}  // namespace
