// What the graphics library asks of the display it draws for, and all it
// asks: the adapter DETECT stands for, and graphics mode on and off. The
// library only draws into its frame; the platform's display service
// (platform/services/display.cpp) answers these from the backend and hands
// the frame over.
#pragma once

namespace graph_display {

// The driver and mode (graph.h) of the adapter found; false when no
// graphics hardware is.
bool Detect(int& driver, int& mode);
// Graphics mode on (the frame is shown from now on); false when the display
// could not be set up.
bool Open();
// Back to text mode.
void Close();

}  // namespace graph_display
