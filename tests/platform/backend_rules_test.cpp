// The rules every backend shares, kept once in Backend: the key queue, the
// pointer held on the screen, the press latch and what counts as a change
// since the last mouse status. A minimal backend that only reports facts
// shows them without any device behind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/backend.h"
#include "support/platform_util.h"

namespace {

using platform_test::Drain;

class FactsOnly : public Backend {
 public:
  explicit FactsOnly(bool mouse = true) {
    if (!mouse) ReportNoMouse();
  }
  using Backend::ReportButtonDown;
  using Backend::ReportButtonUp;
  using Backend::ReportKeyCodes;
  using Backend::ReportPointer;
  int placed = 0;

  Adapter DetectAdapter() override { return Adapter::Vga; }
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  std::uint64_t NowUs() override { return 0; }
  void Wait(std::uint32_t) override {}
  void Pump() override {}
  void Idle() override {}
  void SetPointerVisible(bool) override {}
  void SetTone(std::uint16_t, std::uint64_t) override {}
  void ConsoleText(std::string_view) override {}
  void ConsoleColours(std::uint8_t, std::uint8_t) override {}
  void ConsoleClearScreen() override {}

 private:
  void PointerPlaced() override { ++placed; }
};

TEST(BackendRules, KeyCodesComeOutInTheOrderReported) {
  FactsOnly backend;
  backend.ReportKeyCodes("ab");
  backend.ReportKeyCodes(std::string_view("\0\x48", 2));
  backend.ReportKeyCodes("");
  backend.ReportKeyCodes("c");
  EXPECT_EQ(Drain(backend), std::string("ab\0\x48" "c", 5));
  std::uint8_t code = 0;
  EXPECT_FALSE(backend.PopKeyCode(code));
}

TEST(BackendRules, ThePointerIsHeldOnTheScreenReportedOrPlaced) {
  struct Case {
    int x, y, heldX, heldY;
  };
  const Case cases[] = {{0, 0, 0, 0},         {639, 479, 639, 479}, {640, 480, 639, 479},
                        {-1, -1, 0, 0},       {-5000, 9000, 0, 479}, {320, -3, 320, 0}};
  for (const Case& c : cases) {
    FactsOnly backend;
    backend.ReportPointer(c.x, c.y);
    EXPECT_EQ(backend.ReadMouse().X, c.heldX) << "reported " << c.x << "," << c.y;
    EXPECT_EQ(backend.ReadMouse().Y, c.heldY) << "reported " << c.x << "," << c.y;
    backend.WarpPointer(c.x, c.y);
    EXPECT_EQ(backend.ReadMouse().X, c.heldX) << "placed " << c.x << "," << c.y;
    EXPECT_EQ(backend.ReadMouse().Y, c.heldY) << "placed " << c.x << "," << c.y;
    EXPECT_EQ(backend.placed, 1);
  }
}

TEST(BackendRules, AStatusSeesAQuickClickOnceAndChangesAreThoseSinceIt) {
  FactsOnly backend;
  EXPECT_FALSE(backend.MouseChangedSinceStatus());
  backend.ReportButtonDown(1);
  backend.ReportButtonUp(1);
  EXPECT_TRUE(backend.MouseChangedSinceStatus());  // a press came and went
  EXPECT_EQ(backend.ReadMouse().Buttons, 1);
  EXPECT_EQ(backend.TakeMouseStatus().Buttons, 1);
  EXPECT_EQ(backend.ReadMouse().Buttons, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());

  backend.ReportButtonDown(2);
  EXPECT_TRUE(backend.MouseChangedSinceStatus());
  EXPECT_EQ(backend.TakeMouseStatus().Buttons, 2);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // held, as the status saw it

  backend.ReportPointer(10, 0);
  EXPECT_TRUE(backend.MouseChangedSinceStatus());
  backend.ReportPointer(0, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // back where it was
  backend.ReportPointer(700, 0);
  backend.TakeMouseStatus();
  backend.ReportPointer(800, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // held at the same edge
}

TEST(BackendRules, AMouseIsThereUnlessTheBackendReportsNone) {
  EXPECT_TRUE(FactsOnly().MouseAvailable());
  EXPECT_FALSE(FactsOnly(false).MouseAvailable());
}

}  // namespace
