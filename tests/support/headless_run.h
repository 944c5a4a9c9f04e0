// The one way tests run code on the headless backend. Everything that runs
// game or platform code in a test goes through RunOnHeadless, so that
// ExitProgram, close requests and the end of a run behave as in the real
// program and every run starts from the same fresh platform state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"

// Runs `body` as the program on `backend` with `args` as its command line
// (without the program's name), keeping or playing a journal as `journal`
// says; returns the run's exit code. Runs may nest.
int RunOnHeadless(HeadlessBackend& backend, const std::function<void()>& body,
                  const std::vector<std::string>& args = {}, const RunJournal& journal = {});

// For tests that drive the platform directly rather than from inside a run:
// a run that ends at once puts every piece of platform state back to its
// start (key buffer, pointer, graphics library, mouse driver), then
// `backend` is installed. DetachHeadless uninstalls it again.
void AttachHeadless(HeadlessBackend& backend);
void DetachHeadless();

// What the program has done before its first screen: the mouse driver reset,
// graphics started (by `startGraphics` when given, else as the program does),
// MousePresent from the driver's answer, SoundOn as given.
void StartAsProgramDoes(bool soundOn, const std::function<void()>& startGraphics = nullptr);

// Runs `body` on a fresh run that first did StartAsProgramDoes: as the
// program sequence would have left things before the side screens.
struct ScreenRunOptions {
  bool soundOn = false;
};
int RunScreens(HeadlessBackend& backend, const ScreenRunOptions& options, const std::function<void()>& body,
               const std::function<void()>& startGraphics = nullptr);

constexpr std::uint64_t UsPerMs = 1000;

// The mouse driver's call log is off in the program: a test that reads it
// (MouseDriverCallLog) keeps one of these for as long as it does.
class MouseDriverLogOn {
 public:
  MouseDriverLogOn() { KeepMouseDriverCallLog(true); }
  ~MouseDriverLogOn() { KeepMouseDriverCallLog(false); }
  MouseDriverLogOn(const MouseDriverLogOn&) = delete;
  MouseDriverLogOn& operator=(const MouseDriverLogOn&) = delete;
};
