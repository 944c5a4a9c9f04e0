// Runs pieces of the program on a fresh headless backend with graphics on,
// as the program sequence would have left things before the side screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/headless/headless_backend.h"
#include "platform/surface.h"

struct ScreenRunOptions {
  bool soundOn = false;
};

// Starts graphics (with the built-in fonts unless `startGraphics` is given),
// resets the mouse, sets MousePresent and SoundOn, then runs `body`.
// Returns the exit code of the run.
int RunScreens(HeadlessBackend& backend, const ScreenRunOptions& options,
               const std::function<void()>& body,
               const std::function<void()>& startGraphics = nullptr);

// A copy of the frame as it stands.
std::unique_ptr<Frame> CopyFrame();

inline std::uint8_t PixelAt(const Frame& frame, int x, int y) {
  return frame.Pixels[y][x];
}

constexpr std::uint64_t UsPerMs = 1000;

// Start-up with a Small font whose every character is `cell` x `cell` pixels
// at the instructions page's size 7.
void StartGraphicsWithFixedSmallFont(int cell);
