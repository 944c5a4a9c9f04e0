// The desktop backend in process: SDL events pushed into its queue, the
// off-screen video driver for the window, no audio device.
#include "platform/sdl/sdl_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "support/platform_util.h"
#include "support/sdl_events.h"

namespace {

SdlBackend::Options Headless() {
  SdlBackend::Options options;
  options.video = false;
  options.audio = false;
  return options;
}

// No display, but a sound device (the test picks SDL's audio driver).
SdlBackend::Options HeadlessWithSound() {
  SdlBackend::Options options = Headless();
  options.audio = true;
  return options;
}

// A silent window (the off-screen driver's: see SdlBackendWindow).
SdlBackend::Options Windowed() {
  SdlBackend::Options options;
  options.audio = false;
  options.windowed = true;
  return options;
}

using platform_test::Drain;
using platform_test::ReadSamples;
using platform_test::ScopedEnv;
using platform_test::Sounding;
using platform_test::TempDir;
using sdl_test::KeyDown;
using sdl_test::Text;

TEST(SdlBackendEvents, KeysFromTheQueueArriveInOrderNoneLost) {
  SdlBackend backend(Headless());
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    SDL_Event press = KeyDown(SDLK_a + i % 26);
    SDL_PushEvent(&press);
    char letter[2] = {static_cast<char>('a' + i % 26), 0};
    SDL_Event text = Text(letter);
    SDL_PushEvent(&text);
    expected += letter;
    if (i % 50 == 0) {
      SDL_Event down = KeyDown(SDLK_DOWN);
      SDL_PushEvent(&down);
      expected += std::string(1, '\0') + "\x50";
    }
  }
  backend.Pump();
  EXPECT_EQ(Drain(backend), expected);
}

TEST(SdlBackendEvents, CloseRequestsFromWindowKeyboardAndSignals) {
  SdlBackend backend(Headless());
  EXPECT_FALSE(backend.TakeCloseRequest());

  SDL_Event quit{};
  quit.type = SDL_QUIT;  // what SIGINT and SIGTERM become
  SDL_PushEvent(&quit);
  backend.Pump();
  EXPECT_TRUE(backend.TakeCloseRequest());
  EXPECT_FALSE(backend.TakeCloseRequest());

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  backend.Pump();
  EXPECT_TRUE(backend.TakeCloseRequest());

  SDL_Event ctrlC = KeyDown(SDLK_c, KMOD_LCTRL);
  SDL_PushEvent(&ctrlC);
  backend.Pump();
  EXPECT_TRUE(backend.TakeCloseRequest());
  EXPECT_EQ(Drain(backend), "");
}

TEST(SdlBackendEvents, SigtermDuringAnIdlePollBecomesACloseRequest) {
  SdlBackend backend(Headless());
  kill(getpid(), SIGTERM);
  bool requested = false;
  for (int i = 0; i < 100 && !requested; ++i) {
    backend.Pump();
    requested = backend.TakeCloseRequest();
    if (!requested) backend.Idle();
  }
  EXPECT_TRUE(requested);
}

TEST(SdlBackendEvents, MouseButtonsMakeTheMask) {
  SdlBackend backend(Headless());
  auto button = [&](Uint32 type, Uint8 which) {
    SDL_Event event{};
    event.type = type;
    event.button.button = which;
    event.button.x = 10;
    event.button.y = 20;
    backend.HandleEvent(event);
    return backend.TakeMouseStatus().Buttons;
  };
  EXPECT_EQ(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1);
  EXPECT_EQ(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), 3);
  EXPECT_EQ(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), 7);
  EXPECT_EQ(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), 7);
  EXPECT_EQ(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), 6);
  EXPECT_EQ(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), 4);
  EXPECT_EQ(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), 0);
  EXPECT_EQ(backend.ReadMouse().X, 10);
  EXPECT_EQ(backend.ReadMouse().Y, 20);
  // A click quicker than the polling: pressed and released between two reads.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  backend.Pump();
  EXPECT_EQ(backend.ReadMouse().Buttons, 2);
  EXPECT_EQ(backend.ReadMouse().Buttons, 2);  // reading alone changes nothing
  backend.TakeMouseStatus();
  EXPECT_EQ(backend.ReadMouse().Buttons, 0);
}

