// The desktop backend's display: the window, the frame scaled into its
// surface (or through SDL's renderer), each frame handed over shown at its
// time and the system pointer shown over it.
//
// What it holds to:
// - It shows the frames of the shared FrameQueue when the shared
//   ProgramClock's seen clock reaches them (ShowDueFrames), nothing sooner.
// - A window shows nothing until the first frame with something on it: a
//   black frame first would only hold up the next one a refresh.
// - While a page stands in for the frames (the console in the window, see
//   ShowPage), the frames still go by on the clock and the page is shown;
//   graphics mode again shows the latest frame whole.
// - It only draws. It does not take events: the calls that may have made the
//   display library read from its connection (presenting, placing the
//   pointer, switching full screen) say so, and the caller tells the event
//   source.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_queue.h"
#include "platform/frame_scaler.h"
#include "platform/graphics/surface.h"
#include "platform/program_clock.h"

class SdlDisplay {
 public:
  struct Mode {
    bool windowed = false;  // a window at first, not full-screen
    // Through SDL's renderer (OpenGL where there is one) instead of into the
    // window surface.
    bool renderer = false;
  };

  SdlDisplay(FrameQueue& frames, ProgramClock& clock, Mode mode);
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Starts SDL's video (`video` false: behave as if there were no display).
  // False when there is no display to show a window on.
  bool Start(bool video);
  Adapter DetectAdapter() const;
  // Opens the window (true at once when it is open already).
  bool Open();
  void Close();
  SDL_Window* Window() const { return window_; }
  bool FullScreen() const { return fullScreen_; }
  // The display connection behind the window, to sleep on, or -1.
  int ConnectionFd() const { return connectionFd_; }

  // Alt+Enter or F11: true when there was a window to switch.
  bool ToggleFullScreen();
  // Resized, uncovered, moved to another display: shown again.
  void HandleWindowEvent(const SDL_WindowEvent& event);

  // Shows the frames whose time has come, and the window again where it
  // needs it (FrameOutdated); true when anything was presented.
  bool PresentDue();
  // The window again where it needs it, whenever the last frame went up;
  // true when presented.
  bool PresentIfOutdated();
  // True when the window must show its picture again (new, resized, a page
  // changed).
  bool FrameOutdated() const;
  std::uint64_t Presents() const { return presents_; }

  // `page` stands in for the frames from now on (it stays in place until
  // ShowFrames); shown at the next present.
  void ShowPage(const Frame* page);
  // The page changed: all of it is to be shown again.
  void PageChanged();
  // The frames again: the shown one whole.
  void ShowFrames();

  // Window pixels to frame pixels, where the renderer does not map them.
  void ToFramePixels(int& x, int& y) const;
  void SetPointerVisible(bool visible);
  // Moves the system pointer to frame pixel (x, y), only in a window the user
  // is working in; true when it moved.
  bool PlacePointer(int x, int y);

 private:
  bool Present();
  void PresentThroughRenderer(const Frame& frame);
  // False when the window has no surface to draw into.
  bool PresentToSurface(const Frame& frame);
  // What the window is to show: the page, or the graphics frame shown last
  // (none yet: nullptr).
  const Frame* ShownFrame() const;
  void MeasureRefresh();  // the display's refresh period, for presenting
  void WindowedSize(int& w, int& h) const;

  FrameQueue& frames_;
  ProgramClock& clock_;
  const Mode mode_;
  bool videoOk_ = false;
  SDL_Window* window_ = nullptr;
  int connectionFd_ = -1;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  // Without the renderer: the window surface drawn into and how the frame is
  // fitted into it.
  SDL_Surface* surface_ = nullptr;
  bool surfaceStale_ = true;  // the window changed size: draw it all afresh
  FrameScaler scaler_;
  std::uint32_t surfaceColours_[16] = {};
  bool shownAnything_ = false;  // since the window opened
  bool fullScreen_ = false;
  bool pointerVisible_ = false;
  const Frame* page_ = nullptr;
  // The part of the shown picture not in the window yet.
  PixelRect unshown_;
  std::uint64_t shownAtUs_ = 0;  // the shown frame's stamp
  bool mustPresent_ = false;
  std::uint64_t presents_ = 0;
};
