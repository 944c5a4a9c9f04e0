// The desktop backend's console in its window, in process with the
// off-screen video driver: with the text window on, leaving graphics mode
// keeps the window, which shows the farewell page as an 80x25 text screen
// (scaled like the graphics frame) until a key, a button or a close request.
#include "platform/sdl/sdl_text_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frame_scaler.h"
#include "platform/graphics/graph.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "platform/text_screen.h"
#include "screen/graphics_startup.h"
#include "screens/closing.h"
#include "support/platform_util.h"
#include "support/sdl_events.h"

namespace {

using Dismissal = SdlBackend::TextDismissal;
using platform_test::TempDir;

// Checks what the SDL backend's window shows once the closing screen has run, by comparing the
// text captured in a file, the window's pixels and the backend's text screen. The fixture sends
// console output to a file, and RunToFarewell leads a backend from graphics to the farewell page.
// ScreenRows turns the captured text into rows, from which ShowsThePage works out the colour a
// window pixel should have. Events are queued before HoldTextScreen is called, since a shown page
// with nothing to end the wait would block the test. The last two tests need no window.
constexpr char Thanks[] = "Thank you for playing Kelmory!";

// Every test here has a real window: the off-screen video driver's.
class SdlBackendWindowText : public ::testing::Test {
 protected:
  // SDL reads the driver variable when its video part starts, so it has to be set here, before a
  // test body builds its backend.
  void SetUp() override {
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) oldDriver_ = old;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    consoleFd_ = open(dir_.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
    // descriptor before closing it.
    ASSERT_GE(consoleFd_, 0);
  }
  void TearDown() override {
    if (consoleFd_ >= 0) close(consoleFd_);
    // Empty stands for a variable that was unset or set to nothing; both end up unset.
    if (oldDriver_.empty()) {
      unsetenv("SDL_VIDEODRIVER");
    } else {
      setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
    }
  }

  // The descriptor is only lent to the backend. The fixture closes it in TearDown, after the
  // backend, a local of the test body, has been destroyed.
  SdlBackend::Options Options(bool textWindow) const {
    SdlBackend::Options options;
    options.audio = false;
    options.windowed = true;
    options.textWindow = textWindow;
    options.consoleFd = consoleFd_;
    return options;
  }

  // The program's end as the game has it: graphics on a blue screen, then
  // the closing screen. Returns the exit code.
  static int RunToFarewell(SdlBackend& backend) {
    return RunProgram(backend, 0, nullptr, [] {
      StartGraphics();
      // ShowsThePage expects black around the text, so blue left over from graphics mode would be
      // reported as a wrong pixel.
      setbkcolor(BLUE);
      cleardevice();
      ClosingScreen();
    });
  }

