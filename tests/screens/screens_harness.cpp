#include "screens_harness.h"

#include "game/state.h"
#include "input/mouse.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {
// RunProgram takes a plain function; the run's work waits here meanwhile.
const std::function<void()>* pendingBody = nullptr;
const std::function<void()>* pendingStart = nullptr;
ScreenRunOptions pendingOptions;

void RunPending() {
  MouseReset();
  if (pendingStart != nullptr && *pendingStart) {
    (*pendingStart)();
  } else {
    StartGraphics();
  }
  MousePresent = Mouse.MouseInstalled();
  SoundOn = pendingOptions.soundOn;
  (*pendingBody)();
}
}  // namespace

int RunScreens(HeadlessBackend& backend, const ScreenRunOptions& options,
               const std::function<void()>& body,
               const std::function<void()>& startGraphics) {
  pendingBody = &body;
  pendingStart = &startGraphics;
  pendingOptions = options;
  const int code = RunProgram(backend, 0, nullptr, RunPending);
  pendingBody = nullptr;
  pendingStart = nullptr;
  return code;
}

std::unique_ptr<Frame> CopyFrame() { return std::make_unique<Frame>(CurrentFrame()); }
