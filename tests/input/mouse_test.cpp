// The mouse interface against the platform's driver on interrupt 33h.
#include "input/mouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "support/headless_run.h"
#include "support/screen_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using MouseTest = ScreenTest;

// The fixture has already done the start-up reset before the body runs. The whole log is read
// here, not just the calls since a mark, so that reset, function 0, must be its one entry.
TEST_F(MouseTest, StartUpResetFindsTheMouseAndLeavesThePointerHidden) {
  EXPECT_THAT(MouseDriverCallLog(), ElementsAre(0));
  EXPECT_TRUE(Mouse.MouseInstalled());
  EXPECT_FALSE(PointerShown);
  EXPECT_FALSE(Backend().PointerVisible());
  EXPECT_EQ(ExitHook, &MouseExit);
}

TEST_F(MouseTest, WithoutADriverNoMouseIsFound) {
  HeadlessBackend::Options options;
  options.mouse = false;
  // Starts again without a mouse. The log then holds one reset, not two, so the fixture's first
  // start must not show in it.
  Start(options);
  EXPECT_FALSE(Mouse.MouseInstalled());
  EXPECT_THAT(MouseDriverCallLog(), ElementsAre(0));
}

// A sequence of visibility requests and what the driver must see.
struct VisibilityCase {
  std::string name;
  std::string requests;  // 's' MouseShow, 'h' MouseHide, from a hidden pointer
  // Function numbers of interrupt 33h in call order: 1 shows the pointer, 2 hides it.
  std::vector<std::uint16_t> driverCalls;
  bool visibleAfter;
  friend void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }
};

class MouseVisibilityTest : public ScreenTest, public ::testing::WithParamInterface<VisibilityCase> {};

// The driver itself counts hides and wants a show for each one. PointerShown keeps that count at
// one level by dropping requests that change nothing: in "shhs" the second hide never reaches the
// driver, so a single show is enough to bring the pointer back.
TEST_P(MouseVisibilityTest, DriverSeesOneLevelOfHiding) {
  const VisibilityCase& c = GetParam();
  for (char request : c.requests) {
    if (request == 's') Mouse.MouseShow();
    if (request == 'h') Mouse.MouseHide();
  }
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAreArray(c.driverCalls));
  EXPECT_EQ(PointerShown, c.visibleAfter);
  EXPECT_EQ(Backend().PointerVisible(), c.visibleAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, MouseVisibilityTest,
    ::testing::Values(VisibilityCase{"HideOnHiddenPointerIssuesNothing", "h", {}, false},
                      VisibilityCase{"ShowTwiceIssuesOneShow", "ss", {1}, true},
                      VisibilityCase{"HideHideShowIssuesOneHideAndOneShow", "shhs", {1, 2, 1}, true},
                      VisibilityCase{"ShowHideLeavesItHidden", "sh", {1, 2}, false},
                      VisibilityCase{"ManyHidesThenOneShowBringsItBack", "shhhhs", {1, 2, 1}, true},
                      VisibilityCase{"AlternatingRequestsAllReachTheDriver", "shshs", {1, 2, 1, 2, 1}, true}),
    [](const auto& p) { return p.param.name; });

struct StatusCase {
  // A bit mask, so 3 is 1 + 2, left and right held together.
  std::uint16_t buttons;
  int x, y;
  friend void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.buttons << " at " << c.x << "," << c.y;
  }
};

class MouseStatusTest : public ScreenTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(MouseStatusTest, GivesButtonsThenVerticalThenHorizontal) {
  const StatusCase& c = GetParam();
  Backend().Mouse(c.buttons, c.x, c.y);
  // No case expects -1, so an output that MouseStatus fails to write shows up even where the right
  // answer is 0.
  std::int16_t buttons = -1, y = -1, x = -1;
  Mouse.MouseStatus(buttons, y, x);
  EXPECT_EQ(buttons, c.buttons);
  EXPECT_EQ(y, c.y);
  EXPECT_EQ(x, c.x);
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAre(3));
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseStatusTest,
                         ::testing::Values(StatusCase{0, 100, 200},  // none
                                           StatusCase{1, 0, 0},      // left
                                           StatusCase{2, 639, 479},  // right
                                           StatusCase{3, 17, 400},   // both
                                           StatusCase{4, 320, 1}));  // middle

