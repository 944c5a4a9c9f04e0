#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/sdl/display_connection.h"
#include "platform/sdl/frame_trace.h"

namespace {

// Without a display SDL settles for an invisible off-screen driver, and the
// game would run unseen. Such a driver counts only when asked for by name.
bool VisibleVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name{driver};
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked != nullptr && *asked != '\0';
}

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

SdlDisplay::SdlDisplay(FrameQueue& frames, ProgramClock& clock, Mode mode)
    : frames_(frames), clock_(clock), mode_(mode) {}

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Start(bool video) {
  videoOk_ = video && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (videoOk_ && !VisibleVideoDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoOk_ = false;
  }
  if (videoOk_) SDL_ShowCursor(SDL_DISABLE);  // until the mouse driver shows it
  return videoOk_;
}

Adapter SdlDisplay::DetectAdapter() const {
  if (!videoOk_) return Adapter::None;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Adapter::None;
  if (mode.w < ScreenWidth || mode.h < ScreenHeight) return Adapter::Ega;
  return Adapter::Vga;
}

void SdlDisplay::WindowedSize(int& w, int& h) const {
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

bool SdlDisplay::Open() {
  if (window_ != nullptr) return true;
  if (!videoOk_) return false;
  fullScreen_ = !mode_.windowed;
  int w = 0, h = 0;
  WindowedSize(w, h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // SDL's OpenGL renderer makes a window without OpenGL anew, and each new
  // full-screen window costs a wait for a window manager that may not come.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool openGl = driver == nullptr || *driver == '\0' || std::strncmp(driver, "opengl", 6) == 0;
  if (mode_.renderer && openGl) {
    window_ = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags | SDL_WINDOW_OPENGL);
  }
  if (window_ == nullptr) {
    window_ = SDL_CreateWindow("Kelmory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, ScreenWidth / 4, ScreenHeight / 4);
  if (mode_.renderer) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
      // The frame keeps its shape: scaled to fit, with bars where the
      // window's shape differs.
      SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   ScreenWidth, ScreenHeight);
    }
    if (texture_ == nullptr) {
      Close();
      return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    pixels_.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  } else if (SDL_GetWindowSurface(window_) == nullptr) {
    Close();
    return false;
  }
  connectionFd_ = DisplayConnectionFd(window_);
  MeasureRefresh();
  SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
  // Nothing is presented yet: the first frame with something on it is the
  // first the window shows (see Present).
  mustPresent_ = true;
  return true;
}

void SdlDisplay::Close() {
  page_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
  surfaceStale_ = true;
  shownAnything_ = false;
  fullScreen_ = false;
  connectionFd_ = -1;
}

bool SdlDisplay::ToggleFullScreen() {
  if (window_ == nullptr) return false;
  if (fullScreen_) {
    SDL_SetWindowFullscreen(window_, 0);
    int w = 0, h = 0;
    WindowedSize(w, h);
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    fullScreen_ = false;
  } else {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullScreen_ = true;
  }
  mustPresent_ = true;
  surfaceStale_ = true;
  MeasureRefresh();
  return true;
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      surfaceStale_ = true;
      mustPresent_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: mustPresent_ = true; break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      MeasureRefresh();
      mustPresent_ = true;
      break;
    default: break;
  }
}

void SdlDisplay::MeasureRefresh() {
  int refresh = 60;
  SDL_DisplayMode mode;
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  frames_.SetRefreshUs(1000000u / static_cast<std::uint64_t>(refresh));
}

const Frame* SdlDisplay::ShownFrame() const { return page_ != nullptr ? page_ : frames_.Shown(); }

void SdlDisplay::ShowPage(const Frame* page) {
  page_ = page;
  mustPresent_ = true;
}

void SdlDisplay::PageChanged() { unshown_ = WholeScreen; }

void SdlDisplay::ShowFrames() {
  page_ = nullptr;
  unshown_ = WholeScreen;
  mustPresent_ = true;
}