  // Opens the file by name on each call, so the result has what was written up to then and the
  // write position of consoleFd_ is not moved.
  std::string ConsoleOutput() const {
    std::ifstream in(dir_.File("stdout"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempDir dir_;
  int consoleFd_ = -1;
  std::string oldDriver_;
};

// The palette index of a window pixel (-1: no palette colour).
int WindowColour(SDL_Surface* surface, int x, int y) {
  // Starts at zero because the copy fills just BytesPerPixel bytes, which may be fewer than the
  // four of the value.
  Uint32 value = 0;
  std::memcpy(
      &value,
      static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
      surface->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  // Packed as 0xRRGGBB to match the palette entries: red 0, green 0, blue 170 gives 0x0000AA. The
  // match is exact, so a blended colour gives -1, which no expected colour equals.
  const std::uint32_t rgb = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  for (int i = 0; i < 16; ++i)
    if (EgaPalette[i] == rgb) return i;
  return -1;
}

// The console output as the rows of an 80x25 screen.
std::vector<std::string> ScreenRows(const std::string& output) {
  std::vector<std::string> rows;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // Pads short output with empty rows and drops rows past the last, so that ShowsThePage can index
  // the rows without checking.
  rows.resize(TextRows);
  return rows;
}

// Every cell of the page is the glyph of the character that the console
// output has there, white in the thanks row and light grey in every other, on
// black, and black above and below the text; the window shows it scaled to
// fit with its shape kept, black bars beside or above and below. Every
// window pixel is checked against the page pixel it stands for.
::testing::AssertionResult ShowsThePage(SDL_Window* window, const std::vector<std::string>& rows) {
  // The expected page is built at frame size in palette indexes. Zero is black, which already
  // covers the strips above and below the text and the cells past the end of a row.
  std::vector<std::uint8_t> page(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  for (int row = 0; row < TextRows; ++row) {
    const std::string& text = rows[static_cast<std::size_t>(row)];
    // White is chosen by comparing the whole row, so a thanks line with an indent or trailing
    // blanks would be expected in light grey.
    const std::uint8_t ink = text == Thanks ? 15 : 7;
    for (int column = 0; column < TextColumns && column < static_cast<int>(text.size()); ++column) {
      // Where char is signed, a code above 127 would give a negative index into the glyph table
      // without this cast.
      const auto ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)]);
      for (int y = 0; y < TextGlyphHeight; ++y) {
        for (int x = 0; x < TextGlyphWidth; ++x) {
          // The top bit is the leftmost pixel of a glyph row: x 0 tests 0x80 and x 3 tests 0x10.
          if (TextGlyphs[ch][y] & (0x80 >> x)) {
            page[static_cast<std::size_t>(TextScreenTop + row * TextGlyphHeight + y) * ScreenWidth +
                 static_cast<std::size_t>(column * TextGlyphWidth + x)] = ink;
          }
        }
      }
    }
  }
  // Asked for anew on each call, because SDL makes a window's earlier surface invalid when the
  // window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const FrameFit fit = FitFrame(surface->w, surface->h);
  for (int wy = 0; wy < surface->h; ++wy) {
    for (int wx = 0; wx < surface->w; ++wx) {
      // The frame stretched exactly across the picture, as the scaler draws it.
      const PixelRect& p = fit.Picture;
      // The right and bottom edges are exclusive: a picture at X 100 with W 800 covers window
      // columns 100 to 899.
      const bool bar = wx < p.X || wx >= p.X + p.W || wy < p.Y || wy >= p.Y + p.H;
      // Integer division picks the page column under a window column. With X 100 and W 800, window
      // column 500 lies 400 into the picture and gives ScreenWidth / 2. The -1 of a bar is never
      // used as an index.
      const int x = bar ? -1 : (wx - p.X) * ScreenWidth / p.W;
      const int y = bar ? -1 : (wy - p.Y) * ScreenHeight / p.H;
      const int want =
          bar ? 0 : page[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)];
      const int got = WindowColour(surface, wx, wy);
      if (got == want) continue;
      // Stops at the first wrong pixel, going row by row from the top. The message counts text
      // rows and columns from 1, while the pixel positions count from 0.
      auto failure = ::testing::AssertionFailure()
                     << "window pixel " << wx << "," << wy << " of " << surface->w << "x" << surface->h
                     << ": colour " << got << ", expected " << want;
      if (bar) return failure << " (a bar)";
      const int row = (y - TextScreenTop) / TextGlyphHeight, column = x / TextGlyphWidth;
      return failure << " (page pixel " << x << "," << y << ", row " << row + 1 << " column " << column + 1
                     << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SdlBackendWindowText, TheFarewellPageStaysInTheWindowInItsColoursUntilAKey) {
  SdlBackend backend(Options(true));
  ASSERT_EQ(RunToFarewell(backend), 0);
  ASSERT_NE(backend.Window(), nullptr) << "leaving graphics mode closed the window";
  ASSERT_NE(backend.ShownText(), nullptr);
  // The size changes after the page is already up, so the later pixel check passes only if the
  // page is drawn again for the new surface.
  SDL_SetWindowSize(backend.Window(), 1280, 960);

  // Standard output has the page as well, whole.
  const std::vector<std::string> rows = ScreenRows(ConsoleOutput());
  // ShowsThePage relies on this exact match to expect white ink in the second row.
  ASSERT_EQ(rows[1], Thanks);
  // The thirtieth character is compared with itself, so this line checks the 29 blanks before it,
  // and the next one checks that the text starts there.
  ASSERT_EQ(rows[19].substr(0, 30), std::string(29, ' ') + rows[19][29]) << "an address row with its indent";
  ASSERT_NE(rows[19][29], ' ');

  // A printable key is given as SDL reports it, a key press followed by its text. Both are in the
  // queue before the hold starts, so it has something to end on.
  SDL_Event key = sdl_test::KeyDown(SDLK_SPACE);
  SDL_PushEvent(&key);
  SDL_Event text = sdl_test::Text(" ");
  SDL_PushEvent(&text);
  EXPECT_EQ(backend.HoldTextScreen(), Dismissal::Key);
  EXPECT_TRUE(ShowsThePage(backend.Window(), rows));
  // Read after the hold has returned: a key ends the wait but leaves the text screen in place.
  const TextScreen& screen = *backend.ShownText();
  EXPECT_EQ(screen.CursorRow(), 22) << "the cursor is left at the start of row 23";
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST_F(SdlBackendWindowText, OtherWindowSizesAndFullScreenShowThePageAsTheyShowTheFrame) {
  SdlBackend backend(Options(true));
  ASSERT_EQ(RunToFarewell(backend), 0);
  const std::vector<std::string> rows = ScreenRows(ConsoleOutput());

  // 1000x600: the picture 800 wide in the middle, black bars beside it.
  SDL_SetWindowSize(backend.Window(), 1000, 600);
  // Pumped while the close request is not yet queued, so the resize comes first.
  backend.Pump();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(backend.HoldTextScreen(), Dismissal::Close);
  SDL_Surface* surface = SDL_GetWindowSurface(backend.Window());
  // The bar width checked below holds for this size only: (1000 - 800) / 2 = 100. The pixel check
  // itself takes whatever size the surface has.
  ASSERT_EQ(surface->w, 1000);
  ASSERT_EQ(surface->h, 600);
  EXPECT_EQ(FitFrame(1000, 600).Picture.X, 100);
  EXPECT_TRUE(ShowsThePage(backend.Window(), rows));
  // A close request was taken: the text screen does not wait again.
  EXPECT_EQ(backend.HoldTextScreen(), Dismissal::Close);
}

TEST_F(SdlBackendWindowText, AltEnterSwitchesTheTextScreenToFullScreenAndBack) {
  SdlBackend backend(Options(true));
  ASSERT_EQ(RunToFarewell(backend), 0);
  ASSERT_FALSE(backend.FullScreen());
  const std::vector<std::string> rows = ScreenRows(ConsoleOutput());
  // The same key press is sent in both passes, so the expected values alternate from the windowed
  // state asserted above.
  for (bool fullScreen : {true, false}) {
    backend.HandleEvent(sdl_test::KeyDown(SDLK_RETURN, KMOD_LALT));
    backend.Pump();
    EXPECT_EQ(backend.FullScreen(), fullScreen);
    // SDL is asked as well as the backend, so the backend's own record and the real window state
    // have to agree.
    EXPECT_EQ((SDL_GetWindowFlags(backend.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, fullScreen);
    SDL_Event key = sdl_test::KeyDown(SDLK_ESCAPE);
    SDL_PushEvent(&key);
    EXPECT_EQ(backend.HoldTextScreen(), Dismissal::Key);
    EXPECT_TRUE(ShowsThePage(backend.Window(), rows)) << (fullScreen ? "full screen" : "window");
  }
}

// What ends the wait, and what does not.
struct HoldCase {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits and underscores.
  const char* name;
  std::function<std::vector<SDL_Event>()> before;  // taken before the page is up
  std::function<std::vector<SDL_Event>()> after;   // arriving while it is up
  Dismissal expected;
};

SDL_Event Button(Uint32 type, Uint8 button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  // Kept in step with the type, as in a real SDL button event: pressed for a button going down,
  // released otherwise.
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = 100;
  event.button.y = 100;
  return event;
}
SDL_Event Quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}
// SDL reports the closing of one window separately from SDL_QUIT. Sent without a quit event, it
// shows that it ends the wait by itself.
SDL_Event WindowClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return event;
}
std::vector<SDL_Event> None() { return {}; }

class SdlBackendWindowTextHold : public SdlBackendWindowText,
                                 public ::testing::WithParamInterface<HoldCase> {};

TEST_P(SdlBackendWindowTextHold, EndsOnANewKeyButtonOrCloseOnly) {
  const HoldCase& c = GetParam();
  SdlBackend backend(Options(true));
  ASSERT_EQ(RunToFarewell(backend), 0);
  // These go straight to the backend before the hold begins, whereas the later ones stay in SDL's
  // queue until the hold takes them.
  for (const SDL_Event& event : c.before()) backend.HandleEvent(event);
  for (SDL_Event event : c.after()) SDL_PushEvent(&event);
  EXPECT_EQ(backend.HoldTextScreen(), c.expected);
}

// A case whose event must not end the wait has a quit event after it. The result Close then proves
// that the event was passed over, and the test cannot hang.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdlBackendWindowTextHold,
    ::testing::Values(
        HoldCase{"AKey", None,
                 [] {
                   return std::vector{sdl_test::KeyDown(SDLK_y), sdl_test::Text("y")};
                 },
                 Dismissal::Key},
        HoldCase{"EscAlone", None, [] { return std::vector{sdl_test::KeyDown(SDLK_ESCAPE)}; },
                 Dismissal::Key},
        HoldCase{"TheLeftButton", None,
                 [] { return std::vector{Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)}; }, Dismissal::Button},
        HoldCase{"TheRightButtonPressedAndReleasedAtOnce", None,
                 [] {
                   // Both events are queued before the hold looks, so the press has to be noticed
                   // as an event; the button's state would already be up again.
                   return std::vector{Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
                                      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)};
                 },
                 Dismissal::Button},
        HoldCase{"ClosingTheWindow", None, [] { return std::vector{WindowClose()}; }, Dismissal::Close},
        HoldCase{"KeysTypedBeforeThePageDoNot",
                 [] {
                   return std::vector{sdl_test::KeyDown(SDLK_n), sdl_test::Text("n")};
                 },
                 [] { return std::vector{Quit()}; }, Dismissal::Close},
        HoldCase{"AButtonHeldFromBeforeDoesNotEvenWhenReleased",
                 [] { return std::vector{Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)}; },
                 [] {
                   return std::vector{Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), Quit()};
                 },
                 Dismissal::Close},
        HoldCase{"AButtonHeldFromBeforeCountsWhenPressedAgain",
                 [] { return std::vector{Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)}; },
                 [] {
                   // The release clears the earlier hold, so the second press is a new one and
                   // ends the wait.
                   return std::vector{Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),
                                      Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)};
                 },
                 Dismissal::Button},
        HoldCase{"AltEnterDoesNot", None,
                 [] {
                   return std::vector{sdl_test::KeyDown(SDLK_RETURN, KMOD_LALT), Quit()};
                 },
                 Dismissal::Close},
        HoldCase{"AShiftAloneDoesNot", None,
                 [] {
                   return std::vector{sdl_test::KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), Quit()};
                 },
                 Dismissal::Close},
        HoldCase{"ACloseRequestedBeforeEndsItAtOnce", [] { return std::vector{Quit()}; }, None,
                 Dismissal::Close}),
    [](const ::testing::TestParamInfo<HoldCase>& p) { return std::string(p.param.name); });