TEST_F(MouseTest, MoveToTakesTheVerticalPositionFirst) {
  Mouse.MouseMoveTo(239, 319);
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAre(4));
  // The vertical position is passed first but belongs in DX, with the horizontal in CX. The two
  // values differ, so a swap would fail here.
  EXPECT_EQ(MouseRegs.CX, 319);
  EXPECT_EQ(MouseRegs.DX, 239);
  EXPECT_EQ(Backend().MouseNow().X, 319);
  EXPECT_EQ(Backend().MouseNow().Y, 239);

  std::int16_t buttons = -1, y = -1, x = -1;
  Mouse.MouseStatus(buttons, y, x);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
}

TEST_F(MouseTest, MoveToLeavesTheOtherRegistersAsEarlierCallsLeftThem) {
  // The shared block keeps what earlier calls left in the other fields.
  MouseRegs.SI = 0x1234;
  Mouse.MouseMoveTo(10, 20);
  EXPECT_EQ(MouseRegs.SI, 0x1234);
  // Function 4 returns nothing in AX, so the function number is still there after the call.
  EXPECT_EQ(MouseRegs.AX, 4);
}

// --- the exit routine, on whole program runs --------------------------------

std::vector<std::string> exitOrder;
// Compared with the final log length, this shows whether any driver call came after the earlier
// routine.
std::size_t driverCallsWhenEarlierRoutineRan = 0;

void EarlierExitRoutine() {
  exitOrder.push_back("earlier");
  driverCallsWhenEarlierRoutineRan = MouseDriverCallLog().size();
}

struct ExitCase {
  std::string name;
  bool mouse;
  int code;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class MouseExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(MouseExitTest, ResetsTheDriverAndThenRunsTheEarlierRoutine) {
  const MouseDriverLogOn driverLog;
  const ExitCase& c = GetParam();
  // These globals outlive a case, so each run must clear what the one before it recorded.
  exitOrder.clear();
  driverCallsWhenEarlierRoutineRan = 0;
  HeadlessBackend::Options options;
  options.mouse = c.mouse;
  HeadlessBackend backend(options);

  // The lambda captures nothing and can reach only a static. It is assigned separately because an
  // initialiser would run once, leaving the first case's code in place for the later ones.
  static int exitCode;
  exitCode = c.code;
  const int result = RunOnHeadless(backend, [] {
    // Must come before MouseReset, which puts MouseExit in ExitHook and has it go on to the
    // routine found there. Set afterwards, this would replace MouseExit and the closing reset
    // would be lost.
    ExitHook = EarlierExitRoutine;
    MouseReset();
    if (Mouse.MouseInstalled()) Mouse.MouseShow();
    ExitProgram(exitCode);
  });

  EXPECT_EQ(result, c.code);
  EXPECT_THAT(exitOrder, ElementsAre("earlier"));
  // With a mouse: start-up reset, show, reset on exit. Without one the show is skipped, but both
  // resets are still issued.
  const std::vector<std::uint16_t> expected =
      c.mouse ? std::vector<std::uint16_t>{0, 1, 0} : std::vector<std::uint16_t>{0, 0};
  EXPECT_THAT(MouseDriverCallLog(), ElementsAreArray(expected));
  // The driver had been reset once more before the earlier routine ran.
  EXPECT_EQ(driverCallsWhenEarlierRoutineRan, MouseDriverCallLog().size());
  // The pointer was still shown when the program ended, so with a mouse it is the exit reset that
  // hides it.
  EXPECT_FALSE(backend.PointerVisible());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, MouseExitTest,
                         ::testing::Values(ExitCase{"NormalEndWithMouse", true, 0},
                                           ExitCase{"ErrorExitWithMouse", true, 1},
                                           ExitCase{"ErrorExitWithoutMouse", false, 1}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
