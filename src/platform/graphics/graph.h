// A graphics library with the operations of the classic DOS graphics
// interface, in one mode: 640x480 pixels, 16 colours, (0, 0) top left, y down,
// everything clipped to the screen. Text is stroked, in the Triplex (1) and
// Small (2) fonts, which are compiled into the program.
//
// Behaviour worth knowing:
// - The EGA/VGA driver and both fonts are part of the program and work
//   without being registered; registering checks their data (a damaged block
//   is refused with grInvalidDriver / grInvalidFont). A registered font takes
//   the slot of its font number (the library keeps a copy), so a test can put
//   another font in place of Small (the tests' FixedPitchFont does).
//   ResetGraphicsLibrary puts the built-in fonts back.
// - Drawing works on the frame also before initgraph (nothing is shown).
//   The library only draws: what initgraph and closegraph need of the
//   display (the adapter found, graphics mode on and off) they ask of it
//   through graph_display.h.
// - Lines and rectangles are 1 or 3 pixels wide, centred on the ideal line;
//   thick rectangles have square corners. Text is always 1-pixel strokes.
// - Text boxes: a string is textwidth long and textheight (the font's cell)
//   high. Left/top justification puts the box's first column/row on the
//   point, right/bottom its last, centre its middle. Vertical text is turned
//   a quarter anticlockwise (reads upward): horiz places the cell along x
//   (left: the tops of the letters at x, the text to the right of it), vert
//   the length along y (bottom: the text starts at y and goes up).
// - The default font (0) is drawn with the Small strokes, 8 pixels high at
//   size 1 and n times that at size n. Fonts 3..10 are not built in:
//   settextstyle reports grFontNotFound and uses the default font.
// - Bytes without a glyph (control characters, 127 and above) draw nothing
//   and are 0 wide.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/graph_constants.h"

// The built-in display driver and fonts, registered from memory (their
// layout is in platform/graphics/graph_data.h).
struct DriverData;
struct StrokedFontData;
extern const DriverData& EgaVgaDriver;
extern const StrokedFontData& TriplexFont;
extern const StrokedFontData& SmallFont;

// Puts the graphics library back to its state before initgraph (text mode,
// nothing registered, default drawing state, a blank frame). For a fresh
// program run.
void ResetGraphicsLibrary();

// Start-up. graphresult and grapherrormsg describe the last failure; the
// messages that name a file use the name of the driver or font concerned.
// A driver that is not built in (detected CGA and the like) is looked for in
// `path` ("" = the current folder): missing -> grFileNotFound; present ->
// grInvalidDriver, as no foreign driver file is ever loaded.
int registerbgidriver(const DriverData& driver);   // driver number, or < 0
int registerbgifont(const StrokedFontData& font);  // font number, or < 0
void initgraph(int& driver, int& mode, std::string_view path);
int graphresult();  // the last result; reading it resets it to grOk
std::string grapherrormsg(int code);
void getmoderange(int driver, int& lowMode, int& highMode);
void setgraphmode(int mode);
void closegraph();

// Screen.
int getmaxx();
int getmaxy();
void getaspectratio(int& xasp, int& yasp);
void setcolor(int colour);
int getcolor();
void setbkcolor(int colour);
int getbkcolor();
void cleardevice();

// Lines and areas.
void setlinestyle(int style, unsigned pattern, int thickness);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void setfillstyle(int pattern, int colour);
void bar(int left, int top, int right, int bottom);
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);

// Current position.
void moveto(int x, int y);
int getx();
int gety();

// Text.
void settextstyle(int font, int direction, int charsize);
void setusercharsize(int multx, int divx, int multy, int divy);
void settextjustify(int horiz, int vert);
int textwidth(std::string_view text);
int textheight(std::string_view text);
void outtextxy(int x, int y, std::string_view text);
void outtext(std::string_view text);
