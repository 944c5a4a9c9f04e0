// The end-to-end scripts' one helper process on a private X server (lib.sh
// starts it once per X server): it finds the program's window, gives it the
// focus, types keys and moves and clicks the mouse through XTEST, reads the
// window's pixels, and waits for pixels, lines in files and tones in SDL's
// disk audio file, each with a deadline. One process for a whole case
// instead of one per key, click and look, which made most of a case's CPU
// time and the time between two looks.
//
// One command a line on standard input, fields separated by tabs; one reply
// a line on standard output: "ok" and the answer, or "fail" and the reason.
// Window pixels are named in the program's logical 640x480, scaled to fit
// the window with the aspect kept and centred (as the desktop backend shows
// them). MS is a deadline in milliseconds, already stretched by the caller.
//
//   trace FILE                       the program's trace: waits look again
//                                    whenever it grows (a frame presented)
//   settle_wm MS                     until the window manager takes requests
//   find PID MS                      the process's one visible window
//   focus WINDOW MS                  the keyboard focus to it, checked
//   keys NAME...                     key presses (Return, y, shift+y, alt+F4)
//   pointer WINDOW X Y               the pointer over a logical pixel
//   button B down|up|click           a mouse button at the pointer
//   over WINDOW                      the pointer is over the window
//   geometry WINDOW                  "WIDTH HEIGHT"
//   wait_geometry WINDOW W H MS      until the window is W x H
//   pixel WINDOW X Y                 "R G B"
//   wait_pixel WINDOW X Y R G B MS   until the pixel shows that colour
//   count WINDOW X Y W H R G B       pixels of the colour in the rectangle
//   wait_count WINDOW X Y W H R G B MIN MS
//                                    until at least MIN show (MIN 0: none)
//   cells WINDOW X Y W H             the rectangle, one letter a logical
//                                    pixel: W white, g light grey, . black,
//                                    ? other; rows separated by '/'
//   wait_line FILE line|has|regex TEXT MS
//                                    until a line is TEXT, contains it, or
//                                    matches the extended regular expression
//   wait_change FILE SIZE MS         until the file is no longer SIZE bytes
//   tones FILE RATE THRESHOLD        "ok N", then N lines "START LENGTH HZ":
//                                    the stretches where a mono signed
//                                    16-bit PCM file stands above THRESHOLD
//   wait_tones FILE RATE THRESHOLD N MS
//                                    until N stretches have begun
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <regex.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display* display = nullptr;
Window root = 0;
std::string xError;  // the last X error since it was cleared

int OnXError(Display* d, XErrorEvent* error) {
  char text[256];
  XGetErrorText(d, error->error_code, text, sizeof text);
  xError = text;
  return 0;
}

// A command's answer: ok or not, and the text after it.
struct Reply {
  bool ok;
  std::string text;
};
Reply Ok(std::string text = "") { return {true, std::move(text)}; }
Reply Fail(std::string text) { return {false, std::move(text)}; }

