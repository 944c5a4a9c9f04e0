// The desktop backend on a real X display (run it through
// bench/desktop_bench.sh, which starts a private Xvfb):
//   - key to taken: an XTEST key press until ReadKeyCode returns its code,
//     while the program polls with KeyWaiting as the game does;
//   - key to screen: the same press until the change the program draws for it
//     can be read back from the X server;
//   - idle CPU: the share of one core the process uses while it polls for a
//     key that does not come (keyboard only, keyboard plus mouse status as
//     in the human's turn, and keyboard only with the audio device open).
// Input comes from a second thread with its own X connection, so the program
// thread runs exactly the game's polling code.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "platform/mouse_driver.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

// Last: the X headers define macros (None, Status, ...) that clash with names
// in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
using FakeKeyEvent = int (*)(Display*, unsigned int, int, unsigned long);

// The window and an X connection of the input thread's own.
struct Desktop {
  std::unique_ptr<SdlBackend> backend;
  Display* display = nullptr;
  Window window = 0;
  FakeKeyEvent fakeKey = nullptr;
  KeyCode enter = 0;
  KeyCode shift = 0;
  bool ok = false;
  const char* error = "";
};

Desktop& TheDesktop() {
  static Desktop desktop = [] {
    Desktop d;
    if (std::getenv("DISPLAY") == nullptr) {
      d.error = "no DISPLAY: run bench/desktop_bench.sh";
      return d;
    }
    // XTEST through the library xdotool also uses; loaded at run time so
    // that building needs no extra development package.
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtest != nullptr) {
      d.fakeKey = reinterpret_cast<FakeKeyEvent>(dlsym(xtest, "XTestFakeKeyEvent"));
    }
    if (d.fakeKey == nullptr) {
      d.error = "libXtst.so.6 not found";
      return d;
    }
    SdlBackend::Options options;
    options.windowed = true;
    d.backend = std::make_unique<SdlBackend>(options);
    InstallBackend(d.backend.get());
    ResetGraphicsLibrary();
    ResetMouseDriver();
    int driver = DETECT, mode = 0;
    initgraph(driver, mode, "");
    if (graphresult() != grOk || d.backend->Window() == nullptr) {
      d.error = "graphics did not start";
      return d;
    }
    setbkcolor(1);
    cleardevice();
    RegisterBlock regs{};
    CallInterrupt(0x33, regs);  // reset the driver, as the game does
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(d.backend->Window(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
      d.error = "not an X11 window";
      return d;
    }
    d.window = info.info.x11.window;
    d.display = XOpenDisplay(nullptr);
    if (d.display == nullptr) {
      d.error = "second X connection failed";
      return d;
    }
    d.enter = XKeysymToKeycode(d.display, XK_Return);
    d.shift = XKeysymToKeycode(d.display, XK_Shift_L);
    // Let the window settle (the first present, the window manager if any).
    for (int i = 0; i < 200; ++i) WaitMs(1);
    XSetInputFocus(d.display, d.window, RevertToParent, CurrentTime);
    XSync(d.display, False);
    for (int i = 0; i < 100; ++i) WaitMs(1);
    d.ok = true;
    return d;
  }();
  return desktop;
}

void PressEnter(Desktop& d) {
  d.fakeKey(d.display, d.enter, True, 0);
  d.fakeKey(d.display, d.enter, False, 0);
  XFlush(d.display);
}

