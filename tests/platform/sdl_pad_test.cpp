// Gamepads on the desktop backend, in process, with SDL's virtual joysticks
// (a game controller SDL maps as it maps any pad): pads plugged in and out
// during a run, several at once, their controls taken as the mapping's keys
// and let go when a pad goes; and a whole run played by pad alone in a
// window of SDL's off-screen video driver, from the sound question to the
// farewell, with the pad changed for another one on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/program.h"
#include "game/solver.h"
#include "game/state.h"
#include "platform/graphics/surface.h"
#include "platform/mouse_driver.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "support/pad_facts.h"
#include "support/platform_util.h"
#include "support/scenario.h"
#include "support/scenario_oracle.h"

namespace {

using platform_test::Drain;
using platform_test::ScopedEnv;
using platform_test::TempDir;

// A virtual pad with every control a game controller has.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Unplug() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

SdlBackend::Options NoDevices() {
  SdlBackend::Options options;
  options.video = false;
  options.audio = false;
  return options;
}

// Takes events until `done` holds; false when two seconds pass first.
bool PumpUntil(SdlBackend& backend, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    backend.Pump();
  }
  return true;
}

TEST(SdlBackendPads, PadsPluggedInDuringARunCountTogetherAndAPadGoneLetsGo) {
  SdlBackend backend(NoDevices());
  pad_test::PadFactsHeard heard;
  backend.ListenToInput(&heard);
  backend.Pump();
  EXPECT_EQ(backend.PadsOpen(), 0u);

  VirtualPad first;
  ASSERT_TRUE(first.Plugged()) << SDL_GetError();
  ASSERT_TRUE(PumpUntil(backend, [&] { return backend.PadsOpen() == 1; })) << "the pad was not opened";
  first.Button(SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(PumpUntil(backend, [&] { return !heard.facts.empty(); }));
  EXPECT_EQ(Drain(backend), "\rY");

  VirtualPad second;
  ASSERT_TRUE(PumpUntil(backend, [&] { return backend.PadsOpen() == 2; }));
  second.Button(SDL_CONTROLLER_BUTTON_A, true);  // held on the first already
  second.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  ASSERT_TRUE(PumpUntil(backend, [&] { return heard.facts.size() == 2; }));
  first.Button(SDL_CONTROLLER_BUTTON_A, false);  // the second holds it still
  first.Button(SDL_CONTROLLER_BUTTON_START, true);
  ASSERT_TRUE(PumpUntil(backend, [&] { return heard.facts.size() == 3; }));
  second.Unplug();  // its South and its stick let go
  ASSERT_TRUE(PumpUntil(backend, [&] { return backend.PadsOpen() == 1; }));
  first.Button(SDL_CONTROLLER_BUTTON_B, true);
  first.Button(SDL_CONTROLLER_BUTTON_X, true);  // no control of the game's
  ASSERT_TRUE(PumpUntil(backend, [&] { return heard.facts.size() == 6; }));
  first.Unplug();
  ASSERT_TRUE(PumpUntil(backend, [&] { return heard.facts.size() == 8; }));
  EXPECT_EQ(backend.PadsOpen(), 0u);
  // A pad unplugged: SDL may centre its stick before or after it lets go
  // of its buttons.
  ASSERT_EQ(heard.facts.size(), 8u);
  std::sort(heard.facts.begin() + 3, heard.facts.begin() + 5);
  const std::vector<std::string> want = {"down 0", "stick 4", "down 2", "stick 0",
                                         "up 0",   "down 1",  "up 1",   "up 2"};
  EXPECT_EQ(heard.facts, want);
  EXPECT_EQ(Drain(backend), std::string("\0M", 2) + "\x1bN");
  backend.ListenToInput(nullptr);
}

// --- a whole run by pad ------------------------------------------------------------------

// The desktop backend with a person at a pad: whenever the program has
// waited for input six idle polls in a row with the frame unchanged, the
// person looks at the screen and works the pad, one change of a control
// per idle poll (each poll takes the pad's events before the next).
class PadPlayedSdl : public SdlBackend {
 public:
  explicit PadPlayedSdl(Options options) : SdlBackend(options) {}

  void Idle() override {
    SdlBackend::Idle();
    if (swapping_ != 0) {
      // The new pad is open, the old one gone: then on.
      if (swapping_ == 2 && PadsOpen() == 2) {
        old_->Unplug();
        swapping_ = 1;
      } else if (swapping_ == 1 && PadsOpen() == 1) {
        old_.reset();
        swapping_ = 0;
      }
      return;
    }
    if (!actions_.empty()) {
      actions_.front()();
      actions_.pop_front();
      return;
    }
    const std::uint64_t generation = CurrentFrame().Generation;
    if (generation != generation_ || KeyCodesWaiting() != 0) {
      generation_ = generation;
      quiet_ = 0;
      return;
    }
    // On its way to a question the program idles a few times before it
    // draws: a person looks twice.
    if (++quiet_ < 6) return;
    quiet_ = 0;
    Decide();
  }

  std::vector<std::string> screens;  // each screen decided on
  int plugs = 0;                     // pads plugged in
  std::unique_ptr<VirtualPad> pad = std::make_unique<VirtualPad>();

 private:
  void Tap(SDL_GameControllerButton button) {
    actions_.push_back([this, button] { pad->Button(button, true); });
    actions_.push_back([this, button] { pad->Button(button, false); });
  }
  void Push(int dy) {
    actions_.push_back([this, dy] { pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, dy > 0 ? 32767 : -32768); });
    actions_.push_back([this] { pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0); });
  }

  void Decide() {
    const Frame& frame = CurrentFrame();
    const std::string question = scenario::QuestionText(frame);
    const std::string bottom = scenario::BottomLineText(frame);
    std::string screen = question;
    if (question == "Do you want to use sound (Y/N)?") {
      Tap(SDL_CONTROLLER_BUTTON_B);
    } else if (question == "Do you want to go first (Y/N)? ") {
      Tap(SDL_CONTROLLER_BUTTON_A);
    } else if (question == "Do you want to play again (Y/N)?" ||
               question == "Do you really want to quit (Y/N)?") {
      Tap(SDL_CONTROLLER_BUTTON_B);
    } else if (frame.Background == 1) {
      screen = "instructions";
      if (plugs++ == 0) {
        // Another pad plugged in, the first one out, then on with the new one.
        old_ = std::move(pad);
        pad = std::make_unique<VirtualPad>();
        swapping_ = 2;
      }
      Tap(SDL_CONTROLLER_BUTTON_A);
    } else if (frame.Background == 0 && !bottom.empty()) {
      screen = bottom;
      // The first prompt asks to quit (turned down, which ends it).
      Tap(asked_++ == 0 ? SDL_CONTROLLER_BUTTON_START : SDL_CONTROLLER_BUTTON_A);
    } else if (frame.Background == 0) {
      screen = "board";
      const Square target = BestSquare();
      for (int dx = target.Col - CursorCol; dx != 0; dx += dx > 0 ? -1 : 1)
        Tap(dx > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      for (int dy = target.Row - CursorRow; dy != 0; dy += dy > 0 ? -1 : 1) Push(dy);
      Tap(SDL_CONTROLLER_BUTTON_A);
    }
    if (screens.empty() || screens.back() != screen) screens.push_back(screen);
  }

  // The best move against perfect play: against the easy computer that
  // wins the match in few battles, so the run stays short.
  Square BestSquare() {
    BattlePosition position;
    position.FirstMove = FirstMove;
    for (std::int16_t row = 1; row <= 5; ++row) {
      for (std::int16_t col = 1; col <= 5; ++col) {
        const std::uint32_t bit = 1u << SquareOf(col, row);
        if (GameBoard.Cells[col][row].Owner == Human) position.HumanSquares |= bit;
        if (GameBoard.Cells[col][row].Owner == Computer) position.ComputerSquares |= bit;
      }
    }
    const std::vector<MoveValue> moves = solver_.MoveValues(position);
    if (moves.empty()) return Square{3, 3};
    const MoveValue best = *std::max_element(
        moves.begin(), moves.end(), [](const MoveValue& a, const MoveValue& b) { return a.Value < b.Value; });
    return Square{static_cast<std::int16_t>(ColOf(best.Square)),
                  static_cast<std::int16_t>(RowOf(best.Square))};
  }

  BattleSolver solver_;
  std::deque<std::function<void()>> actions_;
  std::unique_ptr<VirtualPad> old_;
  int swapping_ = 0;  // 2: the new pad is to open, 1: the old one to go
  std::uint64_t generation_ = 0;
  int quiet_ = 0;
  int asked_ = 0;
};

