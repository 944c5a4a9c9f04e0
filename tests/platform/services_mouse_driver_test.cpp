// The platform's mouse driver behind interrupt 33h, functions 0 to 4, on the
// headless backend.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "support/headless_run.h"

namespace {

// Calls interrupt 33h with register blocks, as a DOS program would, and checks the registers that
// come back, the pointer of a headless backend and the driver's call log. The backend supplies the
// mouse input and also shows the effect of calls that hide, show or move the pointer. Each test
// begins with a new backend that has a mouse; Start can be called again for one without. Call
// reuses one register block and sets only AX, CX and DX, so the other registers carry over from
// the call before.
class MouseDriver : public ::testing::Test {
 protected:
  void Start(bool mouse) {
    HeadlessBackend::Options options;
    options.mouse = mouse;
    backend_ = std::make_unique<HeadlessBackend>(options);
    AttachHeadless(*backend_);
    // The driver keeps its state and log outside the backend, so a new backend alone would not
    // clear them.
    ResetMouseDriver();
  }
  void SetUp() override { Start(true); }
  // Runs before the fixture's members are destroyed, so the backend is detached while it still
  // exists.
  void TearDown() override { DetachHeadless(); }

  RegisterBlock Call(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    regs_.AX = function;
    regs_.CX = cx;
    regs_.DX = dx;
    CallInterrupt(0x33, regs_);
    return regs_;
  }

  MouseDriverLogOn driverLog_;
  std::unique_ptr<HeadlessBackend> backend_;
  RegisterBlock regs_{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA};
};

TEST_F(MouseDriver, ResetAnswersInstalledWithThreeButtonsAndHidesThePointer) {
  // Shown first, so that the hidden pointer below can only come from the reset.
  backend_->SetPointerVisible(true);
  const RegisterBlock out = Call(0);
  EXPECT_EQ(out.AX, 0xFFFF);
  EXPECT_EQ(out.BX, 3);
  EXPECT_FALSE(backend_->PointerVisible());
}

TEST_F(MouseDriver, WithoutAMouseEveryCallLeavesTheRegistersAsTheyWere) {
  Start(false);
  for (const std::uint16_t function : std::initializer_list<std::uint16_t>{0, 1, 2, 3, 4}) {
    // A fresh block for each function, compared as a whole afterwards, so a change to any register
    // is noticed.
    RegisterBlock regs{function, 0x2222, 0x0010, 0x0020, 5, 6, 7, 8, 9, 10};
    const RegisterBlock before = regs;
    CallInterrupt(0x33, regs);
    EXPECT_EQ(0, std::memcmp(&regs, &before, sizeof regs)) << function;
  }
  EXPECT_FALSE(backend_->PointerVisible());
  // Calls are logged even when no mouse answers them.
  EXPECT_EQ(MouseDriverCallLog(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4}));
}

struct VisibilityCase {
  const char* calls;  // 0 reset, 1 show, 2 hide
  bool visible;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.calls; }

class MouseVisibility : public MouseDriver, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(MouseVisibility, CountsHidesAndShowsLikeTheClassicDriver) {
  // Each digit is a function number: '2' - '0' is 2, the hide call.
  for (const char* c = GetParam().calls; *c != '\0'; ++c) Call(static_cast<std::uint16_t>(*c - '0'));
  EXPECT_EQ(backend_->PointerVisible(), GetParam().visible) << GetParam().calls;
}

// A reset leaves the pointer one show short of visible, and each hide adds one more. After "02" it
// is two short, so "021" stays hidden and "0211" shows it; "022" needs three shows.
INSTANTIATE_TEST_SUITE_P(Sequences, MouseVisibility,
                         ::testing::Values(VisibilityCase{"0", false}, VisibilityCase{"01", true},
                                           VisibilityCase{"011", true},    // capped at visible
                                           VisibilityCase{"0112", false},  // so one hide hides
                                           VisibilityCase{"021", false},   // two shows needed
                                           VisibilityCase{"0211", true}, VisibilityCase{"022111", true},
                                           VisibilityCase{"01210", false}),
                         [](const auto& p) { return std::string("Calls") + p.param.calls; });

