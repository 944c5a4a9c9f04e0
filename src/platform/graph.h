// A graphics library with the operations of the classic DOS graphics
// interface, in one mode: 640x480 pixels, 16 colours, (0, 0) top left, y down,
// everything clipped to the screen. Text is stroked, in the Triplex (1) and
// Small (2) fonts, which are compiled into the program.
#pragma once

#include <string>
#include <string_view>

// Result codes of graphresult().
enum GraphicsResult {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grFontNotFound = -8,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

// Driver numbers for initgraph.
enum GraphicsDriver { DETECT = 0, CGA = 1, EGA = 3, HERCMONO = 7, VGA = 9 };
enum GraphicsMode { VGALO = 0, VGAMED = 1, VGAHI = 2, EGAHI = 1 };
enum FontNumber { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2 };

// The built-in display driver and fonts, registered from memory.
struct DriverData;
struct StrokedFontData;
extern const DriverData& EgaVgaDriver;
extern const StrokedFontData& TriplexFont;
extern const StrokedFontData& SmallFont;

// Start-up.
int registerbgidriver(const DriverData& driver);  // driver number, or < 0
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
