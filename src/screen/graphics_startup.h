// Entering the 640x480 16-colour graphics mode at program start.
#pragma once

#include <cstdint>

struct DriverData;
struct StrokedFontData;

void StartGraphics();
[[noreturn]] void GraphicsFailure(std::int16_t code);

// The display driver and fonts that start-up registers. StartGraphics uses
// the built-in ones; tests pass refused data to reach the registration errors.
struct GraphicsResources {
  const DriverData* Driver;
  const StrokedFontData* Small;
  const StrokedFontData* Triplex;
};
void StartGraphicsWith(const GraphicsResources& resources);