// Time left before a deadline, and the pause between two polls: short, so
// that a wait ends soon after its condition holds.
struct Deadline {
  Clock::time_point end;
  explicit Deadline(long ms) : end(Clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return Clock::now() >= end; }
};
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long FileSize(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

// The program's trace: a new line in it is a frame presented (or a key or a
// tone), after which the window may show something new.
std::string tracePath;

// Waits until the trace grows, at most `ms` (less when the deadline comes
// first). Without a trace, or for a picture that changed without a present
// (the window resized by the window manager), the look comes again after
// `ms` all the same.
void AwaitChange(const Deadline& deadline, int ms) {
  const auto until = std::min(deadline.end, Clock::now() + std::chrono::milliseconds(ms));
  const long long size = tracePath.empty() ? -1 : FileSize(tracePath);
  while (Clock::now() < until) {
    if (size >= 0 && FileSize(tracePath) != size) return;
    Pause(2);
  }
}

Atom Intern(const char* name) { return XInternAtom(display, name, False); }

// A window's 32-bit property, or `missing`.
long CardinalProperty(Window w, const char* name, Atom type, long missing) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long value = missing;
  if (XGetWindowProperty(display, w, Intern(name), 0, 1, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    value = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return value;
}

// The running window manager's check window, or 0.
Window ManagerWindow() {
  const auto w = static_cast<Window>(CardinalProperty(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 0));
  if (w == 0) return 0;
  xError.clear();
  const auto self = static_cast<Window>(CardinalProperty(w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 0));
  XSync(display, False);
  return xError.empty() && self == w ? w : 0;
}

void SendToRoot(const char* message, long a, long b = 0, Window about = 0) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about != 0 ? about : root;
  e.xclient.message_type = Intern(message);
  e.xclient.format = 32;
  e.xclient.data.l[0] = a;
  e.xclient.data.l[1] = b;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
}

// A window manager that has set its check window may still be starting,
// and then leave a request in its queue until another event wakes it: a
// program's first map request can wait there for ever. Once it has changed
// the number of desktops on request (asked again every 100 ms: each request
// also wakes it), it takes requests; the number is then put back.
Reply SettleWm(long ms) {
  const Deadline deadline(ms);
  while (ManagerWindow() == 0) {
    if (deadline.Passed()) return Fail("no window manager came up");
    Pause(10);
  }
  long desktops = -1;
  while ((desktops = CardinalProperty(root, "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL, -1)) < 1) {
    if (deadline.Passed()) return Fail("the window manager sets no number of desktops");
    Pause(10);
  }
  for (long want : {desktops + 1, desktops}) {
    auto asked = Clock::now() - std::chrono::seconds(1);
    while (CardinalProperty(root, "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL, -1) != want) {
      if (deadline.Passed())
        return Fail("the window manager did not set " + std::to_string(want) + " desktops");
      if (Clock::now() - asked >= std::chrono::milliseconds(100)) {
        SendToRoot("_NET_NUMBER_OF_DESKTOPS", want);
        asked = Clock::now();
      }
      Pause(5);
    }
  }
  return Ok();
}

// Every viewable window with the process id, depth first.
void WindowsOf(Window w, long pid, std::vector<Window>& found) {
  Window parent = 0, rootReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, w, &rootReturn, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) {
    const Window c = children[i];
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, c, &a) == 0) continue;
    if (a.map_state == IsViewable && CardinalProperty(c, "_NET_WM_PID", XA_CARDINAL, -1) == pid) {
      found.push_back(c);
    }
    WindowsOf(c, pid, found);
  }
  if (children != nullptr) XFree(children);
}

// SDL may replace its first window when its renderer starts: the process's
// window counts once it is the only one and the same at two looks.
Reply Find(long pid, long ms) {
  const Deadline deadline(ms);
  Window last = 0;
  std::size_t seen = 0;
  for (;;) {
    std::vector<Window> found;
    xError.clear();
    WindowsOf(root, pid, found);
    seen = found.size();
    if (found.size() == 1 && found[0] == last) return Ok(std::to_string(last));
    last = found.size() == 1 ? found[0] : 0;
    if (deadline.Passed()) break;
    Pause(20);
  }
  return Fail("no single stable window for process " + std::to_string(pid) + " (" + std::to_string(seen) +
              " visible)");
}

Window FocusedWindow() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(display, &w, &revert);
  return w;
}

