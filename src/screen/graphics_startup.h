// Entering the 640x480 16-colour graphics mode at program start.
#pragma once

#include <cstdint>

struct DriverData;
struct StrokedFontData;

void StartGraphics();
// The screen's metrics, set once by StartGraphics (639, 479, 319, 239).
extern std::int16_t MaxX;
extern std::int16_t MaxY;
extern std::int16_t CenterX;
extern std::int16_t CenterY;

[[noreturn]] void GraphicsFailure(std::int16_t code);

// The display driver and fonts that start-up registers. StartGraphics uses
// the built-in ones; tests pass refused data to reach the registration errors.
struct GraphicsResources {
  const DriverData* Driver;
  const StrokedFontData* Small;
  const StrokedFontData* Triplex;
};
void StartGraphicsWith(const GraphicsResources& resources);
