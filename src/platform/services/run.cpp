// Running a program on the platform: RunProgram (services.h) gives every
// service a fresh start, installs the backend, sets the run's journal up,
// runs the program to its end and puts things back.
#include <optional>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/journal.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "platform/services/board.h"
#include "platform/services/close_request.h"
#include "platform/services/command_line.h"
#include "platform/services/console.h"
#include "platform/services/journal_playing.h"
#include "platform/services/journal_recording.h"
#include "platform/services/keyboard.h"
#include "platform/services/process_exit.h"
#include "platform/services/random.h"

int RunProgram(Backend& backend, int argc, const char* const* argv, void (*program)(),
               const RunJournal& journal) {
  Backend* const previous = InstalledBackend();

  // A fresh run starts from a fresh state in every service.
  services::ResetKeyboard();
  services::ResetConsole();
  services::ResetBoard();
  services::ResetRandom();
  services::ResetCloseRequest();
  services::ResetPlaying();
  services::ResetRecording();
  if (journal.play != nullptr) {
    services::SetArguments(journal.play->start.arguments);
  } else {
    services::SetArguments(argc, argv);
  }
  services::ResetExitRoutines();

  InstallBackend(&backend);
  ResetGraphicsLibrary();
  ResetMouseDriver();

  // However the program ends, the run is over, the backend takes its own
  // input again and the earlier backend is back.
  struct RunScope {
    Backend& backend;
    Backend* previous;
    ~RunScope() {
      backend.ListenToInput(nullptr);
      services::ResetPlaying();
      services::ResetRecording();
      services::SetRunSeed(std::nullopt);
      backend.TakeInputFromJournal(false);
      InstallBackend(previous);
    }
  };
  const RunScope scope{backend, previous};

  if (journal.play != nullptr) {
    services::SetRunSeed(journal.play->start.seed);
    services::StartPlaying(backend, journal);
  } else if (journal.record != nullptr) {
    JournalStart start;
    start.seed = services::SeedFromClock();
    start.mouse = backend.MouseAvailable();
    start.arguments = services::Arguments();
    start.startUs = backend.NowUs();
    services::SetRunSeed(start.seed);
    services::StartRecording(backend, *journal.record, JournalRecorder(start));
    services::SaveJournal(false);
  }
  const int code = services::RunToEnd(program);
  if (services::PlayedRunDiverged()) return JournalDivergedExit;
  services::SaveJournal(true);
  return code;
}