// Keys go through XTEST to the focused window, so that SDL sees them with
// their modifiers. With a window manager, the focus is asked of it (as a
// pager would), and it counts once the manager names the window active.
Reply Focus(Window w, long ms) {
  const Deadline deadline(ms);
  const bool managed = ManagerWindow() != 0;
  auto asked = Clock::now() - std::chrono::seconds(1);
  for (;;) {
    const bool active =
        !managed || static_cast<Window>(CardinalProperty(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 0)) == w;
    if (active && FocusedWindow() == w) return Ok();
    if (deadline.Passed()) break;
    // A request that reached the manager before it took the window on is
    // dropped: asked again every half second.
    if (Clock::now() - asked >= std::chrono::milliseconds(500)) {
      xError.clear();
      if (managed) SendToRoot("_NET_ACTIVE_WINDOW", 2, CurrentTime, w);
      XSetInputFocus(display, w, RevertToParent, CurrentTime);
      XSync(display, False);
      asked = Clock::now();
    }
    Pause(5);
  }
  return Fail("window " + std::to_string(w) + " does not take the focus (focus on " +
              std::to_string(FocusedWindow()) + ")");
}

// The X server's time now, from a property change on a window of our own.
Window clockWindow = 0;
Time ServerTime() {
  if (clockWindow == 0) {
    clockWindow = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, clockWindow, PropertyChangeMask);
  }
  const Atom atom = Intern("KELMORY_E2E_CLOCK");
  XChangeProperty(display, clockWindow, atom, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XEvent e{};
  XWindowEvent(display, clockWindow, PropertyChangeMask, &e);
  return e.xproperty.time;
}

KeyCode Code(KeySym sym) { return XKeysymToKeycode(display, sym); }

Reply Keys(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::vector<std::string> parts;
    std::stringstream in(name);
    for (std::string part; std::getline(in, part, '+');) parts.push_back(part);
    if (parts.empty() || parts.back().empty()) return Fail("no key in '" + name + "'");
    std::vector<KeyCode> held;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const std::string& m = parts[i];
      const KeySym sym = m == "shift"   ? XK_Shift_L
                         : m == "ctrl"  ? XK_Control_L
                         : m == "alt"   ? XK_Alt_L
                         : m == "super" ? XK_Super_L
                                        : NoSymbol;
      if (sym == NoSymbol || Code(sym) == 0) return Fail("no modifier '" + m + "' in '" + name + "'");
      held.push_back(Code(sym));
    }
    KeySym sym = XStringToKeysym(parts.back().c_str());
    if (sym == NoSymbol && parts.back().size() == 1) sym = static_cast<unsigned char>(parts.back()[0]);
    const KeyCode code = sym == NoSymbol ? 0 : Code(sym);
    if (code == 0) return Fail("no key '" + parts.back() + "'");
    // A symbol on the key's shifted level (an upper-case letter) needs Shift.
    KeySym* map = nullptr;
    int perCode = 0;
    map = XGetKeyboardMapping(display, code, 1, &perCode);
    if (map != nullptr) {
      if (perCode > 1 && map[0] != sym && map[1] == sym) held.push_back(Code(XK_Shift_L));
      XFree(map);
    }
    for (KeyCode k : held) XTestFakeKeyEvent(display, k, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(display, *k, False, CurrentTime);
    XSync(display, False);
    // SDL takes a press that comes within 2 ms of the same key's release
    // for the key's auto-repeat: the next key waits until the server's
    // clock has moved on by that much.
    const Time released = ServerTime();
    while (ServerTime() - released < 3) Pause(1);
  }
  return Ok();
}

struct Point {
  int x;
  int y;
};

// The window pixel that shows logical pixel (x, y); with x = 640 or y = 480,
// the first pixel past the picture's edge.
Point ToWindow(int width, int height, double x, double y) {
  const double s = std::min(width / 640.0, height / 480.0);
  const double ox = (width - 640 * s) / 2;
  const double oy = (height - 480 * s) / 2;
  return {static_cast<int>(ox + (x + 0.5) * s), static_cast<int>(oy + (y + 0.5) * s)};
}

bool Size(Window w, int& width, int& height) {
  XWindowAttributes a{};
  xError.clear();
  if (XGetWindowAttributes(display, w, &a) == 0 || !xError.empty()) return false;
  width = a.width;
  height = a.height;
  return true;
}

