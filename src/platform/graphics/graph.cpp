// Start-up, result codes and the screen-wide state of the graphics library.
#include "platform/graphics/graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/graph_data.h"
#include "platform/graphics/graph_display.h"
#include "platform/graphics/graph_internal.h"

namespace {

// The block is built with a zero checksum first, then gets the value DriverChecksum computes for
// it. registerbgidriver compares against the same function, so a changed field in this block still
// passes that comparison.
constexpr DriverData MakeEgaVgaDriver() {
  DriverData d{{'K', 'G', 'D', 'V'}, sizeof(DriverData), "EGAVGA.BGI", {EGA, VGA}, 0};
  d.Checksum = DriverChecksum(d);
  return d;
}
constexpr DriverData EgaVgaDriverData = MakeEgaVgaDriver();

// One instance holds the library's state apart from the frame. A mode change replaces only
// `drawing`; the other fields outlive it.
struct Library {
  bool initialised = false;  // initgraph succeeded (the display is open) and no closegraph since
  // Meaningful only while `initialised` is true. initgraph stores a number here only after BuiltIn
  // accepted it, so setgraphmode can index Drivers with it unchecked.
  int driver = 0;
  // Kept until graphresult reads it or a later result replaces it. Successful drawing-state calls
  // such as setcolor do not clear an earlier failure.
  int result = grOk;
  std::string errorFile;  // named by the messages that name a file
  graph_internal::DrawingState drawing;
};

Library library;

// The drivers by number: their file names, and the modes of the two that are
// built in. Index = driver number.
struct DriverInfo {
  const char* file;
  int highMode;  // -1: not built in
};
constexpr DriverInfo Drivers[] = {
    {"", -1},             // 0: detect
    {"CGA.BGI", -1},      // 1
    {"CGA.BGI", -1},      // 2: MCGA
    {"EGAVGA.BGI", 1},    // 3: EGA, modes 0..1
    {"EGAVGA.BGI", -1},   // 4: EGA64
    {"EGAVGA.BGI", -1},   // 5: EGA monochrome
    {"IBM8514.BGI", -1},  // 6
    {"HERC.BGI", -1},     // 7
    {"ATT.BGI", -1},      // 8
    {"EGAVGA.BGI", 2},    // 9: VGA, modes 0..2
    {"PC3270.BGI", -1},   // 10
};
constexpr int DriverCount = static_cast<int>(sizeof Drivers / sizeof Drivers[0]);

// The range is tested before the table is read, so any int may be passed: 3 gives true, 4 gives
// false (highMode -1), and 11 never reaches the table.
bool BuiltIn(int driver) { return driver > 0 && driver < DriverCount && Drivers[driver].highMode >= 0; }

// EGA and VGA agree on modes 0 and 1, so the driver is not needed. Mode 2 passes the callers'
// range checks only for VGA.
int ModeHeight(int mode) {
  switch (mode) {
    case VGALO: return 200;   // as EGALO
    case VGAMED: return 350;  // as EGAHI
    default: return 480;
  }
}

// Index 0 shows as the background colour: changing it changes the whole picture.
void SetBackground(std::uint8_t colour) {
  Frame& frame = graph_internal::MutableFrame();
  // Setting the same colour again reports no change, which spares a redraw of the whole screen.
  if (frame.Background != colour) {
    frame.Background = colour;
    graph_internal::FrameChanged(WholeScreen);
  }
}

// `driver` is the caller's own variable, so a failed initgraph leaves the negative code in it. It
// must be set again before a retry, or the retry ends in grInvalidDriver.
void Fail(int code, int& driver) {
  library.result = code;
  driver = code;
}

}  // namespace

const DriverData& EgaVgaDriver = EgaVgaDriverData;

namespace graph_internal {

DrawingState& State() { return library.drawing; }
void SetResult(int code) { library.result = code; }
void SetErrorFile(const std::string& name) { library.errorFile = name; }

// Colour, position and the rest of the drawing state return to their defaults; only maxY depends
// on the mode (350 lines give 349). The background lives in the frame, not in DrawingState, so it
// is reset separately.
void ApplyDefaults(int height) {
  DrawingState fresh;
  fresh.maxY = height - 1;
  library.drawing = fresh;
  SetBackground(BLACK);
}

}  // namespace graph_internal

void ResetGraphicsLibrary() {
  // This clears `initialised` without calling CloseDisplay, so the next initgraph calls
  // OpenDisplay again.
  library = Library{};
  graph_internal::ResetFonts();
  Frame& frame = graph_internal::MutableFrame();
  std::memset(frame.Pixels, 0, sizeof frame.Pixels);
  frame.Background = 0;
  graph_internal::FrameChanged(WholeScreen);
}

int registerbgidriver(const DriverData& driver) {
  // The tests run left to right and stop at the first mismatch, so the checksum is computed only
  // for a block with the right magic and size.
  const bool valid = std::memcmp(driver.Magic, DriverMagic, sizeof DriverMagic) == 0 &&
                     driver.Size == sizeof(DriverData) && driver.Checksum == DriverChecksum(driver) &&
                     driver.Drivers[0] == EGA && driver.Drivers[1] == VGA;
  if (!valid) {
    library.errorFile = Drivers[VGA].file;
    library.result = grInvalidDriver;
    return grInvalidDriver;
  }
  // The driver is part of the program; registering it only confirms that.
  return VGA;
}