bool SdlDisplay::PresentDue() {
  const std::uint64_t before = presents_;
  ShowDueFrames(frames_, clock_, [this](const Frame&, const PixelRect& changed, std::uint64_t atUs) {
    // While a page is shown, the graphics frame waits for graphics mode.
    if (page_ == nullptr) unshown_ = unshown_.United(changed);
    shownAtUs_ = atUs;
    return Present();
  });
  PresentIfOutdated();
  return presents_ != before;
}

bool SdlDisplay::PresentIfOutdated() { return FrameOutdated() && Present(); }

bool SdlDisplay::FrameOutdated() const { return window_ != nullptr && (mustPresent_ || !unshown_.Empty()); }

bool SdlDisplay::Present() {
  if (window_ == nullptr) return false;
  const Frame* shown = ShownFrame();
  if (shown == nullptr || (!shownAnything_ && FrameBlank(*shown))) {
    unshown_ = {};
    mustPresent_ = false;
    return false;
  }
  const Frame& frame = *shown;
  if (renderer_ != nullptr) {
    PresentThroughRenderer(frame);
  } else if (!PresentToSurface(frame)) {
    return false;
  }
  TracePresent(frame.Background, frame.Generation, shownAtUs_);
  shownAnything_ = true;
  unshown_ = {};
  mustPresent_ = false;
  ++presents_;
  return true;
}

void SdlDisplay::PresentThroughRenderer(const Frame& frame) {
  ConvertFrame(frame, pixels_.data());
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), ScreenWidth * 4);
  // Clearing the whole target each time keeps the bars black after a resize.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Only what changed since the last present is scaled and sent to the display
// (an arrow key changes two squares); the whole picture and the bars only
// when the window is new or changed size (a new background comes as a change
// of the whole frame).
bool SdlDisplay::PresentToSurface(const Frame& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const bool rescale =
      surfaceStale_ || surface != surface_ || surface->w != scaler_.Width() || surface->h != scaler_.Height();
  if (rescale) {
    surface_ = surface;
    surfaceStale_ = false;
    scaler_.Resize(surface->w, surface->h);
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t rgb = EgaPalette[i];
      surfaceColours_[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                      static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
    }
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const PixelRect& bar : scaler_.Bars()) {
      const SDL_Rect rect{bar.X, bar.Y, bar.W, bar.H};
      SDL_FillRect(surface, &rect, black);
    }
  }
  const PixelRect changed = rescale ? WholeScreen : unshown_;
  if (!changed.Empty()) {
    std::uint32_t colours[16];
    std::copy(std::begin(surfaceColours_), std::end(surfaceColours_), colours);
    colours[0] = surfaceColours_[frame.Background & 15];  // index 0 shows the background
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    scaler_.Draw(frame, colours, static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                 surface->format->BytesPerPixel, changed.X, changed.Y, changed.X + changed.W,
                 changed.Y + changed.H);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  if (rescale || mustPresent_) {
    SDL_UpdateWindowSurface(window_);  // also what the window lost when covered
  } else if (!changed.Empty()) {
    const PixelRect area = scaler_.Cover(changed.X, changed.Y, changed.X + changed.W, changed.Y + changed.H);
    const SDL_Rect rect{area.X, area.Y, area.W, area.H};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  return true;
}

// --- the system pointer over the frame ----------------------------------------------

void SdlDisplay::ToFramePixels(int& x, int& y) const {
  // The renderer maps them itself on the way in.
  if (window_ == nullptr || renderer_ != nullptr) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const FrameFit fit = FitFrame(w, h);
  x = fit.FrameX(x);
  y = fit.FrameY(y);
}

void SdlDisplay::SetPointerVisible(bool visible) {
  pointerVisible_ = visible;
  if (videoOk_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlDisplay::PlacePointer(int x, int y) {
  // Only a window the user is working in takes the system pointer.
  if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const double scale = std::min(static_cast<double>(w) / ScreenWidth, static_cast<double>(h) / ScreenHeight);
  const double left = (w - ScreenWidth * scale) / 2;
  const double top = (h - ScreenHeight * scale) / 2;
  SDL_WarpMouseInWindow(window_, static_cast<int>(left + (x + 0.5) * scale),
                        static_cast<int>(top + (y + 0.5) * scale));
  return true;
}