// The part of a window on the screen, in window pixels [x0, x1) x [y0, y1):
// the X server gives only pixels on the screen, and a window as wide as the
// screen reaches past it by the window manager's border.
struct Visible {
  int x0, y0, x1, y1;
};
Visible OnScreen(Window w, int width, int height) {
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(display, w, root, 0, 0, &rx, &ry, &child);
  const int sw = DisplayWidth(display, DefaultScreen(display));
  const int sh = DisplayHeight(display, DefaultScreen(display));
  return {std::max(0, -rx), std::max(0, -ry), std::min(width, sw - rx), std::min(height, sh - ry)};
}

Reply Pointer(Window w, int x, int y) {
  int width = 0, height = 0;
  if (!Size(w, width, height)) return Fail("window " + std::to_string(w) + " is gone");
  const Point p = ToWindow(width, height, x, y);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(display, w, root, p.x, p.y, &rx, &ry, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
  XSync(display, False);
  return xError.empty() ? Ok() : Fail("pointer: " + xError);
}

Reply Button(unsigned int button, const std::string& how) {
  if (how != "down" && how != "up" && how != "click") return Fail("no button action '" + how + "'");
  if (how != "up") XTestFakeButtonEvent(display, button, True, CurrentTime);
  if (how != "down") XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
  return Ok();
}

// The innermost window under the pointer.
Reply Over(Window w) {
  Window at = root;
  for (;;) {
    Window r = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, at, &r, &child, &rx, &ry, &wx, &wy, &mask) || child == 0) break;
    at = child;
  }
  if (at == w) return Ok();
  return Fail("the pointer is over window " + std::to_string(at) + ", not " + std::to_string(w));
}

// A logical rectangle of the window as it is drawn now, as 0xRRGGBB values.
struct Picture {
  int width = 0;  // logical pixels
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

// 0xRRGGBB of pixel (ix, iy) of an image read from the window. 32 bits a
// pixel (Xvfb's depth 24) is read in place: XGetPixel for a whole window
// takes longer than the rest.
std::uint32_t PixelRgb(const XImage* image, int ix, int iy) {
  unsigned long p = 0;
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
    const auto* q = reinterpret_cast<const unsigned char*>(image->data) +
                    static_cast<std::ptrdiff_t>(iy) * image->bytes_per_line + 4 * ix;
    p = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<unsigned long>(q[3]) << 24);
  } else {
    p = XGetPixel(const_cast<XImage*>(image), ix, iy);
  }
  return (Channel(p, image->red_mask) << 16) | (Channel(p, image->green_mask) << 8) |
         Channel(p, image->blue_mask);
}

// The window's pixels from (x0, y0) up to (x1, y1), or nullptr with the
// reason in `why`. The caller destroys the image.
XImage* ReadArea(Window win, int x0, int y0, int x1, int y1, std::string& why) {
  xError.clear();
  XImage* image = XGetImage(display, win, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (image == nullptr) why = "the window could not be read" + (xError.empty() ? "" : ": " + xError);
  return image;
}

// Reads logical pixels x..x+w-1, y..y+h-1 (each the window pixel ToWindow
// names), or a reason.
bool Look(Window win, int x, int y, int w, int h, Picture& picture, std::string& why) {
  int width = 0, height = 0;
  if (!Size(win, width, height)) {
    why = "window " + std::to_string(win) + " is gone";
    return false;
  }
  const Point a = ToWindow(width, height, x, y);
  const Point b = ToWindow(width, height, x + w - 1, y + h - 1);
  const Visible v = OnScreen(win, width, height);
  const int x0 = a.x, y0 = a.y, x1 = b.x + 1, y1 = b.y + 1;
  if (x0 < v.x0 || y0 < v.y0 || x1 > v.x1 || y1 > v.y1) {
    why = "not all on the screen in the " + std::to_string(width) + "x" + std::to_string(height) + " window";
    return false;
  }
  XImage* image = ReadArea(win, x0, y0, x1, y1, why);
  if (image == nullptr) return false;
  picture.width = w;
  picture.height = h;
  picture.rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const Point p = ToWindow(width, height, x + i, y + j);
      picture.rgb[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)] =
          PixelRgb(image, p.x - x0, p.y - y0);
    }
  }
  XDestroyImage(image);
  return true;
}

