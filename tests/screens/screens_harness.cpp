/*
 * Carries a test's body into RunProgram through file-level variables. RunScreens parks pointers to
 * the callables and a copy of the options there, and RunPending, handed to RunProgram, prepares
 * mouse, graphics and sound before calling the body. There is one set of variables, so only one
 * run can be parked at a time.
 */
#include "screens_harness.h"

#include "game/state.h"
#include "input/mouse.h"
#include "platform/graph.h"
#include "platform/graph_data.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {
// RunProgram takes a plain function; the run's work waits here meanwhile.
const std::function<void()>* pendingBody = nullptr;
const std::function<void()>* pendingStart = nullptr;
ScreenRunOptions pendingOptions;

void RunPending() {
  MouseReset();
  // The pointer may be set and still lead to an empty function, as with RunScreens' default
  // argument; calling that would throw.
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
  struct Pending {
    Pending(const std::function<void()>& body, const std::function<void()>& start) {
      pendingBody = &body;
      pendingStart = &start;
    }
    // Runs on a throw as well, so no pointer to the caller's callables outlives the call.
    ~Pending() {
      pendingBody = nullptr;
      pendingStart = nullptr;
    }
  } pending(body, startGraphics);
  pendingOptions = options;
  return RunProgram(backend, 0, nullptr, RunPending);
}

std::unique_ptr<Frame> CopyFrame() { return std::make_unique<Frame>(CurrentFrame()); }

void StartGraphicsWithFixedSmallFont(int cell) {
  // The library keeps its own copy of the font once registered.
  const FixedPitchFont boxes(SMALL_FONT, cell, cell, 7);
  StartGraphicsWith({&EgaVgaDriver, &boxes.Data(), &TriplexFont});
}
