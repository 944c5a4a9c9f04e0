// The desktop backend's display: the window, the frame scaled into its
// surface (or through SDL's renderer), each frame handed over shown at its
// time (FrameQueue), and the system pointer shown over it.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/graphics/surface.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/sdl_backend.h"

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
  if (text_ != nullptr) {
    // Graphics mode again in the window that showed the text screen.
    text_.reset();
    d.unshown = WholeScreen;
    d.mustPresent = true;
  }
  if (d.window != nullptr) return true;
  if (!d.videoOk) return false;
  d.fullScreen = !options_.windowed;
  int w = 0, h = 0;
  WindowedSize(w, h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (d.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // SDL's OpenGL renderer makes a window without OpenGL anew, and each new
  // full-screen window costs a wait for a window manager that may not come.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool openGl = driver == nullptr || *driver == '\0' || std::strncmp(driver, "opengl", 6) == 0;
  if (options_.renderer && openGl) {
    d.window = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                flags | SDL_WINDOW_OPENGL);
  }
  if (d.window == nullptr) {
    d.window = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (d.window == nullptr) return false;
  SDL_SetWindowMinimumSize(d.window, ScreenWidth / 4, ScreenHeight / 4);
  if (options_.renderer) {
    d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
    if (d.renderer == nullptr) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (d.renderer != nullptr) {
      // The frame keeps its shape: scaled to fit, with bars where the
      // window's shape differs.
      SDL_RenderSetLogicalSize(d.renderer, ScreenWidth, ScreenHeight);
      d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    ScreenWidth, ScreenHeight);
    }
    if (d.texture == nullptr) {
      DestroyWindow();
      return false;
    }
    SDL_SetTextureScaleMode(d.texture, SDL_ScaleModeNearest);
    d.pixels.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  } else if (SDL_GetWindowSurface(d.window) == nullptr) {
    DestroyWindow();
    return false;
  }
  events_.displayFd = DisplayConnectionFd(d.window);
  MeasureRefresh();
  SDL_ShowCursor(d.pointerVisible ? SDL_ENABLE : SDL_DISABLE);
  // Nothing is presented yet: the first frame with something on it is the
  // first the window shows (see Present).
  d.mustPresent = true;
  return true;
}

void SdlBackend::CloseDisplay() {
  if (ShowTextInWindow()) return;
  DestroyWindow();
}

void SdlBackend::DestroyWindow() {
  text_.reset();
  Display& d = display_;
  if (d.texture != nullptr) SDL_DestroyTexture(d.texture);
  if (d.renderer != nullptr) SDL_DestroyRenderer(d.renderer);
  if (d.window != nullptr) SDL_DestroyWindow(d.window);
  d.texture = nullptr;
  d.renderer = nullptr;
  d.window = nullptr;
  d.surface = nullptr;
  d.surfaceStale = true;
  d.shownAnything = false;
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
  d.surfaceStale = true;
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
  display_.frames.SetRefreshUs(display_.refreshPeriodUs);
}

namespace {
// A frame with nothing on it. Shown first, it would only put black into a
// window that is black already and hold up the frame after it a refresh.
bool FrameBlank(const Frame& frame) {
  if (EgaPalette[frame.Background & 15] != 0) return false;
  const std::uint8_t* p = &frame.Pixels[0][0];
  std::uint8_t any = 0;
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) any |= p[i];
  return any == 0;
}
}  // namespace

void SdlBackend::PresentFrame(const Frame& frame, const PixelRect& changed) {
  display_.frames.Push(frame, changed, clock_.NowUs());
  ++display_.handedOver;
}

const Frame* SdlBackend::ShownFrame() const {
  return text_ != nullptr ? &text_->Picture() : display_.frames.Shown();
}

void SdlBackend::TextChanged() { display_.unshown = WholeScreen; }

void SdlBackend::PresentDue() {
  Display& d = display_;
  ShowDueFrames(d.frames, clock_, [this, &d](const Frame&, const PixelRect& changed, std::uint64_t atUs) {
    // While the text screen is shown, the graphics frame waits for graphics mode.
    if (text_ == nullptr) d.unshown = d.unshown.United(changed);
    d.shownAtUs = atUs;
    const std::uint64_t before = d.presents;
    Present();
    return d.presents != before;
  });
  if (FrameOutdated()) Present();
}

