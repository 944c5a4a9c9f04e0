// The display service: hands the frame the graphics library draws into over
// to the backend (HandOverFrame, services.h) with the board's facts, and
// answers what the library asks of the display (graph_display.h): the
// adapter DETECT finds, and graphics mode on and off.
#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_display.h"
#include "platform/graphics/surface.h"
#include "platform/services.h"
#include "platform/services/board.h"

void HandOverFrame() {
  const PixelRect changed = TakeFrameChanges();
  if (!changed.Empty()) CurrentBackend().PresentFrame(CurrentFrame(), changed);
  services::HandOverBoard(CurrentBackend());
}

namespace graph_display {

bool Detect(int& driver, int& mode) {
  switch (CurrentBackend().DetectAdapter()) {
    case Adapter::None: return false;
    case Adapter::Ega:
      driver = EGA;
      mode = EGAHI;
      return true;
    case Adapter::Vga:
      driver = VGA;
      mode = VGAHI;
      return true;
    case Adapter::NotBuiltIn:  // a driver to be loaded from its file
      driver = CGA;
      mode = 0;
      return true;
  }
  return false;
}

bool Open() { return CurrentBackend().OpenDisplay(); }

void Close() { CurrentBackend().CloseDisplay(); }

}  // namespace graph_display