// A Shift press gives no key code: it only wakes a program that has gone to
// sleep polling for input.
void PressShift(Desktop& d) {
  d.fakeKey(d.display, d.shift, True, 0);
  d.fakeKey(d.display, d.shift, False, 0);
  XFlush(d.display);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Median, 95th percentile and worst case, in milliseconds.
void ReportSpread(benchmark::State& state, std::vector<double> seconds) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  const double last = static_cast<double>(seconds.size() - 1);
  auto at = [&](double q) { return 1000 * seconds[static_cast<std::size_t>(q * last)]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = at(1.0);
}

// Program thread: polls; input thread: presses Enter a few milliseconds
// after the program started polling, when it is asleep in the backend.
void BM_KeyToTaken(benchmark::State& state) {
  Desktop& d = TheDesktop();
  if (!d.ok) {
    state.SkipWithError(d.error);
    return;
  }
  std::vector<double> latencies;
  for (auto _ : state) {
    std::atomic<bool> polling{false};
    Clock::time_point sent;
    std::thread input([&] {
      while (!polling.load()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(3000 + std::rand() % 4000));
      sent = Clock::now();
      PressEnter(d);
    });
    polling.store(true);
    while (!KeyWaiting()) {
    }
    const std::uint8_t code = ReadKeyCode();
    const Clock::time_point taken = Clock::now();
    input.join();
    if (code != 13) state.SkipWithError("a key other than Enter arrived");
    const double latency = Seconds(taken - sent);
    latencies.push_back(latency);
    state.SetIterationTime(latency);
  }
  ReportSpread(state, latencies);
}
BENCHMARK(BM_KeyToTaken)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The colour of one window pixel as the X server has it.
unsigned long PixelAt(Desktop& d, int x, int y) {
  XImage* image = XGetImage(d.display, d.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

void BM_KeyToScreen(benchmark::State& state) {
  Desktop& d = TheDesktop();
  if (!d.ok) {
    state.SkipWithError(d.error);
    return;
  }
  // The window pixel that shows logical (100, 100), inside the bar drawn
  // below: 640x480 scaled to fit the window, aspect kept, centred.
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(d.backend->Window(), &windowW, &windowH);
  const double scale = std::min(windowW / 640.0, windowH / 480.0);
  const int probeX = static_cast<int>((windowW - 640 * scale) / 2 + 100.5 * scale);
  const int probeY = static_cast<int>((windowH - 480 * scale) / 2 + 100.5 * scale);
  int colour = 14;
  std::vector<double> latencies;
  for (auto _ : state) {
    const unsigned long before = PixelAt(d, probeX, probeY);
    std::atomic<bool> polling{false};
    std::atomic<bool> seen{false};
    Clock::time_point sent, shown;
    std::thread input([&] {
      while (!polling.load()) std::this_thread::yield();
      // Keys a person types are further apart than a display refresh, so
      // the frame is shown at once rather than at the next refresh.
      std::this_thread::sleep_for(std::chrono::microseconds(20000 + std::rand() % 20000));
      sent = Clock::now();
      PressEnter(d);
      // A frame never shown ends the wait after a second, as a 1 s figure.
      while (PixelAt(d, probeX, probeY) == before && Seconds(Clock::now() - sent) < 1.0) {
      }
      shown = Clock::now();
      seen.store(true);
      PressShift(d);
    });
    polling.store(true);
    // The game's way: poll, draw what the key changes, poll on.
    while (!KeyWaiting()) {
    }
    ReadKeyCode();
    setfillstyle(1, colour);
    bar(50, 50, 150, 150);
    colour = colour == 14 ? 4 : 14;
    while (!seen.load()) KeyWaiting();
    input.join();
    const double latency = Seconds(shown - sent);
    latencies.push_back(latency);
    state.SetIterationTime(latency);
  }
  ReportSpread(state, latencies);
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Polls for `seconds` without input; the share of one core, in percent. An
// idle poll sleeps until input comes: a Shift press from the input thread
// ends the measurement.
template <typename Poll>
void MeasureIdle(benchmark::State& state, Poll poll) {
  Desktop& d = TheDesktop();
  if (!d.ok) {
    state.SkipWithError(d.error);
    return;
  }
  const double seconds = 5;
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    const Clock::time_point start = Clock::now();
    long polls = 0;
    std::atomic<bool> done{false};
    std::thread wake([&] {
      while (!done) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
        if (done) break;
        PressShift(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    while (Seconds(Clock::now() - start) < seconds) {
      poll();
      ++polls;
    }
    const double wall = Seconds(Clock::now() - start);
    done = true;
    wake.join();
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100 * (CpuSeconds() - cpuStart) / wall;
    state.counters["polls_per_s"] = static_cast<double>(polls) / wall;
  }
}

void BM_IdleKeyPolling(benchmark::State& state) {
  MeasureIdle(state, [] { KeyWaiting(); });
}
BENCHMARK(BM_IdleKeyPolling)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleKeyAndMousePolling(benchmark::State& state) {
  MeasureIdle(state, [] {
    KeyWaiting();
    RegisterBlock regs{};
    regs.AX = 3;
    CallInterrupt(0x33, regs);
  });
}
BENCHMARK(BM_IdleKeyAndMousePolling)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// With sound on, the audio device stays open after the first tone and its
// thread keeps running.
void BM_IdleKeyPollingAfterASound(benchmark::State& state) {
  if (TheDesktop().ok) {
    ToneOn(524);
    WaitMs(7);
    ToneOff();
    WaitMs(200);
  }
  MeasureIdle(state, [] { KeyWaiting(); });
}
BENCHMARK(BM_IdleKeyPollingAfterASound)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
