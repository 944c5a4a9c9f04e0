// Start-up of the graphics library: registering the built-in driver and fonts
// (and refusing damaged ones), detection, the error table with its messages,
// mode ranges, mode changes, closing, and the reset between program runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_data.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "support/fixed_pitch_font.h"
#include "support/frame.h"
#include "support/headless_run.h"
#include "support/platform_util.h"

namespace {

namespace fs = std::filesystem;
using platform_test::TempDir;

// Graphics are not started in SetUp, so each test chooses its own adapter, or calls the library
// before initgraph.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGraphicsLibrary(); }
  void TearDown() override {
    // This runs before the fixture's members are destroyed, so the backend is detached while
    // backend_ still exists.
    ResetGraphicsLibrary();
    DetachHeadless();
  }
  // Runs initgraph with detection on a backend with the given options.
  int Start(HeadlessBackend::Options options, const std::string& path = "") {
    // A new backend for each call lets one test start several times with different adapters. It is
    // kept in the fixture so that tests can ask afterwards whether the display is open.
    backend_ = std::make_unique<HeadlessBackend>(options);
    AttachHeadless(*backend_);
    // DETECT leaves the choice to initgraph, which writes the driver and mode it found, or an
    // error code, back into these two fields.
    driver_ = DETECT;
    mode_ = 0;
    initgraph(driver_, mode_, path);
    // Reading the result also clears it, so callers must use this return value; a second
    // graphresult() gives grOk.
    return graphresult();
  }
  static HeadlessBackend::Options With(Adapter adapter, bool displayFails = false) {
    HeadlessBackend::Options o;
    o.adapter = adapter;
    o.displayFails = displayFails;
    return o;
  }

  std::unique_ptr<HeadlessBackend> backend_;
  int driver_ = 0, mode_ = 0;
};

TEST_F(StartupTest, VgaStartsInItsHighestModeWithTheDisplayOpen) {
  // Registering needs no running graphics. A driver yields a number of 0 or more and a font its
  // own font number; a negative value means refusal.
  EXPECT_GE(registerbgidriver(EgaVgaDriver), 0);
  EXPECT_EQ(registerbgifont(SmallFont), SMALL_FONT);
  EXPECT_EQ(registerbgifont(TriplexFont), TRIPLEX_FONT);
  EXPECT_EQ(graphresult(), grOk);
  ASSERT_EQ(Start(With(Adapter::Vga)), grOk);
  EXPECT_EQ(driver_, VGA);
  EXPECT_EQ(mode_, VGAHI);
  EXPECT_TRUE(backend_->DisplayOpen());
  // -5 is neither a valid mode nor the -1 that marks a refused driver, so a call that left the
  // variables alone would show up.
  int low = -5, high = -5;
  getmoderange(driver_, low, high);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 2);
  setgraphmode(high);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  closegraph();
  EXPECT_FALSE(backend_->DisplayOpen());
}

TEST_F(StartupTest, EgaStartsButItsHighestModeIs640By350) {
  ASSERT_EQ(Start(With(Adapter::Ega)), grOk);
  EXPECT_EQ(driver_, EGA);
  int low = -5, high = -5;
  getmoderange(driver_, low, high);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1);
  // The highest EGA mode is 1, where the last line is 349 and not 479.
  setgraphmode(high);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 349);
  int xasp = 0, yasp = 0;
  getaspectratio(xasp, yasp);
  EXPECT_LT(xasp, yasp) << "taller pixels";
  // Nothing is drawn below the mode's last line.
  setfillstyle(1, 4);
  // The bar asks for rows down to 479 on purpose: row 349 must be filled and row 350 must stay 0.
  bar(0, 0, 639, 479);
  EXPECT_EQ(PixelAt(0, 349), 4);
  EXPECT_EQ(PixelAt(0, 350), 0);
  closegraph();
  EXPECT_FALSE(backend_->DisplayOpen());
}

// One way for start-up to fail. `code` is expected twice: as the result of initgraph and in the
// driver variable.
struct FailureCase {
  const char* name;
  Adapter adapter;
  bool displayFails;
  bool driverFilePresent;
  int code;
  const char* message;
};

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, ReportsTheCodeAndMessage) {
  const FailureCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  // Only the file's presence differs between the two NotBuiltIn cases: without it the driver is
  // not found, with it the driver is found but invalid.
  if (c.driverFilePresent) dir.Create("CGA.BGI");
  const int code = Start(With(c.adapter, c.displayFails), dir.Path());
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(driver_, c.code) << "the driver number carries the error";
  EXPECT_EQ(grapherrormsg(code), c.message);
  EXPECT_FALSE(backend_->DisplayOpen());
  EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
}