TEST_F(SdlBackendWindowText, WithoutTheTextWindowLeavingGraphicsClosesTheWindowAsBefore) {
  SdlBackend backend(Options(false));
  ASSERT_EQ(RunToFarewell(backend), 0);
  EXPECT_EQ(backend.Window(), nullptr);
  EXPECT_EQ(backend.ShownText(), nullptr);
  // Returns at once although no event is queued, as there is no text screen to wait on.
  EXPECT_EQ(backend.HoldTextScreen(), Dismissal::NotShown);
  EXPECT_NE(ConsoleOutput().find(Thanks), std::string::npos);
}

TEST_F(SdlBackendWindowText, WithoutAWindowTheConsoleIsStandardOutputOnly) {
  // No display: graphics start-up fails with its line and code 1.
  SdlBackend::Options options = Options(true);
  options.video = false;
  SdlBackend backend(options);
  EXPECT_EQ(RunToFarewell(backend), 1);
  EXPECT_EQ(backend.ShownText(), nullptr);
  EXPECT_EQ(backend.HoldTextScreen(), Dismissal::NotShown);
  EXPECT_NE(ConsoleOutput().find("Error: "), std::string::npos) << ConsoleOutput();
}

TEST_F(SdlBackendWindowText, GraphicsModeAgainTakesTheWindowBackFromTheText) {
  SdlBackend backend(Options(true));
  // No RunProgram here to install the backend, so the test does it and takes it out again before
  // the local backend is destroyed.
  InstallBackend(&backend);
  ASSERT_TRUE(backend.OpenDisplay());
  backend.CloseDisplay();
  ASSERT_NE(backend.ShownText(), nullptr);
  SDL_Window* window = backend.Window();
  ASSERT_TRUE(backend.OpenDisplay());
  // The same pointer shows that the window was reused, not closed and opened again.
  EXPECT_EQ(backend.Window(), window);
  EXPECT_EQ(backend.ShownText(), nullptr);
  InstallBackend(nullptr);
}

