// Graphics start-up: the metrics on VGA and every way it ends the program.
#include "screen/graphics_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_data.h"
#include "platform/headless/headless_backend.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "support/headless_run.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

// Runs graphics start-up on headless backends with different adapters, a failing display or
// damaged built-in data. What is checked is the exit code, the console line, the display state,
// the recorded screen metrics and the calls the mouse driver got. The metrics are globals shared
// by the tests, so they are cleared before a run: a zero afterwards means that start-up ended
// before recording them.
const std::string VgaLine = "Kelmory works only on systems equipped with VGA.\n";

// Start-up as the program runs it: mouse reset first, then graphics.
int RunStartUp(HeadlessBackend& backend) {
  MaxX = MaxY = CenterX = CenterY = 0;
  // The result is the code with which the program ended: 0 when StartGraphics returned normally, 1
  // in the failure cases.
  return RunOnHeadless(backend, [] {
    MouseReset();
    StartGraphics();
  });
}

TEST(GraphicsStartupTest, OnVgaRecordsTheMetricsAndWritesNothing) {
  HeadlessBackend backend;
  EXPECT_EQ(RunStartUp(backend), 0);
  EXPECT_EQ(MaxX, 639);
  EXPECT_EQ(MaxY, 479);
  // Halves are rounded down: 639 / 2 gives 319 and 479 / 2 gives 239.
  EXPECT_EQ(CenterX, 319);
  EXPECT_EQ(CenterY, 239);
  EXPECT_EQ(backend.ConsoleOutput(), "");
  EXPECT_TRUE(backend.DisplayOpen());
}

struct FailureCase {
  std::string name;
  Adapter adapter;
  bool displayFails;
  std::string lineStart;  // the whole line when lineEnd is empty
  std::string lineEnd;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class GraphicsStartupFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GraphicsStartupFailureTest, WritesOneLineAndEndsWithCodeOne) {
  // Created before the run, so that the driver calls made during it can be checked at the end.
  const MouseDriverLogOn driverLog;
  const FailureCase& c = GetParam();
  HeadlessBackend::Options options;
  options.adapter = c.adapter;
  options.displayFails = c.displayFails;
  HeadlessBackend backend(options);

  EXPECT_EQ(RunStartUp(backend), 1);
  const std::string& console = backend.ConsoleOutput();
  // An empty lineEnd means that the full line is known. Otherwise the start and the end are
  // checked and the part between them is left open.
  if (c.lineEnd.empty()) {
    EXPECT_EQ(console, c.lineStart);
  } else {
    EXPECT_THAT(console, StartsWith(c.lineStart));
    EXPECT_THAT(console, EndsWith(c.lineEnd));
    // The first line feed being the last character rules out a second line.
    EXPECT_EQ(console.find('\n'), console.size() - 1);  // one line
    // Strictly longer than both ends together, so something must stand between the brackets.
    EXPECT_GT(console.size(), c.lineStart.size() + c.lineEnd.size());
  }
  EXPECT_FALSE(backend.DisplayOpen());
  EXPECT_EQ(MaxX, 0);  // never recorded
  // The exit routine reset the driver on the way out.
  EXPECT_THAT(MouseDriverCallLog(), ElementsAre(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GraphicsStartupFailureTest,
                         ::testing::Values(FailureCase{"NoAdapter", Adapter::None, false,
                                                       "\aError: Graphics hardware not detected\n", ""},
                                           FailureCase{"Ega", Adapter::Ega, false, VgaLine, ""},
                                           FailureCase{"DriverNotBuiltIn", Adapter::NotBuiltIn, false,
                                                       "\aError: Device driver file not found (", ")\n"},
                                           FailureCase{"NoMemoryForTheDisplay", Adapter::Vga, true,
                                                       "\aError: Not enough memory to load driver\n", ""}),
                         [](const auto& p) { return p.param.name; });

// --- refused built-in data: the registration steps ---------------------------

DriverData damagedDriver;
StrokedFontData damagedSmall;
StrokedFontData damagedTriplex;
// Kept at file scope because the programs below capture nothing. It holds pointers, so the blocks
// it names have to live through the start-up, as the damaged copies above do.
GraphicsResources resources;

struct RefusedCase {
  std::string name;
  bool driver, small, triplex;  // which blocks are damaged
  std::string line;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class GraphicsStartupRefusedDataTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(GraphicsStartupRefusedDataTest, ReportsTheFirstRefusalAndEndsWithCodeOne) {
  const MouseDriverLogOn driverLog;
  const RefusedCase& c = GetParam();
  damagedDriver = EgaVgaDriver;
  // Flipping the lowest bit makes the stored checksum wrong while the data stays as it was. The
  // change is made in a copy, so the built-in block remains usable for the other cases.
  damagedDriver.Checksum ^= 1;
  damagedSmall = SmallFont;
  damagedSmall.Checksum ^= 1;
  damagedTriplex = TriplexFont;
  damagedTriplex.Checksum ^= 1;
  // All three copies are damaged every time; the flags decide which of them replace the built-in
  // blocks.
  resources = {c.driver ? &damagedDriver : &EgaVgaDriver, c.small ? &damagedSmall : &SmallFont,
               c.triplex ? &damagedTriplex : &TriplexFont};

  HeadlessBackend backend;
  MaxX = 0;
  const int code = RunOnHeadless(backend, [] {
    MouseReset();
    StartGraphicsWith(resources);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(backend.ConsoleOutput(), c.line);
  EXPECT_FALSE(backend.DisplayOpen());
  EXPECT_EQ(MaxX, 0);
  // The first 0 is the MouseReset at the start of the run, the second the reset made on the way
  // out.
  EXPECT_THAT(MouseDriverCallLog(), ElementsAre(0, 0));
}

// The last two cases damage several blocks and expect a single line, which fixes the order of the
// checks: driver, small font, triplex font.
INSTANTIATE_TEST_SUITE_P(
    Steps, GraphicsStartupRefusedDataTest,
    ::testing::Values(
        RefusedCase{"Driver", true, false, false, "\aError: Invalid device driver file (EGAVGA.BGI)\n"},
        RefusedCase{"SmallFont", false, true, false, "\aError: Invalid font file (SMALL.CHR)\n"},
        RefusedCase{"TriplexFont", false, false, true, "\aError: Invalid font file (TRIPLEX.CHR)\n"},
        RefusedCase{"DriverComesFirst", true, true, true,
                    "\aError: Invalid device driver file (EGAVGA.BGI)\n"},
        RefusedCase{"SmallBeforeTriplex", false, true, true, "\aError: Invalid font file (SMALL.CHR)\n"}),
    [](const auto& p) { return p.param.name; });

TEST(GraphicsStartupTest, UndamagedDataGivenExplicitlyStartsAsUsual) {
  // Set afresh, since an earlier test may have left pointers to damaged copies here.
  resources = {&EgaVgaDriver, &SmallFont, &TriplexFont};
  MaxY = 0;
  HeadlessBackend backend;
  EXPECT_EQ(RunOnHeadless(backend, [] { StartGraphicsWith(resources); }), 0);
  EXPECT_EQ(MaxY, 479);
  EXPECT_EQ(backend.ConsoleOutput(), "");
}

}  // namespace
