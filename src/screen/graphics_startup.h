// Entering the 640x480 16-colour graphics mode at program start.
#pragma once

#include <cstdint>

void StartGraphics();
[[noreturn]] void GraphicsFailure(std::int16_t code);