TEST_F(MouseDriver, StatusGivesButtonsAndLogicalPosition) {
  Call(0);
  struct Case {
    std::uint16_t buttons;
    int x, y;
    int wantX, wantY;
  };
  // Positions off the screen are brought to its nearest edge: -4, 900 is reported as 0, 479, while
  // the button bits pass unchanged.
  const Case cases[] = {{0, 0, 0, 0, 0},         {1, 319, 239, 319, 239}, {2, 639, 479, 639, 479},
                        {3, 100, 200, 100, 200}, {4, 5, 6, 5, 6},         {7, -4, 900, 0, 479},
                        {0, 700, -1, 639, 0}};
  for (const Case& c : cases) {
    backend_->Mouse(c.buttons, c.x, c.y);
    // Polled after every change, because a press that no poll has seen would still be reported
    // later.
    const RegisterBlock out = Call(3);
    EXPECT_EQ(out.AX, 3);
    EXPECT_EQ(out.BX, c.buttons);
    EXPECT_EQ(out.CX, c.wantX);
    EXPECT_EQ(out.DX, c.wantY);
  }
}

TEST_F(MouseDriver, AClickQuickerThanThePollingIsReportedOnce) {
  Call(0);
  backend_->Mouse(1, 10, 10);
  // Press and release both come before the first poll, so the driver must remember the press,
  // report it once and then forget it.
  backend_->Mouse(0, 10, 10);
  EXPECT_EQ(Call(3).BX, 1);
  EXPECT_EQ(Call(3).BX, 0);
  backend_->Mouse(2, 10, 10);  // held: reported while held
  EXPECT_EQ(Call(3).BX, 2);
  EXPECT_EQ(Call(3).BX, 2);
}

TEST_F(MouseDriver, PlaceMovesThePointerThatStatusThenReports) {
  Call(0);
  Call(4, 319, 239);
  EXPECT_EQ(backend_->MouseNow().X, 319);
  EXPECT_EQ(backend_->MouseNow().Y, 239);
  RegisterBlock out = Call(3);
  EXPECT_EQ(out.CX, 319);
  EXPECT_EQ(out.DX, 239);
  // CX has to be read as signed: 0xFFF6 is 65526 - 65536 = -10 and ends at 0. Read as unsigned it
  // would end at the right edge, 639.
  Call(4, 0xFFF6, 5000);  // -10 and far below: kept on the screen
  out = Call(3);
  EXPECT_EQ(out.CX, 0);
  EXPECT_EQ(out.DX, 479);
}

TEST_F(MouseDriver, OtherFunctionsChangeNothingButAreLogged) {
  Call(0);
  for (const std::uint16_t function : std::initializer_list<std::uint16_t>{5, 7, 0x0C, 0x21, 0xFFFF}) {
    RegisterBlock regs{function, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const RegisterBlock before = regs;
    CallInterrupt(0x33, regs);
    EXPECT_EQ(0, std::memcmp(&regs, &before, sizeof regs)) << function;
  }
  // The leading 0 is the reset at the start of the test, which is logged like any other call.
  EXPECT_EQ(MouseDriverCallLog(), (std::vector<std::uint16_t>{0, 5, 7, 0x0C, 0x21, 0xFFFF}));
  ResetMouseDriver();
  EXPECT_TRUE(MouseDriverCallLog().empty());
}

TEST_F(MouseDriver, PollingTheStatusYieldsWhileNothingChanges) {
  Call(0);
  // Scripts a press of button 1 at 10, 20 for 40 virtual milliseconds, which is 40000 on the
  // microsecond clock below.
  backend_->MouseAt(40, 1, 10, 20);
  int polls = 0;
  RegisterBlock out{};
  do {
    out = Call(3);
    // The limit of 1000 polls ends the loop even if the clock never moves, so that shows as a
    // failure and not as a hang.
    ++polls;
  } while (out.BX == 0 && polls < 1000);
  EXPECT_EQ(out.BX, 1);
  EXPECT_EQ(out.CX, 10);
  EXPECT_EQ(backend_->NowUs(), 40000u);  // the idle jumped to the scripted click
  EXPECT_LT(polls, 5);
  // A button held: nothing new, so each poll yields one virtual millisecond.
  const std::uint64_t before = backend_->NowUs();
  Call(3);
  Call(3);
  // Two polls of 1000 microseconds each.
  EXPECT_EQ(backend_->NowUs(), before + 2000);
}

}  // namespace