void SdlBackend::Present() {
  Display& d = display_;
  if (d.window == nullptr) return;
  const Frame* shown = ShownFrame();
  if (shown == nullptr || (!d.shownAnything && FrameBlank(*shown))) {
    d.unshown = {};
    d.mustPresent = false;
    return;
  }
  const Frame& frame = *shown;
  if (d.renderer != nullptr) {
    PresentThroughRenderer(frame);
  } else if (!PresentToSurface(frame)) {
    return;
  }
  TracePresent(frame.Background, frame.Generation, d.shownAtUs);
  d.shownAnything = true;
  d.unshown = {};
  d.mustPresent = false;
  ++d.presents;
  ++events_.activity;
  events_.pumpNeeded = true;  // presenting may have read display events into a queue
}

void SdlBackend::PresentThroughRenderer(const Frame& frame) {
  Display& d = display_;
  ConvertFrame(frame, d.pixels.data());
  SDL_UpdateTexture(d.texture, nullptr, d.pixels.data(), ScreenWidth * 4);
  // Clearing the whole target each time keeps the bars black after a resize.
  SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
  SDL_RenderClear(d.renderer);
  SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
  SDL_RenderPresent(d.renderer);
}

// Only what changed since the last present is scaled and sent to the display
// (an arrow key changes two squares); the whole picture and the bars only
// when the window is new or changed size (a new background comes as a change
// of the whole frame).
bool SdlBackend::PresentToSurface(const Frame& frame) {
  Display& d = display_;
  SDL_Surface* surface = SDL_GetWindowSurface(d.window);
  if (surface == nullptr) return false;
  const bool rescale = d.surfaceStale || surface != d.surface || surface->w != d.scaler.Width() ||
                       surface->h != d.scaler.Height();
  if (rescale) {
    d.surface = surface;
    d.surfaceStale = false;
    d.scaler.Resize(surface->w, surface->h);
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t rgb = EgaPalette[i];
      d.surfaceColours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                       static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
    }
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const PixelRect& bar : d.scaler.Bars()) {
      const SDL_Rect rect{bar.X, bar.Y, bar.W, bar.H};
      SDL_FillRect(surface, &rect, black);
    }
  }
  const PixelRect changed = rescale ? WholeScreen : d.unshown;
  if (!changed.Empty()) {
    std::uint32_t colours[16];
    std::copy(std::begin(d.surfaceColours), std::end(d.surfaceColours), colours);
    colours[0] = d.surfaceColours[frame.Background & 15];  // index 0 shows the background
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    d.scaler.Draw(frame, colours, static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                  surface->format->BytesPerPixel, changed.X, changed.Y, changed.X + changed.W,
                  changed.Y + changed.H);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  if (rescale || d.mustPresent) {
    SDL_UpdateWindowSurface(d.window);  // also what the window lost when covered
  } else if (!changed.Empty()) {
    const PixelRect area = d.scaler.Cover(changed.X, changed.Y, changed.X + changed.W, changed.Y + changed.H);
    const SDL_Rect rect{area.X, area.Y, area.W, area.H};
    SDL_UpdateWindowSurfaceRects(d.window, &rect, 1);
  }
  return true;
}

bool SdlBackend::FrameOutdated() const {
  return display_.window != nullptr && (display_.mustPresent || !display_.unshown.Empty());
}

// --- the system pointer over the frame ----------------------------------------------

void SdlBackend::ToFramePixels(int& x, int& y) const {
  // The renderer maps them itself on the way in.
  if (display_.window == nullptr || display_.renderer != nullptr) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(display_.window, &w, &h);
  const FrameFit fit = FitFrame(w, h);
  x = fit.FrameX(x);
  y = fit.FrameY(y);
}

void SdlBackend::SetPointerVisible(bool visible) {
  display_.pointerVisible = visible;
  if (display_.videoOk) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::PointerPlaced() {
  // Only a window the user is working in takes the system pointer.
  SDL_Window* window = display_.window;
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const double scale = std::min(static_cast<double>(w) / ScreenWidth, static_cast<double>(h) / ScreenHeight);
  const double left = (w - ScreenWidth * scale) / 2;
  const double top = (h - ScreenHeight * scale) / 2;
  const MouseSample at = MouseHeld();
  SDL_WarpMouseInWindow(window, static_cast<int>(left + (at.X + 0.5) * scale),
                        static_cast<int>(top + (at.Y + 0.5) * scale));
  events_.pumpNeeded = true;
}
