// The one frame the graphics library draws into, and what changed in it since
// it was last handed over.
#include <utility>

#include "platform/graphics/graph_internal.h"
#include "platform/graphics/surface.h"

namespace {
Frame theFrame{};
PixelRect changes;  // since TakeFrameChanges
}  // namespace

const Frame& CurrentFrame() { return theFrame; }

PixelRect TakeFrameChanges() { return std::exchange(changes, PixelRect{}); }

namespace graph_internal {
Frame& MutableFrame() { return theFrame; }

void FrameChanged(const PixelRect& area) {
  ++theFrame.Generation;
  changes = changes.United(area);
}
}  // namespace graph_internal
