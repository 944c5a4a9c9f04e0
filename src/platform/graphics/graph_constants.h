// The graphics library's named numbers (graph.h is its public face): result
// codes, drivers and modes, fonts, colours, line, fill and text styles. On
// their own so that the library's private parts need them without graph.h.
#pragma once

// Result codes of graphresult() (those the library never returns are named
// only so that grapherrormsg can describe them).
enum GraphicsResult {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidDeviceNum = -15,
  grInvalidVersion = -18,
};

// Driver numbers for initgraph; CURRENT_DRIVER asks getmoderange about the
// driver in use. Only EGA and VGA are built in.
enum GraphicsDriver {
  CURRENT_DRIVER = -1,
  DETECT = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMONO = 5,
  IBM8514 = 6,
  HERCMONO = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
};

// Mode numbers, per driver (each driver counts its modes from 0).
enum GraphicsMode {
  CGAC0 = 0,
  CGAC1 = 1,
  CGAC2 = 2,
  CGAC3 = 3,
  CGAHI = 4,
  MCGAC0 = 0,
  MCGAC1 = 1,
  MCGAC2 = 2,
  MCGAC3 = 3,
  MCGAMED = 4,
  MCGAHI = 5,
  EGALO = 0,
  EGAHI = 1,
  EGA64LO = 0,
  EGA64HI = 1,
  EGAMONOHI = 3,
  HERCMONOHI = 0,
  ATT400C0 = 0,
  ATT400C1 = 1,
  ATT400C2 = 2,
  ATT400C3 = 3,
  ATT400MED = 4,
  ATT400HI = 5,
  VGALO = 0,
  VGAMED = 1,
  VGAHI = 2,
  PC3270HI = 0,
  IBM8514LO = 0,
  IBM8514HI = 1,
};

// Font numbers for settextstyle; only 0..2 are built in.
enum FontNumber {
  DEFAULT_FONT = 0,
  TRIPLEX_FONT = 1,
  SMALL_FONT = 2,
  SANS_SERIF_FONT = 3,
  GOTHIC_FONT = 4,
  SCRIPT_FONT = 5,
  SIMPLEX_FONT = 6,
  TRIPLEX_SCR_FONT = 7,
  COMPLEX_FONT = 8,
  EUROPEAN_FONT = 9,
  BOLD_FONT = 10,
};

// The 16 palette colours; colour 0 always shows as the background colour.
enum Colour {
  BLACK = 0,
  BLUE = 1,
  GREEN = 2,
  CYAN = 3,
  RED = 4,
  MAGENTA = 5,
  BROWN = 6,
  LIGHTGRAY = 7,
  DARKGRAY = 8,
  LIGHTBLUE = 9,
  LIGHTGREEN = 10,
  LIGHTCYAN = 11,
  LIGHTRED = 12,
  LIGHTMAGENTA = 13,
  YELLOW = 14,
  WHITE = 15,
};

// setlinestyle: the style (USERBIT_LINE takes the 16-bit pattern, the others
// ignore it) and the width in pixels.
enum LineStyle {
  SOLID_LINE = 0,
  DOTTED_LINE = 1,
  CENTER_LINE = 2,
  DASHED_LINE = 3,
  USERBIT_LINE = 4,
};
enum LineWidth { NORM_WIDTH = 1, THICK_WIDTH = 3 };

// setfillstyle patterns; EMPTY_FILL fills with the background colour.
enum FillPattern {
  EMPTY_FILL = 0,
  SOLID_FILL = 1,
  LINE_FILL = 2,
  LTSLASH_FILL = 3,
  SLASH_FILL = 4,
  BKSLASH_FILL = 5,
  LTBKSLASH_FILL = 6,
  HATCH_FILL = 7,
  XHATCH_FILL = 8,
  INTERLEAVE_FILL = 9,
  WIDE_DOT_FILL = 10,
  CLOSE_DOT_FILL = 11,
  USER_FILL = 12,
};

// settextstyle: the direction, and the size that selects setusercharsize's scale.
enum TextDirection { HORIZ_DIR = 0, VERT_DIR = 1 };
enum { USER_CHAR_SIZE = 0 };

// settextjustify: horizontal (LEFT, CENTER, RIGHT) and vertical (BOTTOM,
// CENTER, TOP) placement of the text box on the point.
enum TextJustify { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };

// bar3d: whether the top face is drawn.
enum Bar3dTop { TOPOFF = 0, TOPON = 1 };
