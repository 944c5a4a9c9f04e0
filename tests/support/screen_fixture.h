// A headless screen for tests of the drawing modules: the platform on a
// HeadlessBackend, graphics on as after start-up, a fresh mouse driver and
// the game state of a new battle, and small helpers to read the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless/headless_backend.h"

// Pixels of one colour inside a region of the frame (bounds inclusive).
struct Ink {
  int Count = 0;
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // their bounding box
  bool Empty() const { return Count == 0; }
  double CenterX() const { return (Left + Right) / 2.0; }
  double CenterY() const { return (Top + Bottom) / 2.0; }
};
Ink FindInk(int colour, int left = 0, int top = 0, int right = 639,
            int bottom = 479);

// The palette index at (x, y) of the current frame.
int PixelAt(int x, int y);

// A copy of the current frame's pixels.
std::vector<std::uint8_t> CopyPixels();

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(HeadlessBackend::Options{}); }
  void TearDown() override { Stop(); }

  // (Re)starts the platform on a new backend: graphics on, the mouse driver
  // reset as at program start, MousePresent from its answer, sound off, an
  // empty board, no highlight, no flash, a black screen.
  void Start(HeadlessBackend::Options options);
  void Stop();

  // Driver functions called since the last MarkDriverLog().
  void MarkDriverLog();
  std::vector<std::uint16_t> DriverCallsSinceMark() const;
  // The same without the status reads (function 3): only what changes things.
  std::vector<std::uint16_t> DriverRequestsSinceMark() const;

  HeadlessBackend& Backend() { return *backend_; }

 private:
  std::unique_ptr<HeadlessBackend> backend_;
  std::size_t mark_ = 0;
};