// Whole microseconds of the steady clock, read as the backend reads them: a
// difference of two such readings bounds the backend's own (both truncate).
std::uint64_t SteadyWholeUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The clock's rules are proven on a fake real time (program_clock_test.cpp);
// here, on the machine's own clock, what holds however busy the machine is.
TEST(SdlBackendClock, MovesOnlyWhenTheProgramWaitsOrWaitsForInput) {
  const std::uint64_t realStartUs = SteadyWholeUs();
  SdlBackend backend(Headless());
  const std::uint64_t start = backend.NowUs();
  // Kept from running (as a busy system does), polling, or computing: the
  // clock reads the same, so the next tone change is stamped there.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  backend.Pump();
  const auto from = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - from < std::chrono::milliseconds(5)) {
  }
  EXPECT_EQ(backend.NowUs(), start);
  backend.Wait(5);
  EXPECT_EQ(backend.NowUs(), start + 5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(backend.NowUs(), start + 5000);
  // Polling with nothing happening is waiting for input: the clock catches
  // up with real time.
  backend.Idle();
  const std::uint64_t realUs = SteadyWholeUs() - realStartUs;
  EXPECT_GE(backend.NowUs(), start + 65000);
  EXPECT_LE(backend.NowUs(), start + realUs);
}

TEST(SdlBackendClock, WaitsInARowAdvanceTheProgramClockByTheirLengthsAndTakeThatLong) {
  const std::uint32_t lengths[] = {7, 10, 1, 0, 25, 5, 5, 5};
  const std::uint64_t total = 58000;
  SdlBackend backend(Headless());
  const auto realStart = std::chrono::steady_clock::now();
  backend.Idle();  // in step with real time
  const std::uint64_t before = backend.NowUs();
  for (const std::uint32_t ms : lengths) backend.Wait(ms);
  const std::uint64_t advanced = backend.NowUs() - before;
  const auto real = std::chrono::steady_clock::now() - realStart;
  // Each wait starts where the one before ended on the program's clock, and
  // overshoot is made up by the next: in real time the row lasts its total
  // at least, counted from before the program was last in step.
  EXPECT_GE(real, std::chrono::microseconds(total));
  EXPECT_EQ(advanced, total);
}

TEST(SdlBackendDevices, NoDisplayMeansNoAdapterAndNoSoundIsSilent) {
  SdlBackend backend(Headless());
  EXPECT_EQ(backend.DetectAdapter(), Adapter::None);
  EXPECT_FALSE(backend.OpenDisplay());
  EXPECT_FALSE(backend.AudioOpen());
  backend.SetTone(440, backend.NowUs());  // nothing to play it on: no effect
  backend.SetTone(0, backend.NowUs());
  EXPECT_FALSE(backend.AudioOpen()) << "a tone must not open a device that audio was refused";
}

TEST(SdlBackendAudio, TheDeviceOpensWithTheFirstToneOnly) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlBackend backend(HeadlessWithSound());
  EXPECT_FALSE(backend.AudioOpen());
  backend.SetTone(0, backend.NowUs());  // silence needs no device
  EXPECT_FALSE(backend.AudioOpen());
  backend.SetTone(440, backend.NowUs());
  EXPECT_TRUE(backend.AudioOpen());
  backend.SetTone(0, backend.NowUs() + 10000);
  backend.DrainAudio(500);
}

// After which of its calls the program is kept from running for 40 ms, as a
// busy system may keep it (-1: after none).
class SdlBackendAudioHeldUp : public ::testing::TestWithParam<int> {};

TEST_P(SdlBackendAudioHeldUp, TonesLastTheirWaitsToTheSampleOnTheDevice) {
  const TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.File("speaker.raw");
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    SdlBackend backend(HeadlessWithSound());
    int call = 0;
    const auto heldUp = [&] {
      if (call++ == GetParam()) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    };
    const auto tone = [&](std::uint16_t hz) {
      backend.SetTone(hz, backend.NowUs());
      heldUp();
    };
    const auto wait = [&](std::uint32_t ms) {
      backend.Wait(ms);
      heldUp();
    };
    // A tune as a program plays it: tone, wait, silence, wait, ...
    tone(440);
    wait(30);
    tone(0);
    wait(20);
    tone(330);
    wait(7);
    tone(262);  // a new pitch at once
    wait(100);
    tone(0);
    ASSERT_TRUE(backend.AudioOpen());
    backend.DrainAudio(1000);
  }  // closing the device completes the file
  // What holds on any machine: every tone lasts its wait to the sample. A
  // hold-up can only delay what follows: the rests may grow, and where the
  // 330 Hz tone runs into the 262 Hz one, a change that comes after playing
  // has got there follows after a gap.
  const auto stretches = Sounding(ReadSamples(path), 3000);
  ASSERT_GE(stretches.size(), 2u);
  ASSERT_LE(stretches.size(), 3u);
  EXPECT_EQ(stretches[0].Length(), 30u * 48);
  EXPECT_GE(stretches[1].begin - stretches[0].end, 20u * 48);
  if (stretches.size() == 2) {
    EXPECT_EQ(stretches[1].Length(), 107u * 48);
  } else {
    EXPECT_EQ(stretches[1].Length(), 7u * 48);
    EXPECT_EQ(stretches[2].Length(), 100u * 48);
  }
}

