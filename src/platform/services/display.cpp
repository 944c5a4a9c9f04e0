// The display service: hands the frame the graphics library draws into over
// to the backend (HandOverFrame, services.h).
#include "platform/backend.h"
#include "platform/graphics/surface.h"
#include "platform/services.h"

void HandOverFrame() {
  const PixelRect changed = TakeFrameChanges();
  if (!changed.Empty()) CurrentBackend().PresentFrame(CurrentFrame(), changed);
}