std::string Rgb(std::uint32_t c) {
  return std::to_string(c >> 16) + " " + std::to_string((c >> 8) & 255) + " " + std::to_string(c & 255);
}

// Counting: the window pixels of the rectangle, all of them (a scaled
// logical pixel is several window pixels; the count is of window pixels,
// as a screenshot's would be), as far as they are on the screen.
bool CountIn(Window win, int x, int y, int w, int h, std::uint32_t want, long& n, std::string& why) {
  int width = 0, height = 0;
  if (!Size(win, width, height)) {
    why = "window " + std::to_string(win) + " is gone";
    return false;
  }
  const Point a = ToWindow(width, height, x, y);
  const Point b = ToWindow(width, height, x + w, y + h);
  const Visible v = OnScreen(win, width, height);
  const int x0 = std::clamp(a.x, v.x0, v.x1), y0 = std::clamp(a.y, v.y0, v.y1);
  const int x1 = std::clamp(b.x, v.x0, v.x1), y1 = std::clamp(b.y, v.y0, v.y1);
  n = 0;
  if (x1 <= x0 || y1 <= y0) return true;
  XImage* image = ReadArea(win, x0, y0, x1, y1, why);
  if (image == nullptr) return false;
  for (int iy = 0; iy < y1 - y0; ++iy) {
    for (int ix = 0; ix < x1 - x0; ++ix) {
      n += PixelRgb(image, ix, iy) == want ? 1 : 0;
    }
  }
  XDestroyImage(image);
  return true;
}

std::uint32_t Colour(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

Reply WaitPixel(Window win, int x, int y, std::uint32_t want, long ms) {
  const Deadline deadline(ms);
  std::string seen = "nothing";
  for (;;) {
    Picture p;
    std::string why;
    if (Look(win, x, y, 1, 1, p, why)) {
      if (p.At(0, 0) == want) return Ok();
      // Built in steps: GCC 12 takes "'" + string for an overlapping copy.
      seen = Rgb(p.At(0, 0));
      seen.insert(seen.begin(), '\'');
      seen += '\'';
    } else {
      seen = why;
    }
    if (deadline.Passed()) break;
    AwaitChange(deadline, 200);
  }
  return Fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + seen + ", not '" + Rgb(want) +
              "'");
}

Reply WaitCount(Window win, int x, int y, int w, int h, std::uint32_t want, long min, long ms) {
  const Deadline deadline(ms);
  std::string seen;
  for (;;) {
    long n = 0;
    std::string why;
    if (CountIn(win, x, y, w, h, want, n, why)) {
      if (min == 0 ? n == 0 : n >= min) return Ok(std::to_string(n));
      seen = std::to_string(n) + " pixels";
    } else {
      seen = why;
    }
    if (deadline.Passed()) break;
    AwaitChange(deadline, 200);
  }
  return Fail("colour '" + Rgb(want) + "' in " + std::to_string(x) + "," + std::to_string(y) + " " +
              std::to_string(w) + "x" + std::to_string(h) + ": " + seen + (min == 0 ? ", wanted none" : ""));
}

// A file read from where the last look stopped, line by line.
bool LineMatches(const std::string& line, const std::string& how, const std::string& text,
                 const regex_t* re) {
  if (how == "line") return line == text;
  if (how == "has") return line.find(text) != std::string::npos;
  return regexec(re, line.c_str(), 0, nullptr, 0) == 0;
}

