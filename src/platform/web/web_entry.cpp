// The program in a page: the game on the browser backend. When it ends, the
// page shows what the console holds (the farewell) in place of the canvas.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/entry.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "platform/web/web_backend.h"

EM_JS(void, kelmory_page_ended, (int code), { KelmoryPage.programEnded(code); });

int PlatformMain(int argc, char** argv, void (*program)(), const RunJournal&) {
  int code = 0;
  {
    WebBackend backend;
    KeepMouseDriverCallLog(false);
    code = RunProgram(backend, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : nullptr, program);
  }
  kelmory_page_ended(code);
  return code;
}