void initgraph(int& driver, int& mode, std::string_view path) {
  int d = driver;
  int m = mode;
  if (d == DETECT && !graph_display::Detect(d, m)) {
    Fail(grNotDetected, driver);
    return;
  }
  if (d <= 0 || d >= DriverCount) {
    library.errorFile.clear();
    Fail(grInvalidDriver, driver);
    return;
  }
  if (!BuiltIn(d)) {
    // It would have to be loaded from its file. A file that is there is
    // refused all the same: no foreign driver is ever loaded or run.
    std::string file(path);
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
    file += Drivers[d].file;
    // Whether anything is there under that name (what stat(2) cannot reach
    // counts as absent). Not std::filesystem: its error texts would bring the
    // C library's printf into the browser's program, which has no files.
    struct stat found;
    const bool present = stat(file.c_str(), &found) == 0;
    library.errorFile = Drivers[d].file;
    Fail(present ? grInvalidDriver : grFileNotFound, driver);
    return;
  }
  if (m < 0 || m > Drivers[d].highMode) {
    Fail(grInvalidMode, driver);
    return;
  }
  if (!library.initialised && !graph_display::Open()) {
    Fail(grNoLoadMem, driver);
    return;
  }
  library.initialised = true;
  library.driver = d;
  graph_internal::ApplyDefaults(ModeHeight(m));
  cleardevice();
  library.result = grOk;
  driver = d;
  mode = m;
}

int graphresult() {
  const int result = library.result;
  library.result = grOk;
  return result;
}

std::string grapherrormsg(int code) {
  // The name is the last one recorded, whatever `code` is, so fetch the message before another
  // failure replaces it.
  const std::string file = "(" + library.errorFile + ")";
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not started: call initgraph first";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found " + file;
    case grInvalidDriver: return "Invalid device driver file " + file;
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Not enough memory to fill an area";
    case grNoFloodMem: return "Not enough memory to flood-fill";
    case grFontNotFound: return "Font file not found " + file;
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for the selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics input/output error";
    case grInvalidFont: return "Invalid font file " + file;
    case grInvalidFontNum: return "Invalid font number";
    default: return "Unknown graphics error (" + std::to_string(code) + ")";
  }
}

void getmoderange(int driver, int& lowMode, int& highMode) {
  // Before initgraph, CURRENT_DRIVER stays -1, fails BuiltIn and yields -1 for both modes with
  // grInvalidDriver.
  if (driver == CURRENT_DRIVER && library.initialised) driver = library.driver;
  if (BuiltIn(driver)) {
    lowMode = 0;
    highMode = Drivers[driver].highMode;
    return;
  }
  lowMode = highMode = -1;
  library.result = grInvalidDriver;
}

void setgraphmode(int mode) {
  if (!library.initialised) {
    library.result = grNoInitGraph;
    return;
  }
  // The limit follows the driver in use: mode 2 is accepted on VGA and refused on EGA. A refused
  // mode leaves picture and state untouched.
  if (mode < 0 || mode > Drivers[library.driver].highMode) {
    library.result = grInvalidMode;
    return;
  }
  graph_internal::ApplyDefaults(ModeHeight(mode));
  cleardevice();
}

void closegraph() {
  if (library.initialised) graph_display::Close();
  library.initialised = false;
}

int getmaxx() { return library.drawing.maxX; }
int getmaxy() { return library.drawing.maxY; }

void getaspectratio(int& xasp, int& yasp) {
  // Square pixels at 480 lines on a 4:3 screen; fewer lines make them taller.
  const int height = library.drawing.maxY + 1;
  // Adding half the divisor rounds to nearest: 480 lines give 10000, 350 give 7292 (from 7291.67)
  // and 200 give 4167.
  xasp = (10000 * height + ScreenHeight / 2) / ScreenHeight;
  yasp = 10000;
}

void setcolor(int colour) {
  // A colour outside 0..15 is refused and the current one stays.
  if (colour < BLACK || colour > WHITE) {
    library.result = grError;
    return;
  }
  library.drawing.colour = colour;
}

int getcolor() { return library.drawing.colour; }

void setbkcolor(int colour) {
  if (colour < BLACK || colour > WHITE) {
    library.result = grError;
    return;
  }
  // No pixel is rewritten: those holding index 0 simply show the new colour.
  SetBackground(static_cast<std::uint8_t>(colour));
}

int getbkcolor() { return CurrentFrame().Background; }

void cleardevice() {
  // The whole frame, also below a mode of fewer lines.
  Frame& frame = graph_internal::MutableFrame();
  const std::uint8_t* first = &frame.Pixels[0][0];
  // A frame that is already blank is not reported as changed. The scan covers pixel indices only,
  // so the background colour is kept.
  if (std::any_of(first, first + sizeof frame.Pixels, [](std::uint8_t p) { return p != 0; })) {
    std::memset(frame.Pixels, 0, sizeof frame.Pixels);
    graph_internal::FrameChanged(WholeScreen);
  }
  // The current position returns to the top left even when there was nothing to erase.
  library.drawing.x = library.drawing.y = 0;
}