// The two driver file messages name CGA.BGI in brackets, while the other two messages carry no
// file name.
INSTANTIATE_TEST_SUITE_P(
    ErrorTable, StartupFailureTest,
    ::testing::Values(FailureCase{"NoAdapter", Adapter::None, false, false, grNotDetected,
                                  "Graphics hardware not detected"},
                      FailureCase{"DriverNotBuiltInAndNoFile", Adapter::NotBuiltIn, false, false,
                                  grFileNotFound, "Device driver file not found (CGA.BGI)"},
                      FailureCase{"DriverNotBuiltInWithFile", Adapter::NotBuiltIn, false, true,
                                  grInvalidDriver, "Invalid device driver file (CGA.BGI)"},
                      FailureCase{"DisplayCannotOpen", Adapter::Vga, true, false, grNoLoadMem,
                                  "Not enough memory to load driver"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StartupTest, DriverFileIsLookedForInTheGivenFolderOrTheCurrentOne) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  dir.Create("CGA.BGI");
  // The folder is given with a trailing slash here and without one in the next check, so both
  // spellings must lead to the right place.
  EXPECT_EQ(Start(With(Adapter::NotBuiltIn), dir.Path() + "/"), grInvalidDriver);
  TempDir empty;
  EXPECT_EQ(Start(With(Adapter::NotBuiltIn), empty.Path()), grFileNotFound);

  // The current folder belongs to the whole process. It is restored before the results are
  // checked, so later tests and the removal of the temporary folders do not depend on it.
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  const int inCurrent = Start(With(Adapter::NotBuiltIn), "");
  fs::current_path(empty.Path());
  const int inEmptyCurrent = Start(With(Adapter::NotBuiltIn), "");
  fs::current_path(before);
  EXPECT_EQ(inCurrent, grInvalidDriver);
  EXPECT_EQ(inEmptyCurrent, grFileNotFound);
}

// --- registering data ----------------------------------------------------------

struct DriverDamage {
  // The name becomes the last part of the test's name, which googletest allows to hold only
  // letters, digits and underscores.
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*damage)(DriverData&);
};

class DriverRegisterTest : public StartupTest, public ::testing::WithParamInterface<DriverDamage> {};

TEST_P(DriverRegisterTest, RefusesDamagedDriverData) {
  // The damage goes into a copy, so the built-in data is intact when it is registered again at the
  // end of the test.
  DriverData copy = EgaVgaDriver;
  GetParam().damage(copy);
  // A refusal shows in two places: the negative return value and the code that graphresult() gives
  // next.
  EXPECT_LT(registerbgidriver(copy), 0);
  const int code = graphresult();
  EXPECT_EQ(code, grInvalidDriver);
  EXPECT_EQ(grapherrormsg(code), "Invalid device driver file (EGAVGA.BGI)");
  EXPECT_GE(registerbgidriver(EgaVgaDriver), 0) << "the real one is still fine";
  EXPECT_EQ(graphresult(), grOk);
}

// Each case changes one field and leaves the others alone. "Content" alters a driver entry without
// touching the stored checksum, whereas "Checksum" flips one bit of the sum over unchanged
// content.
INSTANTIATE_TEST_SUITE_P(Damage, DriverRegisterTest,
                         ::testing::Values(DriverDamage{"Magic", [](DriverData& d) { d.Magic[0] = 'X'; }},
                                           DriverDamage{"Size", [](DriverData& d) { d.Size += 4; }},
                                           DriverDamage{"Checksum", [](DriverData& d) { d.Checksum ^= 1; }},
                                           DriverDamage{"Content", [](DriverData& d) { d.Drivers[1] = 7; }}),
                         [](const auto& p) { return std::string(p.param.name); });

struct FontDamage {
  const char* name;
  // Both the font record and its points are passed, as the damage can be in either.
  void (*damage)(StrokedFontData&, std::vector<StrokePoint>&);
};

class FontRegisterTest : public StartupTest, public ::testing::WithParamInterface<FontDamage> {};

