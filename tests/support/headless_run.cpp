/*
 * Runs test code as a program on the headless backend. RunOnHeadless keeps the body in runningBody
 * while RunProgram calls it through RunBody; RunScreens and AttachHeadless are built on top of it,
 * the first adding the start-up steps, the second using an empty run as a reset.
 */
#include "support/headless_run.h"

#include "game/state.h"
#include "input/mouse.h"
#include "platform/backend.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {
// RunProgram takes a plain function; the run's body waits here meanwhile.
const std::function<void()>* runningBody = nullptr;

void RunBody() { (*runningBody)(); }
}  // namespace

int RunOnHeadless(HeadlessBackend& backend, const std::function<void()>& body,
                  const std::vector<std::string>& args, const RunJournal& journal) {
  struct Current {  // put back the enclosing run's body, also on a throw
    // outer is initialised before the constructor's body overwrites runningBody, so a nested run
    // can hand the slot back.
    explicit Current(const std::function<void()>* body) : outer(runningBody) { runningBody = body; }
    ~Current() { runningBody = outer; }
    const std::function<void()>* outer;
  } current(&body);
  std::vector<const char*> argv;
  // These pointers borrow from args, which must stay unchanged until RunProgram returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return RunProgram(backend, static_cast<int>(argv.size()), argv.data(), RunBody, journal);
}

void AttachHeadless(HeadlessBackend& backend) {
  RunOnHeadless(backend, [] {});
  InstallBackend(&backend);
}

void DetachHeadless() {
  ExitHook = nullptr;
  InstallBackend(nullptr);
}

void StartAsProgramDoes(bool soundOn, const std::function<void()>& startGraphics) {
  MouseReset();
  // An empty function tests false, so the default argument selects the program's own
  // StartGraphics.
  if (startGraphics) {
    startGraphics();
  } else {
    StartGraphics();
  }
  MousePresent = Mouse.MouseInstalled();
  SoundOn = soundOn;
}

int RunScreens(HeadlessBackend& backend, const ScreenRunOptions& options, const std::function<void()>& body,
               const std::function<void()>& startGraphics) {
  return RunOnHeadless(backend, [&] {
    StartAsProgramDoes(options.soundOn, startGraphics);
    body();
  });
}