TEST(SdlBackendTextWindowSetting, ChoosesEitherWayOrFollowsWhetherTheConsoleIsATerminal) {
  struct Case {
    const char* setting;
    bool terminal, wanted;
  };
  // Only "1" and "0" decide by themselves. Unset, empty and other texts follow the terminal: "yes"
  // on a terminal gives false, and an empty setting without one gives true.
  const Case cases[] = {{nullptr, false, true}, {nullptr, true, false}, {"1", true, true},
                        {"1", false, true},     {"0", false, false},    {"0", true, false},
                        {"", false, true},      {"yes", true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SdlBackend::TextWindowWanted(c.setting, c.terminal), c.wanted)
        << (c.setting ? c.setting : "(unset)") << (c.terminal ? ", terminal" : ", no terminal");
  }
  // Explicit values keep the result independent of where the test's own output goes.
  setenv("KELMORY_TEXT_WINDOW", "1", 1);
  EXPECT_TRUE(SdlBackend::OptionsFromEnvironment().textWindow);
  setenv("KELMORY_TEXT_WINDOW", "0", 1);
  EXPECT_FALSE(SdlBackend::OptionsFromEnvironment().textWindow);
  unsetenv("KELMORY_TEXT_WINDOW");
}

// The page itself, with no window: it is there from the first Show to Hide,
// and takes the console's output only then.
TEST(SdlTextWindowPage, KeptFromShowToHideAndWrittenOnlyMeanwhile) {
  // Built as not wanted, the object refuses to show a page, and writing and clearing then report
  // false.
  SdlTextWindow unwanted(false);
  EXPECT_FALSE(unwanted.Show());
  EXPECT_EQ(unwanted.Page(), nullptr);
  EXPECT_FALSE(unwanted.Write("lost"));
  EXPECT_FALSE(unwanted.Clear());

  SdlTextWindow window(true);
  EXPECT_FALSE(window.Write("before")) << "no page yet";
  EXPECT_FALSE(window.Clear());
  ASSERT_TRUE(window.Show());
  const TextScreen* page = window.Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->At(0, 0).Char, ' ') << "blank: what came before it is not on it";
  window.Colours(15, 1);
  EXPECT_TRUE(window.Write("Hi\n"));
  EXPECT_EQ(page->At(0, 0).Char, 'H');
  EXPECT_EQ(page->At(1, 0).Foreground, 15);
  EXPECT_EQ(page->CursorRow(), 1);
  ASSERT_TRUE(window.Show());
  EXPECT_EQ(window.Page(), page) << "shown again: the same page, as written";
  EXPECT_EQ(window.Page()->At(0, 0).Char, 'H');
  EXPECT_TRUE(window.Clear());
  EXPECT_EQ(page->At(0, 0).Char, ' ');
  // Clearing fills with the background set last, here 1 from the Colours call above.
  EXPECT_EQ(page->At(0, 0).Background, 1);
  // The old page pointer is not used past this point; the page is fetched again after the next
  // Show.
  window.Hide();
  EXPECT_EQ(window.Page(), nullptr);
  EXPECT_FALSE(window.Write("after"));
  ASSERT_TRUE(window.Show());
  EXPECT_EQ(window.Page()->At(0, 0).Char, ' ') << "a new page after Hide";
}

}  // namespace