Reply WaitLine(const std::string& path, const std::string& how, const std::string& text, long ms) {
  if (how != "line" && how != "has" && how != "regex") return Fail("no match kind '" + how + "'");
  regex_t re{};
  if (how == "regex" && regcomp(&re, text.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
    return Fail("bad expression '" + text + "'");
  }
  const Deadline deadline(ms);
  std::streamoff done = 0;  // bytes of whole lines already looked at
  bool found = false;
  long long size = -2;
  while (!found) {
    const long long now = FileSize(path);
    if (now != size) {
      size = now;
      if (now < done) done = 0;  // the file was written anew
      std::ifstream in(path, std::ios::binary);
      in.seekg(done);
      std::string line;
      while (!found && std::getline(in, line)) {
        if (in.eof()) break;  // a line still being written
        done += static_cast<std::streamoff>(line.size()) + 1;
        found = LineMatches(line, how, text, &re);
      }
    }
    if (found || deadline.Passed()) break;
    Pause(2);
  }
  if (how == "regex") regfree(&re);
  return found ? Ok() : Fail("no line " + how + " '" + text + "' in " + path);
}

Reply WaitChange(const std::string& path, long long size, long ms) {
  const Deadline deadline(ms);
  while (FileSize(path) == size) {
    if (deadline.Passed()) return Fail(path + " stayed at " + std::to_string(size) + " bytes");
    Pause(2);
  }
  return Ok();
}

// The stretches of a PCM file where the wave stands above the threshold:
// start and length in samples, and the pitch from the rising zero
// crossings within the stretch (0 when too short to tell).
std::vector<std::string> Tones(const std::string& path, double rate, int threshold) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> tones;
  bool inTone = false;
  long start = 0, rises = 0, firstRise = 0, lastRise = 0, n = 0;
  int prev = 0;
  auto flush = [&] {
    if (!inTone) return;
    const double hz =
        rises > 1 ? rate * static_cast<double>(rises - 1) / static_cast<double>(lastRise - firstRise) : 0;
    char line[96];
    std::snprintf(line, sizeof line, "%ld %ld %.1f", start, n - start, hz);
    tones.emplace_back(line);
    inTone = false;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2, ++n) {
    const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
    const bool loud = s > threshold || s < -threshold;
    if (loud && !inTone) {
      inTone = true;
      start = n;
      rises = 0;
    }
    if (!loud && inTone) flush();
    if (inTone && prev < 0 && s > 0) {
      if (rises == 0) firstRise = n;
      lastRise = n;
      ++rises;
    }
    prev = s;
  }
  flush();
  return tones;
}

Reply WaitTones(const std::string& path, double rate, int threshold, std::size_t want, long ms) {
  const Deadline deadline(ms);
  std::size_t have = 0;
  long long size = -2;
  for (;;) {
    const long long now = FileSize(path);
    if (now != size) {
      size = now;
      have = Tones(path, rate, threshold).size();
      if (have >= want) return Ok();
    }
    if (deadline.Passed()) break;
    Pause(5);
  }
  return Fail(std::to_string(have) + " tones in " + path + ", not " + std::to_string(want));
}

long Number(const std::vector<std::string>& f, std::size_t i) {
  return std::strtol(f[i].c_str(), nullptr, 0);
}