INSTANTIATE_TEST_SUITE_P(AfterCall, SdlBackendAudioHeldUp, ::testing::Range(-1, 9));

TEST(SdlBackendAudio, ALongWaitAfterTheSoundEndsLastsItsLengthWhateverArrives) {
  // A long pause after a sound lasts its length for the player, also when
  // an event wakes the program in it.
  const TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.File("speaker.raw");
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    SdlBackend backend(HeadlessWithSound());
    backend.SetTone(440, backend.NowUs());
    backend.Wait(100);
    backend.SetTone(0, backend.NowUs());
    ASSERT_TRUE(backend.AudioOpen());
    // Well past the half second after which the device no longer times waits.
    std::thread poke([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);
    });
    // With a speaker the program runs ahead of the player; waiting for input
    // first lets the player catch up, and the next one comes only once the
    // player has been through the whole wait.
    backend.Idle();
    const auto realStart = std::chrono::steady_clock::now();
    backend.Wait(1000);
    backend.Idle();
    const auto real = std::chrono::steady_clock::now() - realStart;
    poke.join();
    EXPECT_GE(real, std::chrono::milliseconds(1000));
  }
}

TEST(SdlBackendAudio, NoDeviceMeansSilenceWithNothingPrinted) {
  // ALSA reports a device it cannot find on standard error by itself.
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv device("AUDIODEV", "kelmory-no-such-device");
  SdlBackend backend(HeadlessWithSound());
  // Standard error into a pipe while the device is looked for.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  fflush(stderr);
  const int saved = dup(2);
  dup2(pipeFds[1], 2);
  backend.SetTone(440, backend.NowUs());
  backend.SetTone(0, backend.NowUs());
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(pipeFds[1]);
  char buffer[256];
  const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
  close(pipeFds[0]);
  EXPECT_FALSE(backend.AudioOpen());
  EXPECT_EQ(n, 0) << std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TEST(SdlBackendDevices, EnvironmentChoosesWindowAndMouse) {
  {
    ScopedEnv windowed("KELMORY_WINDOWED", "1");
    ScopedEnv noMouse("KELMORY_NO_MOUSE", "1");
    const SdlBackend::Options options = SdlBackend::OptionsFromEnvironment();
    EXPECT_TRUE(options.windowed);
    EXPECT_FALSE(options.mouse);
  }
  {
    ScopedEnv windowed("KELMORY_WINDOWED", "0");
    ScopedEnv noMouse("KELMORY_NO_MOUSE", "");
    const SdlBackend::Options options = SdlBackend::OptionsFromEnvironment();
    EXPECT_FALSE(options.windowed);
    EXPECT_TRUE(options.mouse);
  }
}

TEST(SdlBackendDevices, NoMouseMakesTheDriverAnswerNotInstalled) {
  SdlBackend::Options options = Headless();
  options.mouse = false;
  SdlBackend backend(options);
  InstallBackend(&backend);
  ResetMouseDriver();
  RegisterBlock regs{};
  CallInterrupt(0x33, regs);
  EXPECT_EQ(regs.AX, 0);
  InstallBackend(nullptr);
}

// The off-screen video driver gives a real window and renderer without a
// display server.
class SdlBackendWindow : public ::testing::Test {
 protected:
  ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
};

TEST_F(SdlBackendWindow, OpensAndTogglesBetweenFullScreenAndAWindow) {
  SdlBackend::Options options;
  options.audio = false;
  SdlBackend backend(options);
  ASSERT_EQ(backend.DetectAdapter(), Adapter::Vga);
  ASSERT_TRUE(backend.OpenDisplay());
  EXPECT_TRUE(backend.OpenDisplay());  // already open: the same window
  EXPECT_TRUE(backend.FullScreen());
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  backend.HandleEvent(f11);
  EXPECT_FALSE(backend.FullScreen());
  EXPECT_EQ(SDL_GetWindowFlags(backend.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_NE(SDL_GetWindowFlags(backend.Window()) & SDL_WINDOW_RESIZABLE, 0u);
  SDL_Event altEnter = f11;
  altEnter.key.keysym.sym = SDLK_RETURN;
  altEnter.key.keysym.mod = KMOD_LALT;
  backend.HandleEvent(altEnter);
  EXPECT_TRUE(backend.FullScreen());
  EXPECT_EQ(Drain(backend), "");  // neither key reached the game
  backend.CloseDisplay();
  EXPECT_EQ(backend.Window(), nullptr);
}

TEST_F(SdlBackendWindow, MousePositionsAreLogicalPixelsWhateverTheWindowSize) {
  SdlBackend backend(Windowed());
  ASSERT_TRUE(backend.OpenDisplay());
  // 1000x600: scale 1.25, bars of 100 pixels left and right.
  SDL_SetWindowSize(backend.Window(), 1000, 600);
  backend.Pump();
  int w = 0, h = 0;
  SDL_GetWindowSize(backend.Window(), &w, &h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 600);
  struct Case {
    int windowX, windowY, x, y;
  };
  const Case cases[] = {{100, 0, 0, 0},       {101, 1, 0, 0},    {500, 300, 320, 240},
                        {899, 599, 639, 479}, {50, 300, 0, 240}, {990, 300, 639, 240}};
  for (const Case& c : cases) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(backend.Window());
    motion.motion.x = c.windowX;
    motion.motion.y = c.windowY;
    SDL_PushEvent(&motion);  // the renderer maps it on the way in
    backend.Pump();
    EXPECT_EQ(backend.ReadMouse().X, c.x) << c.windowX;
    EXPECT_EQ(backend.ReadMouse().Y, c.y) << c.windowY;
  }
}

// The window surface as the window shows it: pixel (x, y) as 0xRRGGBB.
std::uint32_t WindowPixel(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || x >= surface->w || y >= surface->h) return 0xFFFFFFFFu;
  Uint32 value = 0;
  std::memcpy(
      &value,
      static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
      surface->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// These tests draw and then hand the frame over as the services do before
// they give the backend control.
TEST_F(SdlBackendWindow, ShowsNothingBeforeTheFirstDrawingThenTheFrameScaledWithBlackBars) {
  SdlBackend backend(Windowed());
  InstallBackend(&backend);
  ASSERT_TRUE(backend.OpenDisplay());
  // Only black so far: a new window shows no other, and presenting it would
  // hold up the first frame with something on it.
  setfillstyle(1, 0);
  bar(0, 0, 639, 479);
  HandOverFrame();
  backend.Wait(1);
  backend.Pump();
  EXPECT_EQ(backend.Presents(), 0u);

  setfillstyle(1, 14);
  bar(0, 0, 639, 479);
  HandOverFrame();
  backend.Wait(1);
  EXPECT_EQ(backend.Presents(), 1u);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend.Window(), &w, &h);
  EXPECT_EQ(WindowPixel(backend.Window(), w / 2, h / 2), EgaPalette[14]);

  // 1000x600: the picture 800 wide in the middle, black bars of 100 beside
  // it, also where the picture showed before.
  SDL_SetWindowSize(backend.Window(), 1000, 600);
  backend.Pump();
  setfillstyle(1, 4);
  bar(0, 0, 0, 0);  // one frame pixel: 1.25 window pixels, shown as 1 or 2
  HandOverFrame();
  // Longer than a refresh: no frame is shown sooner than a refresh after
  // the one before.
  backend.Wait(20);
  struct Case {
    int x, y;
    std::uint32_t rgb;
  };
  const Case cases[] = {{0, 0, 0},
                        {99, 300, 0},
                        {100, 0, EgaPalette[4]},
                        {101, 1, EgaPalette[4]},
                        {102, 2, EgaPalette[14]},
                        {500, 300, EgaPalette[14]},
                        {899, 599, EgaPalette[14]},
                        {900, 0, 0},
                        {999, 599, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(WindowPixel(backend.Window(), c.x, c.y), c.rgb) << c.x << "," << c.y;
  }
  InstallBackend(nullptr);
}

TEST_F(SdlBackendWindow, AWaitShowsTheFrameAtOnceAndPollingAtMostOncePerRefresh) {
  SdlBackend backend(Windowed());
  InstallBackend(&backend);
  ASSERT_TRUE(backend.OpenDisplay());
  backend.Pump();
  // A state that lasts (drawn, then waited on) is shown when the wait starts,
  // however recently the last frame was shown.
  const std::uint64_t before = backend.Presents();
  setfillstyle(1, 14);
  bar(0, 0, 99, 99);
  HandOverFrame();
  backend.Wait(1);
  EXPECT_EQ(backend.Presents(), before + 1);
  backend.Wait(1);
  EXPECT_EQ(backend.Presents(), before + 1);  // nothing new: nothing shown

  // Drawing between polls as fast as it goes: shown at most once a refresh.
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t first = backend.Presents();
  int colour = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
    setfillstyle(1, colour++ % 16);
    bar(0, 0, 99, 99);
    HandOverFrame();
    backend.Pump();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::uint64_t shown = backend.Presents() - first;
  EXPECT_GE(shown, 2u);
  EXPECT_LE(shown, static_cast<std::uint64_t>(elapsed / std::chrono::microseconds(1000000 / 60)) + 1);
  InstallBackend(nullptr);
}

}  // namespace
