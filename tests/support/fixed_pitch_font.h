// A stand-in font for layout tests, which then know every text width exactly.
#pragma once

#include <vector>

#include "platform/graphics/graph_data.h"

// A font in which every printable character (blank to tilde) takes the same
// box: `width` x `height` pixels at text size `size` (1..10; 4 is unscaled),
// drawn as the outline of a smaller box inside it. Register it in a font slot
// (e.g. SMALL_FONT) in place of the real font:
//
//   FixedPitchFont boxes(SMALL_FONT, 12, 12, 7);
//   registerbgifont(boxes.Data());   // the library keeps its own copy
//   settextstyle(SMALL_FONT, 0, 7);  // textwidth("W") == 12, textheight == 12
//
// Sizes are exact when width and height divide evenly at that size (any
// size for even numbers at size 7). ResetGraphicsLibrary (or registering the
// built-in font again) puts the real font back.
class FixedPitchFont {
 public:
  FixedPitchFont(int fontNumber, int width, int height, int size);
  FixedPitchFont(const FixedPitchFont&) = delete;
  FixedPitchFont& operator=(const FixedPitchFont&) = delete;

  const StrokedFontData& Data() const { return data_; }

 private:
  std::vector<StrokePoint> points_;
  StrokedFontData data_;
};

// Start-up with a Small font whose every character is `cell` x `cell` pixels
// at the instructions page's size 7.
void StartGraphicsWithFixedSmallFont(int cell);
