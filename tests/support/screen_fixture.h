// A headless screen for tests of the drawing and input modules: a
// HeadlessBackend attached the one way (headless_run.h), graphics on as after
// start-up, a fresh mouse driver and the game state of a new battle; inputs
// given the way a person reacts. Read the frame with frame.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "support/frame.h"
#include "support/headless_run.h"

// What a person does at once: type some keys, set the mouse buttons, or both.
struct UserInput {
  std::string Keys;
  std::optional<MouseSample> Mouse;
};
UserInput Typed(std::string keys);
UserInput Buttons(std::uint16_t buttons, int x = 320, int y = 240);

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

  // Gives the inputs one by one the way a person reacts to the screen: each
  // only when the program waits with nothing scheduled and has taken the one
  // before (its keys read, its mouse state read) at least 50 ms earlier, and
  // the first only once the screen has changed since this call (unless
  // `atOnce`).
  void ActWhenWaited(std::vector<UserInput> inputs, bool atOnce = false);
  std::size_t InputsLeft() const { return pending_.size(); }

  HeadlessBackend& Backend() { return *backend_; }

 private:
  void OnIdle(HeadlessBackend& backend);

  MouseDriverLogOn driverLog_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::size_t mark_ = 0;
  std::deque<UserInput> pending_;
  bool waitForChange_ = false;
  std::uint64_t generationAtStart_ = 0;
  bool lastWasMouse_ = false;
  std::size_t statusReadsAtLastInput_ = 0;
  std::uint64_t lastInputUs_ = 0;
};
