// The rules every backend shares, kept once in Backend: the key queue, the
// pointer held on the screen, the press latch and what counts as a change
// since the last mouse status. A minimal backend that only reports facts
// shows them without any device behind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "support/platform_util.h"

namespace {

using platform_test::Drain;

// Implements the device side with empty bodies and a clock fixed at 0, so whatever a test observes
// comes from the base class. The using declarations make the Report functions callable from the
// tests, which play the part of the device code.
class FactsOnly : public Backend {
 public:
  explicit FactsOnly(bool mouse = true) {
    if (!mouse) ReportNoMouse();
  }
  using Backend::ReportButtonDown;
  using Backend::ReportButtonUp;
  using Backend::ReportCloseRequest;
  using Backend::ReportKeyCodes;
  using Backend::ReportPointer;
  // Counts PointerPlaced calls. A warp or a pointer fact from the journal raises it; ReportPointer
  // does not.
  int placed = 0;

  Adapter DetectAdapter() override { return Adapter::Vga; }
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void PresentFrame(const Frame&, const PixelRect&) override {}
  std::uint64_t NowUs() override { return 0; }
  void Wait(std::uint32_t) override {}
  void Pump() override {}
  void Idle() override {}
  void SetProgramTime(std::uint64_t) override {}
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
  // The explicit length is needed: built from the bare literal, the view would end at the leading
  // zero and hold nothing.
  backend.ReportKeyCodes(std::string_view("\0\x48", 2));
  backend.ReportKeyCodes("");
  backend.ReportKeyCodes("c");
  // The literal is split because a hex escape takes in every hex digit that follows, and "c" is
  // one. The length 5 keeps the embedded zero: a, b, 0, 0x48, c, with nothing from the empty
  // report.
  EXPECT_EQ(Drain(backend), std::string("ab\0\x48"
                                        "c",
                                        5));
  std::uint8_t code = 0;
  EXPECT_FALSE(backend.PopKeyCode(code));
}

TEST(BackendRules, ThePointerIsHeldOnTheScreenReportedOrPlaced) {
  struct Case {
    int x, y, heldX, heldY;
  };
  // Each axis is held on its own, x to 0..639 and y to 0..479, so (-5000, 9000) becomes (0, 479)
  // and (320, -3) keeps its x.
  const Case cases[] = {{0, 0, 0, 0},   {639, 479, 639, 479},  {640, 480, 639, 479},
                        {-1, -1, 0, 0}, {-5000, 9000, 0, 479}, {320, -3, 320, 0}};
  for (const Case& c : cases) {
    // A new backend for each case, so that placed counts from zero.
    FactsOnly backend;
    backend.ReportPointer(c.x, c.y);
    EXPECT_EQ(backend.ReadMouse().X, c.heldX) << "reported " << c.x << "," << c.y;
    EXPECT_EQ(backend.ReadMouse().Y, c.heldY) << "reported " << c.x << "," << c.y;
    // The warp names the spot where the report already left the pointer, yet PointerPlaced is
    // still expected once.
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
  // The button is up again, but its press stays latched until a status takes it. ReadMouse only
  // looks, so the status that follows still gets the 1 and the read after that gets 0.
  EXPECT_EQ(backend.ReadMouse().Buttons, 1);
  EXPECT_EQ(backend.TakeMouseStatus().Buttons, 1);
  EXPECT_EQ(backend.ReadMouse().Buttons, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());

  backend.ReportButtonDown(2);
  EXPECT_TRUE(backend.MouseChangedSinceStatus());
  EXPECT_EQ(backend.TakeMouseStatus().Buttons, 2);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // held, as the status saw it

  // Change is a comparison with the position in the last status, here (0, 0), and not a record of
  // movement: going to 10 and back again leaves nothing to report.
  backend.ReportPointer(10, 0);
  EXPECT_TRUE(backend.MouseChangedSinceStatus());
  backend.ReportPointer(0, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // back where it was
  // 700 and 800 are both held at 639, so the comparison must use held positions and not reported
  // ones.
  backend.ReportPointer(700, 0);
  backend.TakeMouseStatus();
  backend.ReportPointer(800, 0);
  EXPECT_FALSE(backend.MouseChangedSinceStatus());  // held at the same edge
}

TEST(BackendRules, AMouseIsThereUnlessTheBackendReportsNone) {
  EXPECT_TRUE(FactsOnly().MouseAvailable());
  EXPECT_FALSE(FactsOnly(false).MouseAvailable());
}

// What a run's journal is told: each fact that changes the input, once.
TEST(BackendRules, TheListenerHearsEveryFactThatChangesTheInput) {
  FactsOnly backend;
  // Turns facts into strings so that one comparison checks their kind, values, order and repeats.
  struct Heard : InputListener {
    std::vector<std::string> facts;
    void Fact(const InputFact& f) override {
      switch (f.kind) {
        case InputFact::Kind::KeyCodes: facts.push_back("keys " + f.codes); break;
        case InputFact::Kind::Pointer:
          facts.push_back("at " + std::to_string(f.x) + "," + std::to_string(f.y));
          break;
        case InputFact::Kind::ButtonDown: facts.push_back("down " + std::to_string(f.buttons)); break;
        case InputFact::Kind::ButtonUp: facts.push_back("up " + std::to_string(f.buttons)); break;
        case InputFact::Kind::CloseRequest: facts.push_back("close"); break;
        default: break;
      }
    }
  } heard;
  // The listener is registered by address, so it has to stay alive while facts are being reported.
  backend.ListenToInput(&heard);
  backend.ReportKeyCodes("ab");
  backend.ReportKeyCodes("");      // nothing typed
  backend.ReportPointer(700, -3);  // held on the screen: heard as held
  backend.ReportPointer(900, 0);   // the same place: no change
  backend.ReportButtonUp(1);       // not held: no change
  backend.ReportButtonDown(0);     // no button
  backend.ReportButtonDown(1);
  backend.ReportButtonDown(1);  // again: the press is seen again
  backend.WarpPointer(5, 5);    // the program's own doing: not input
  backend.ReportButtonUp(1);
  backend.ReportCloseRequest();
  // Eleven calls leave six facts. The empty keys, the unchanged position, the release of a button
  // not held, button 0 and the warp add none, while the second press of a held button is told
  // again.
  EXPECT_EQ(heard.facts,
            (std::vector<std::string>{"keys ab", "at 639,0", "down 1", "down 1", "up 1", "close"}));
}

TEST(BackendRules, WhileAJournalIsTheInputOnlyClosingGetsThrough) {
  FactsOnly backend;
  struct Count : InputListener {
    int facts = 0;
    void Fact(const InputFact&) override { ++facts; }
  } heard;
  backend.ListenToInput(&heard);
  backend.TakeInputFromJournal(true);
  // These four live reports must vanish: they reach neither the queue, the pointer, the buttons
  // nor the listener.
  backend.ReportKeyCodes("n");
  backend.ReportKeyCodes(std::string("\0\x48", 2));
  backend.ReportPointer(100, 100);
  backend.ReportButtonDown(1);
  EXPECT_EQ(Drain(backend), "");
  EXPECT_EQ(backend.ReadMouse().Buttons, 0);
  EXPECT_EQ(backend.ReadMouse().X, 0);
  // Still false here, so the ordinary keys reported above did not count as a wish to close.
  EXPECT_FALSE(backend.TakeCloseRequest());
  // Esc becomes a close request instead of a key code; the later Drain, which yields only "y",
  // shows that it was never queued.
  backend.ReportKeyCodes("\x1b");  // Esc stops playing
  EXPECT_TRUE(backend.TakeCloseRequest());
  backend.ReportCloseRequest();
  EXPECT_TRUE(backend.TakeCloseRequest());
  EXPECT_EQ(heard.facts, 0) << "what is played is not recorded again";

  // The journal's own facts are taken; its pointer is shown where it is.
  InputFact keys;
  keys.kind = InputFact::Kind::KeyCodes;
  keys.codes = "y";
  // ApplyJournalFact gets past the block that stops the Report calls, and then follows the same
  // queue and latch rules as live input.
  backend.ApplyJournalFact(keys);
  InputFact pointer;
  pointer.kind = InputFact::Kind::Pointer;
  pointer.x = 30;
  pointer.y = 40;
  backend.ApplyJournalFact(pointer);
  InputFact down;
  down.kind = InputFact::Kind::ButtonDown;
  down.buttons = 2;
  backend.ApplyJournalFact(down);
  // The copy keeps buttons at 2, so this releases the button just pressed before any status was
  // taken.
  InputFact up = down;
  up.kind = InputFact::Kind::ButtonUp;
  backend.ApplyJournalFact(up);
  EXPECT_EQ(Drain(backend), "y");
  EXPECT_EQ(backend.placed, 1);
  const MouseSample status = backend.TakeMouseStatus();
  EXPECT_EQ(status.Buttons, 2) << "a press from the journal is seen once";
  EXPECT_EQ(status.X, 30);
  EXPECT_EQ(status.Y, 40);

  backend.TakeInputFromJournal(false);
  backend.ReportKeyCodes("n");
  EXPECT_EQ(Drain(backend), "n");
  // The one fact is the live "n" reported after playing ended; the four facts applied from the
  // journal were not passed to the listener.
  EXPECT_EQ(heard.facts, 1);
}

}  // namespace
