// The desktop backend's display: the window, the renderer that scales the
// frame into it, presenting a changed frame at most once a refresh, and the
// system pointer shown over it.
#include <algorithm>

#include "platform/sdl/display_connection.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/surface.h"

Adapter SdlBackend::DetectAdapter() {
  if (!display_.videoOk) return Adapter::None;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Adapter::None;
  if (mode.w < ScreenWidth || mode.h < ScreenHeight) return Adapter::Ega;
  return Adapter::Vga;
}

void SdlBackend::WindowedSize(int& w, int& h) const {
  // Twice the size where the desktop has room for it: 640x480 is small on
  // today's screens.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * ScreenWidth &&
      usable.h >= 2 * ScreenHeight) {
    scale = 2;
  }
  w = ScreenWidth * scale;
  h = ScreenHeight * scale;
}

bool SdlBackend::OpenDisplay() {
  Display& d = display_;
  if (d.window != nullptr) return true;
  if (!d.videoOk) return false;
  d.fullScreen = !options_.windowed;
  int w = 0, h = 0;
  WindowedSize(w, h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (d.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  d.window = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (d.window != nullptr) {
    SDL_SetWindowMinimumSize(d.window, ScreenWidth / 4, ScreenHeight / 4);
    d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
    if (d.renderer == nullptr) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (d.renderer != nullptr) {
    // The frame keeps its shape: scaled to fit, with bars where the window's
    // shape differs.
    SDL_RenderSetLogicalSize(d.renderer, ScreenWidth, ScreenHeight);
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  }
  if (d.texture == nullptr) {
    CloseDisplay();
    return false;
  }
  SDL_SetTextureScaleMode(d.texture, SDL_ScaleModeNearest);
  events_.displayFd = DisplayConnectionFd(d.window);
  MeasureRefresh();
  d.pixels.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  SDL_ShowCursor(d.pointerVisible ? SDL_ENABLE : SDL_DISABLE);
  Present();
  return true;
}

void SdlBackend::CloseDisplay() {
  Display& d = display_;
  if (d.texture != nullptr) SDL_DestroyTexture(d.texture);
  if (d.renderer != nullptr) SDL_DestroyRenderer(d.renderer);
  if (d.window != nullptr) SDL_DestroyWindow(d.window);
  d.texture = nullptr;
  d.renderer = nullptr;
  d.window = nullptr;
  d.fullScreen = false;
  events_.displayFd = -1;
}

void SdlBackend::ToggleFullScreen() {
  Display& d = display_;
  if (d.window == nullptr) return;
  if (d.fullScreen) {
    SDL_SetWindowFullscreen(d.window, 0);
    int w = 0, h = 0;
    WindowedSize(w, h);
    SDL_SetWindowSize(d.window, w, h);
    SDL_SetWindowPosition(d.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    d.fullScreen = false;
  } else {
    SDL_SetWindowFullscreen(d.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    d.fullScreen = true;
  }
  d.mustPresent = true;
  events_.pumpNeeded = true;
  MeasureRefresh();
}

void SdlBackend::MeasureRefresh() {
  int refresh = 60;
  SDL_DisplayMode mode;
  const int display = display_.window != nullptr ? SDL_GetWindowDisplayIndex(display_.window) : 0;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  display_.refreshPeriodUs = 1000000u / static_cast<std::uint64_t>(refresh);
}

void SdlBackend::Present() {
  Display& d = display_;
  if (d.renderer == nullptr) return;
  const Frame& frame = CurrentFrame();
  ConvertFrame(frame, d.pixels.data());
  SDL_UpdateTexture(d.texture, nullptr, d.pixels.data(), ScreenWidth * 4);
  // Clearing the whole target each time keeps the bars black after a resize.
  SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
  SDL_RenderClear(d.renderer);
  SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
  SDL_RenderPresent(d.renderer);
  TracePresent(frame.Background);
  d.presentedGeneration = frame.Generation;
  d.mustPresent = false;
  d.lastPresentUs = RealUs();
  ++d.presents;
  events_.pumpNeeded = true;  // presenting may have read display events into a queue
}

bool SdlBackend::FrameOutdated() const {
  return display_.renderer != nullptr &&
         (display_.mustPresent || CurrentFrame().Generation != display_.presentedGeneration);
}

void SdlBackend::PresentIfDue() {
  if (!FrameOutdated()) return;
  if (RealUs() - display_.lastPresentUs < display_.refreshPeriodUs) return;
  Present();
}

// --- the system pointer over the frame ----------------------------------------------

void SdlBackend::SetPointerVisible(bool visible) {
  display_.pointerVisible = visible;
  if (display_.videoOk) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::WarpPointer(int x, int y) {
  ReportPointer(std::clamp(x, 0, ScreenWidth - 1), std::clamp(y, 0, ScreenHeight - 1));
  // Only a window the user is working in takes the system pointer.
  SDL_Window* window = display_.window;
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const double scale = std::min(static_cast<double>(w) / ScreenWidth,
                                static_cast<double>(h) / ScreenHeight);
  const double left = (w - ScreenWidth * scale) / 2;
  const double top = (h - ScreenHeight * scale) / 2;
  const MouseSample at = MouseHeld();
  SDL_WarpMouseInWindow(window, static_cast<int>(left + (at.X + 0.5) * scale),
                        static_cast<int>(top + (at.Y + 0.5) * scale));
  events_.pumpNeeded = true;
}
