// Gamepads, for every backend: a backend reports what each pad's controls
// do (backend.h); this turns them into the keys the game already takes, so
// the game needs no pad of its own. One mapping for every screen:
//   d-pad, left stick  the arrow keys, repeating as a held key does
//   South (A, cross)   Enter, then Y: Enter places a piece and ends a
//                      "Press a key" prompt, Y answers yes; each screen
//                      passes over the key it does not take (a board reads
//                      the Y as a key without effect)
//   East (B, circle)   N: answers no
//   Start              Esc: asks whether to quit, where Esc does
// A held direction repeats after the PC keyboard's typematic delay, at its
// rate, on program time: a run played again from its journal (which keeps
// the pads' facts) gets the same repeats at the same polls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A gamepad's controls that the game answers to, by where they sit on the
// pad (the standard layout: South is the lowest of the four face buttons).
enum class PadButton : std::uint8_t { South, East, Start, Up, Down, Left, Right };
constexpr int PadButtonCount = 7;
// Where a stick points, once out of its dead zone.
enum class PadDirection : std::uint8_t { None, Up, Down, Left, Right };
constexpr int PadDirectionCount = 5;

// The PC keyboard's typematic defaults: a held key repeats after half a
// second, 10.9 times a second.
constexpr std::uint64_t PadRepeatDelayUs = 500000;
constexpr std::uint64_t PadRepeatIntervalUs = 91743;
// A stick's axes run from -32768 to 32767 (y grows downwards); within this
// much of the centre on both it points nowhere.
constexpr int PadStickDeadZone = 16384;

// The direction a stick at (x, y) points in: the axis farther from the
// centre wins, none within the dead zone.
PadDirection StickDirection(int x, int y);

// The key codes a control gives as it goes down ("" for none).
std::string_view PadKeyCodes(PadButton button);
std::string_view PadKeyCodes(PadDirection direction);

class PadMapping {
 public:
  // The pads' controls change; the key codes a press gives are added to
  // `keys`. A direction held (d-pad or stick) starts to repeat from the next
  // Tick on; the last one to go down is the one that repeats.
  void Press(PadButton button, std::string& keys);
  void Release(PadButton button);
  void Stick(PadDirection direction, std::string& keys);
  // Program time is `nowUs` after a poll: a repeat due by then is added to
  // `keys` (one at most: a long wait does not pile them up).
  void Tick(std::uint64_t nowUs, std::string& keys);
  // When the next repeat is due (program time), if one is.
  std::optional<std::uint64_t> RepeatDueUs() const;

 private:
  void Hold(PadDirection direction, std::string& keys);
  void LetGo(PadDirection direction);

  PadDirection repeating_ = PadDirection::None;
  bool started_ = false;  // the repeat's clock has started
  std::uint64_t dueUs_ = 0;
  PadDirection stick_ = PadDirection::None;
};