TEST_P(FontRegisterTest, RefusesDamagedFontData) {
  StrokedFontData copy = TriplexFont;
  // Copying the record copies only the pointer to its points. They get their own vector, or a case
  // that changes a stroke would write into the built-in font.
  std::vector<StrokePoint> points(TriplexFont.Points, TriplexFont.Points + TriplexFont.PointCount);
  // The copy points into the vector from here on, so a change made through `points` is also seen
  // through copy.Points.
  copy.Points = points.data();
  // The good copy goes in first. This proves that the copying itself does no harm, and puts a font
  // in place that the refused one must not replace.
  ASSERT_EQ(registerbgifont(copy), TRIPLEX_FONT) << "an undamaged copy is accepted";
  GetParam().damage(copy, points);
  EXPECT_LT(registerbgifont(copy), 0);
  const int code = graphresult();
  EXPECT_EQ(code, grInvalidFont);
  EXPECT_EQ(grapherrormsg(code), "Invalid font file (TRIPLEX.CHR)");
  // The refusal must not disturb text output: "Yes" at size 4 still measures 51 pixels.
  settextstyle(TRIPLEX_FONT, 0, 4);
  EXPECT_EQ(textwidth("Yes"), 51) << "the font in place stays";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, FontRegisterTest,
    ::testing::Values(
        FontDamage{"Magic", [](StrokedFontData& f, auto&) { f.Magic[3] = 0; }},
        FontDamage{"Version", [](StrokedFontData& f, auto&) { f.Version = 99; }},
        FontDamage{"Checksum", [](StrokedFontData& f, auto&) { f.Checksum += 1; }},
        FontDamage{"OnePoint", [](StrokedFontData&, std::vector<StrokePoint>& p) { p[100].X += 16; }},
        FontDamage{"Advance", [](StrokedFontData& f, auto&) { f.Glyphs['e'].Advance += 16; }},
        FontDamage{"GlyphPastTheEnd", [](StrokedFontData& f, auto&) { f.Glyphs['~'].PointCount += 1000; }},
        FontDamage{"PointCount", [](StrokedFontData& f, auto&) { f.PointCount += 1; }},
        // With its checksum made right: the damage is in the strokes themselves.
        FontDamage{"GlyphStartsWithThePenDown",
                   [](StrokedFontData& f, std::vector<StrokePoint>& p) {
                     // The first point of a glyph has to begin a new stroke, as there is no
                     // earlier point to draw from.
                     p[f.Glyphs['A'].FirstPoint].NewStroke = 0;
                     // This comes after the change to the point, so the sum matches the altered
                     // data and the refusal must come from the check of the strokes.
                     f.Checksum = StrokedFontChecksum(f);
                   }},
        FontDamage{"NoPoints", [](StrokedFontData& f, auto&) { f.Points = nullptr; }},
        FontDamage{"Height", [](StrokedFontData& f, auto&) { f.CellHeight = 0; }},
        FontDamage{"Name", [](StrokedFontData& f, auto&) { std::memset(f.FileName, 0xFF, 13); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StartupTest, RefusedFontWithAnUnreadableNumberStillGivesAPlainMessage) {
  StrokedFontData copy = SmallFont;
  copy.FontNumber = 77;
  // With font number 77 and an empty file name, the record offers nothing usable to put into the
  // message.
  std::memset(copy.FileName, 0, sizeof copy.FileName);
  EXPECT_EQ(registerbgifont(copy), grInvalidFont);
  const std::string message = grapherrormsg(graphresult());
  // rfind with position 0 only tests the start of the string. What stands inside the brackets is
  // left open.
  EXPECT_EQ(message.rfind("Invalid font file (", 0), 0u) << message;
  // Printable ASCII only. Bytes of 128 and more fail in either case: as negative numbers where
  // char is signed, by the upper limit where it is not.
  for (char c : message) EXPECT_TRUE(c >= 32 && c < 127) << message;
}

// --- modes and calls out of order -------------------------------------------------

TEST_F(StartupTest, ModesAndDriversOutOfRangeAreRefused) {
  int low = 0, high = 0;
  // No graphics have been started yet. The range is asked for by driver number, and -1 for both
  // ends marks a driver that is not available.
  getmoderange(CGA, low, high);
  EXPECT_EQ(low, -1);
  EXPECT_EQ(high, -1);
  EXPECT_EQ(graphresult(), grInvalidDriver);

  setgraphmode(2);
  EXPECT_EQ(graphresult(), grNoInitGraph);

  backend_ = std::make_unique<HeadlessBackend>();
  AttachHeadless(*backend_);
  // VGA is named outright, so nothing is detected. Its modes are 0 to 2, which makes 3 the first
  // one out of range.
  int driver = VGA, mode = 3;
  initgraph(driver, mode, "");
  EXPECT_EQ(graphresult(), grInvalidMode);
  EXPECT_FALSE(backend_->DisplayOpen());
  // initgraph can overwrite its first argument with an error code, so `driver` is set again before
  // each call.
  driver = 42;
  initgraph(driver, mode, "");
  EXPECT_EQ(graphresult(), grInvalidDriver);

  driver = VGA;
  mode = VGAMED;
  initgraph(driver, mode, "");
  ASSERT_EQ(graphresult(), grOk);
  EXPECT_EQ(getmaxy(), 349);
  // A refused mode change must leave the running mode alone, which is why the last line is still
  // 349 afterwards.
  setgraphmode(5);
  EXPECT_EQ(graphresult(), grInvalidMode);
  EXPECT_EQ(getmaxy(), 349);
  // -1 asks about the driver in use. The range covers all its modes, so the upper end is 2
  // although VGAMED is active.
  getmoderange(-1, low, high);
  EXPECT_EQ(high, 2) << "the current driver";
}

TEST_F(StartupTest, ErrorMessagesAreOneLineEach) {
  // The loop runs past both ends of the usual codes, from 1 down to -20, so unknown codes must
  // give a message too.
  for (int code = 1; code >= -20; --code) {
    const std::string message = grapherrormsg(code);
    EXPECT_FALSE(message.empty()) << code;
    EXPECT_EQ(message.find('\n'), std::string::npos) << code;
  }
  EXPECT_EQ(grapherrormsg(grOk), "No error");
  // For a code without a text of its own, the number itself has to appear in the message.
  EXPECT_NE(grapherrormsg(-99).find("-99"), std::string::npos);
}

TEST_F(StartupTest, StartingAgainAfterClosingGivesAFreshState) {
  ASSERT_EQ(Start(With(Adapter::Vga)), grOk);
  // Colour, background, text style and line width all get unusual values, and a line leaves pixels
  // behind, so that anything surviving closegraph can be noticed.
  setcolor(3);
  setbkcolor(5);
  settextstyle(TRIPLEX_FONT, 1, 7);
  setlinestyle(0, 0, 3);
  line(0, 0, 100, 100);
  closegraph();
  ASSERT_EQ(Start(With(Adapter::Vga)), grOk);
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(getbkcolor(), 0);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(PixelAt(x, y), 0);
  // With the three-pixel width from before, a line on row 10 would also colour row 9.
  line(0, 10, 4, 10);
  EXPECT_EQ(PixelAt(2, 9), 0) << "one-pixel lines again";
  EXPECT_EQ(PixelAt(2, 10), 15);
}

TEST_F(StartupTest, ResetForgetsRegistrationsResultsAndPixels) {
  ASSERT_EQ(Start(With(Adapter::Vga)), grOk);
  // In this replacement each character is 8 pixels wide at size 4, so "Yes" would measure 24. The
  // 51 checked after the reset shows that the built-in font is back.
  registerbgifont(FixedPitchFont(TRIPLEX_FONT, 8, 8, 4).Data());
  setbkcolor(3);
  setfillstyle(1, 9);
  bar(0, 0, 10, 10);
  setcolor(99);  // leaves an error behind
  // Saved before the reset, which must change the number. By how much, or in which direction, is
  // not tested.
  const std::uint64_t generation = CurrentFrame().Generation;
  ResetGraphicsLibrary();
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(CurrentFrame().Background, 0);
  EXPECT_EQ(PixelAt(5, 5), 0);
  EXPECT_NE(CurrentFrame().Generation, generation);
  settextstyle(TRIPLEX_FONT, 0, 4);
  EXPECT_EQ(textwidth("Yes"), 51);
  // The size of the screen can be asked for without graphics and is then that of the 480-line
  // mode, so the next check is what shows that no mode is active.
  EXPECT_EQ(getmaxy(), 479);
  setgraphmode(2);
  EXPECT_EQ(graphresult(), grNoInitGraph) << "text mode, as before initgraph";
}

}  // namespace
