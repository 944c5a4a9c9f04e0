// The headless backend itself: its virtual clock, the script and the logs.
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/platform_util.h"

namespace {

using platform_test::Drain;

// Scripts input on a HeadlessBackend ahead of time, moves its virtual clock and checks what came
// out. Steps are given in milliseconds while the clock and the logs count in microseconds, so a
// wait of 30 reads back as 30000. A step first falls due, when Wait or Idle moves the clock, and
// then reaches the keys or the mouse state, when Wait or a later Pump delivers it. Each test
// builds its own backend, so no clock, script or log carries over.
TEST(HeadlessClock, WaitAdvancesVirtualTimeAndDeliversWhatFellDueMeanwhile) {
  HeadlessBackend backend;
  backend.KeysAt(10, "a");
  backend.MouseAt(20, 2, 30, 40);
  backend.CloseAt(30);
  // One millisecond past the end of the wait, so this step must stay in the script; the close at
  // 30 falls exactly on the end and still counts as due.
  backend.KeysAt(31, "b");
  backend.Wait(30);
  EXPECT_EQ(backend.NowUs(), 30000u);
  EXPECT_EQ(Drain(backend), "a");
  EXPECT_EQ(backend.MouseNow().Buttons, 2);
  EXPECT_EQ(backend.MouseNow().X, 30);
  EXPECT_TRUE(backend.TakeCloseRequest());
  EXPECT_FALSE(backend.TakeCloseRequest());  // reading clears it
  EXPECT_EQ(backend.PendingSteps(), 1u);
  ASSERT_EQ(backend.Waits().size(), 1u);
  // The log keeps the moment a wait began, 0, and not the 30000 it ended at.
  EXPECT_EQ(backend.Waits()[0].atUs, 0u);
  EXPECT_EQ(backend.Waits()[0].ms, 30u);
}

TEST(HeadlessClock, PopKeyCodeAndPumpNeverAdvanceTime) {
  HeadlessBackend backend;
  backend.KeysAt(5, "x");
  backend.Pump();
  std::uint8_t code = 0;
  EXPECT_FALSE(backend.PopKeyCode(code));
  EXPECT_EQ(backend.NowUs(), 0u);
  // Moving the clock and delivering are separate: Idle makes the step due, but the code can't be
  // popped before the next Pump.
  backend.Idle();  // jumps to the step...
  EXPECT_EQ(backend.NowUs(), 5000u);
  EXPECT_FALSE(backend.PopKeyCode(code));  // ...which the next pump delivers
  backend.Pump();
  EXPECT_TRUE(backend.PopKeyCode(code));
  EXPECT_EQ(code, 'x');
  EXPECT_EQ(backend.NowUs(), 5000u);
}

TEST(HeadlessScript, StepsComeInTimeOrderAndInPushOrderAtTheSameTime) {
  HeadlessBackend backend;
  backend.KeysAt(50, "late");
  backend.KeysAt(20, "early");
  backend.Keys("now");
  // Arrives as two codes, a zero and then 75 (0x4B), queued behind "now" because both are due at
  // once.
  backend.ExtendedKey(75);
  backend.KeysAt(20, "-also");
  backend.Wait(100);
  // The length 5 is spelled out because the text holds a zero byte, where a plain C string would
  // end: three letters, the zero and 0x4B.
  EXPECT_EQ(Drain(backend), std::string("now\0\x4B", 5) + "early-alsolate");
}

TEST(HeadlessScript, StepsForThePastAreDueAtOnce) {
  HeadlessBackend backend;
  backend.Wait(1000);
  // The clock already stands at 1000 ms, so a step for 10 ms is overdue and one Pump delivers it
  // with no further wait.
  backend.KeysAt(10, "z");
  backend.Pump();
  EXPECT_EQ(Drain(backend), "z");
}

TEST(HeadlessIdle, CallsOnIdleWhenNothingIsScriptedAndCountsEmptyPolls) {
  HeadlessBackend::Options options;
  // The third empty Idle in a row throws ScriptExhausted, which keeps a run without input from
  // looping forever.
  options.maxIdlePolls = 3;
  HeadlessBackend backend(options);
  int idleCalls = 0;
  backend.OnIdle = [&](HeadlessBackend& b) {
    // The 7 is a time on the clock, not a delay from now: set at 1 ms, the key still falls due at
    // 7 ms.
    if (++idleCalls == 2) b.KeysAt(7, "k");  // answers late, on the virtual clock
  };
  backend.Idle();  // nothing: one millisecond passes
  EXPECT_EQ(backend.NowUs(), 1000u);
  EXPECT_EQ(backend.IdlePollsInARow(), 1u);
  backend.Idle();  // OnIdle scripts a key: no time passes here
  EXPECT_EQ(backend.NowUs(), 1000u);
  backend.Idle();  // the script has a step: jump to it
  EXPECT_EQ(backend.NowUs(), 7000u);
  backend.Pump();
  EXPECT_EQ(Drain(backend), "k");
  EXPECT_EQ(backend.IdlePollsInARow(), 0u);
  backend.Idle();
  backend.Idle();
  try {
    backend.Idle();
    ADD_FAILURE() << "the third empty poll in a row must end the run";
  } catch (const HeadlessBackend::ScriptExhausted& e) {
    // Three empty polls of 1 ms each after the jump to 7000 make 10000, so the poll that throws
    // has its millisecond counted too.
    EXPECT_EQ(e.atUs, 10000u);
  }
  // Two calls before the key and three after it; the Idle that jumped to the scripted step made
  // none.
  EXPECT_EQ(idleCalls, 5);
}

TEST(HeadlessIdle, OnWaitSeesTheMomentBeforeTheClockMoves) {
  HeadlessBackend backend;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;
  backend.OnWait = [&](HeadlessBackend& b, std::uint32_t ms) { seen.emplace_back(b.NowUs(), ms); };
  backend.Wait(100);
  backend.Wait(1500);
  // The second wait starts where the first ended: 100 ms is 100000 us.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 100}, {100000, 1500}}));
}

TEST(HeadlessDevices, OptionsDecideAdapterDisplayAndMouse) {
  HeadlessBackend::Options options;
  options.adapter = Adapter::Ega;
  options.mouse = false;
  options.displayFails = true;
  HeadlessBackend failing(options);
  EXPECT_EQ(failing.DetectAdapter(), Adapter::Ega);
  EXPECT_FALSE(failing.MouseAvailable());
  EXPECT_FALSE(failing.OpenDisplay());
  EXPECT_FALSE(failing.DisplayOpen());

  HeadlessBackend working;
  EXPECT_EQ(working.DetectAdapter(), Adapter::Vga);
  EXPECT_TRUE(working.MouseAvailable());
  EXPECT_TRUE(working.OpenDisplay());
  EXPECT_TRUE(working.DisplayOpen());
  working.CloseDisplay();
  EXPECT_FALSE(working.DisplayOpen());
}

TEST(HeadlessDevices, AClickBetweenTwoStatusCallsIsReportedOnce) {
  HeadlessBackend backend;
  backend.Mouse(1, 5, 5);
  backend.Mouse(0, 6, 6);
  backend.Pump();
  // MouseNow gives the latest state, and the release has already overwritten the press.
  EXPECT_EQ(backend.MouseNow().Buttons, 0);
  EXPECT_EQ(backend.ReadMouse().Buttons, 1);
  // Reading doesn't use the click up; it stays reported until TakeMouseStatus, after which the
  // buttons read as released.
  EXPECT_EQ(backend.ReadMouse().Buttons, 1);
  backend.TakeMouseStatus();
  EXPECT_EQ(backend.ReadMouse().Buttons, 0);
  EXPECT_EQ(backend.ReadMouse().X, 6);
}

TEST(HeadlessDevices, PointerWarpKeepsTheButtonsAndVisibilityIsRecorded) {
  HeadlessBackend backend;
  backend.Mouse(1, 5, 5);
  backend.Pump();
  backend.WarpPointer(319, 239);
  EXPECT_EQ(backend.ReadMouse().Buttons, 1);
  EXPECT_EQ(backend.ReadMouse().X, 319);
  EXPECT_EQ(backend.ReadMouse().Y, 239);
  EXPECT_FALSE(backend.PointerVisible());
  backend.SetPointerVisible(true);
  EXPECT_TRUE(backend.PointerVisible());
}

TEST(HeadlessLogs, TonesAndConsoleAreRecordedAsGiven) {
  HeadlessBackend backend;
  backend.SetTone(440, 12);
  backend.SetTone(0, 34);
  backend.ConsoleText("ab");
  backend.ConsoleColours(15, 1);
  backend.ConsoleText("c\n");
  backend.ConsoleClearScreen();
  ASSERT_EQ(backend.Tones().size(), 2u);
  EXPECT_EQ(backend.Tones()[0].hz, 440);
  EXPECT_EQ(backend.Tones()[0].atUs, 12u);
  EXPECT_EQ(backend.Tones()[1].hz, 0);
  EXPECT_EQ(backend.ConsoleOutput(), "abc\n");
  ASSERT_EQ(backend.ConsoleColourLog().size(), 1u);
  // The offset is the length of the console text so far: the colours changed after "ab", so 2.
  EXPECT_EQ(backend.ConsoleColourLog()[0].offset, 2u);
  EXPECT_EQ(backend.ConsoleColourLog()[0].fg, 15);
  EXPECT_EQ(backend.ConsoleColourLog()[0].bg, 1);
  // Clearing the screen is only counted; the text recorded before it stays in ConsoleOutput.
  EXPECT_EQ(backend.ConsoleClears(), 1u);
}

TEST(HeadlessLogs, SnapshotWritesTheFrameAsPng) {
  HeadlessBackend backend;
  const platform_test::TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.File("frame.png");
  ASSERT_TRUE(backend.SnapshotPng(path));
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Signature 8, chunk length 4, chunk type 4, width 4 and height 4 make 24 bytes; the checks
  // below need them all.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The header's width and height: 640 x 480.
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
  EXPECT_FALSE(backend.SnapshotPng(dir.File("no-such-directory/frame.png")));
}

}  // namespace