// One command, its fields after the name checked for number.
Reply Run(const std::vector<std::string>& f, std::ostream& extra) {
  const std::string& c = f[0];
  auto need = [&](std::size_t n) { return f.size() == n + 1; };
  auto window = [&](std::size_t i) { return static_cast<Window>(std::strtoul(f[i].c_str(), nullptr, 0)); };
  auto colour = [&](std::size_t i) {
    return Colour(static_cast<int>(Number(f, i)), static_cast<int>(Number(f, i + 1)),
                  static_cast<int>(Number(f, i + 2)));
  };
  auto integer = [&](std::size_t i) { return static_cast<int>(Number(f, i)); };
  if (c == "trace" && need(1)) {
    tracePath = f[1];
    return Ok();
  }
  if (c == "settle_wm" && need(1)) return SettleWm(Number(f, 1));
  if (c == "find" && need(2)) return Find(Number(f, 1), Number(f, 2));
  if (c == "focus" && need(2)) return Focus(window(1), Number(f, 2));
  if (c == "keys" && f.size() >= 2) return Keys({f.begin() + 1, f.end()});
  if (c == "pointer" && need(3)) return Pointer(window(1), integer(2), integer(3));
  if (c == "button" && need(2)) return Button(static_cast<unsigned>(Number(f, 1)), f[2]);
  if (c == "over" && need(1)) return Over(window(1));
  if (c == "geometry" && need(1)) {
    int w = 0, h = 0;
    if (!Size(window(1), w, h)) return Fail("window " + f[1] + " is gone");
    return Ok(std::to_string(w) + " " + std::to_string(h));
  }
  if (c == "wait_geometry" && need(4)) {
    const Deadline deadline(Number(f, 4));
    int w = 0, h = 0;
    for (;;) {
      if (Size(window(1), w, h) && w == integer(2) && h == integer(3)) return Ok();
      if (deadline.Passed()) break;
      AwaitChange(deadline, 20);
    }
    return Fail("the window is " + std::to_string(w) + "x" + std::to_string(h) + ", not " + f[2] + "x" +
                f[3]);
  }
  if (c == "pixel" && need(3)) {
    Picture p;
    std::string why;
    if (!Look(window(1), integer(2), integer(3), 1, 1, p, why)) return Fail(why);
    return Ok(Rgb(p.At(0, 0)));
  }
  if (c == "wait_pixel" && need(7))
    return WaitPixel(window(1), integer(2), integer(3), colour(4), Number(f, 7));
  if (c == "count" && need(8)) {
    long n = 0;
    std::string why;
    if (!CountIn(window(1), integer(2), integer(3), integer(4), integer(5), colour(6), n, why))
      return Fail(why);
    return Ok(std::to_string(n));
  }
  if (c == "wait_count" && need(10)) {
    return WaitCount(window(1), integer(2), integer(3), integer(4), integer(5), colour(6), Number(f, 9),
                     Number(f, 10));
  }
  if (c == "cells" && need(5)) {
    Picture p;
    std::string why;
    if (!Look(window(1), integer(2), integer(3), integer(4), integer(5), p, why)) return Fail(why);
    std::string rows;
    for (int y = 0; y < p.height; ++y) {
      if (y > 0) rows += '/';
      for (int x = 0; x < p.width; ++x) {
        const std::uint32_t v = p.At(x, y);
        rows += v == 0xFFFFFF ? 'W' : v == 0xAAAAAA ? 'g' : v == 0 ? '.' : '?';
      }
    }
    return Ok(rows);
  }
  if (c == "wait_line" && need(4)) return WaitLine(f[1], f[2], f[3], Number(f, 4));
  if (c == "wait_change" && need(3))
    return WaitChange(f[1], std::strtoll(f[2].c_str(), nullptr, 10), Number(f, 3));
  if (c == "tones" && need(3)) {
    const std::vector<std::string> tones = Tones(f[1], std::strtod(f[2].c_str(), nullptr), integer(3));
    for (const std::string& t : tones) extra << t << '\n';
    return Ok(std::to_string(tones.size()));
  }
  if (c == "wait_tones" && need(5)) {
    return WaitTones(f[1], std::strtod(f[2].c_str(), nullptr), integer(3),
                     static_cast<std::size_t>(Number(f, 4)), Number(f, 5));
  }
  return Fail("unknown command or wrong number of fields: '" + c + "' with " + std::to_string(f.size() - 1));
}

}  // namespace

int main() {
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_driver: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(OnXError);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x_driver: the X server has no XTEST\n");
    return 1;
  }
  root = DefaultRootWindow(display);
  for (std::string line; std::getline(std::cin, line);) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.empty()) continue;
    if (fields[0] == "quit") break;
    std::ostringstream extra;
    const Reply r = Run(fields, extra);
    std::cout << (r.ok ? "ok" : "fail") << (r.text.empty() ? "" : " ") << r.text << '\n'
              << extra.str() << std::flush;
  }
  XCloseDisplay(display);
  return 0;
}