TEST(SdlBackendPadRun, AWholeMatchByPadAloneFromTheFirstQuestionToTheFarewell) {
  scenario::PrepareTextReading();
  // A window of the off-screen video driver. It never has the focus, and SDL
  // keeps a pad's events from a window without it, unless told otherwise.
  ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
  ScopedEnv background("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  TempDir dir;
  const std::string console = dir.File("console");
  FILE* out = std::fopen(console.c_str(), "w");
  ASSERT_NE(out, nullptr);
  SdlBackend::Options options;
  options.audio = false;
  options.windowed = true;
  options.consoleFd = fileno(out);
  int code = -1;
  std::vector<std::string> screens;
  {
    PadPlayedSdl backend(options);
    ASSERT_TRUE(backend.pad->Plugged()) << SDL_GetError();
    const char* argv[] = {"EASY"};
    code = RunProgram(backend, 1, argv, ProgramSequence);
    screens = backend.screens;
    EXPECT_EQ(backend.plugs, 1);
  }
  std::fclose(out);
  EXPECT_EQ(code, 0);
  std::ifstream in(console);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Thank you for playing Kelmory!"), std::string::npos);
  const std::vector<std::string> begins = {"Do you want to use sound (Y/N)?", "instructions",
                                           "Do you want to go first (Y/N)? ", "board"};
  ASSERT_GE(screens.size(), 8u) << ::testing::PrintToString(screens);
  EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + 4), begins);
  const std::vector<std::string> ends = {"Press a key to continue.", "Do you want to play again (Y/N)?"};
  EXPECT_EQ(std::vector<std::string>(screens.end() - 2, screens.end()), ends);
  EXPECT_NE(std::find(screens.begin(), screens.end(), "Do you really want to quit (Y/N)?"), screens.end());
}

}  // namespace
