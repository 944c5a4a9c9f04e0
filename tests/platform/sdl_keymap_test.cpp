// SDL keyboard events to DOS key codes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/keymap.h"
#include "support/sdl_events.h"

namespace {

using sdl_test::KeyDown;
using sdl_test::Text;

// Checks which DOS key codes a KeyTranslator appends to a string, and which KeyAction it returns,
// for made-up SDL events. Two tables feed a fresh translator one event per case, first key presses
// with modifiers and then typed text. The tests after them mostly pass several events to one
// translator, because there the outcome depends on order and on what came before. The string
// belongs to the caller and grows from call to call, so a sequence is judged by its whole content.
// Extended keys are expected as two bytes, a zero and a scan code: Ext(72) is 0 then 72.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct KeyCase {
  // Also the last part of the generated test name, so gtest needs it unique and free of spaces and
  // punctuation.
  const char* name;
  SDL_Keycode sym;
  Uint16 mod;
  // A std::string, since an extended code begins with a zero byte, at which a C string would
  // already end.
  std::string codes;
};

// gtest finds this by argument-dependent lookup and prints the case name in a failure; without it
// the struct would appear as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// The string starts empty, so a row with empty codes demands that nothing is appended. Every row
// must also return None, which is why keys with another action have a test of their own.
TEST_P(KeyTable, KeyPressGivesItsDosCodes) {
  KeyTranslator translator;
  std::string codes;
  EXPECT_EQ(translator.Translate(KeyDown(GetParam().sym, GetParam().mod), codes), KeyAction::None);
  EXPECT_EQ(codes, GetParam().codes);
}

// A control letter gives its place in the alphabet, with or without Shift: N is the 14th, so 0x0e.
// F1 to F10 run on from 59, so F5 is 63 and F10 is 68, but F12 lies outside that run at 134. Num
// Lock decides what a keypad key is: 8 without it is Up, Ext(72), and with it nothing, as the
// digit comes as text. Left Alt with Q gives Ext(16), right Alt with Q nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, "\r"}, KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, "\r"},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"}, KeyCase{"Tab", SDLK_TAB, KMOD_NONE, "\t"},
        KeyCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, Ext(15)}, KeyCase{"Up", SDLK_UP, KMOD_NONE, Ext(72)},
        KeyCase{"Left", SDLK_LEFT, KMOD_NONE, Ext(75)}, KeyCase{"Right", SDLK_RIGHT, KMOD_NONE, Ext(77)},
        KeyCase{"Down", SDLK_DOWN, KMOD_NONE, Ext(80)}, KeyCase{"ShiftUpIsUp", SDLK_UP, KMOD_RSHIFT, Ext(72)},
        KeyCase{"UpWithCapsAndNumLock", SDLK_UP, KMOD_CAPS | KMOD_NUM, Ext(72)},
        KeyCase{"Home", SDLK_HOME, KMOD_NONE, Ext(71)}, KeyCase{"End", SDLK_END, KMOD_NONE, Ext(79)},
        KeyCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, Ext(73)},
        KeyCase{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, Ext(81)},
        KeyCase{"Insert", SDLK_INSERT, KMOD_NONE, Ext(82)},
        KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, Ext(83)}, KeyCase{"F1", SDLK_F1, KMOD_NONE, Ext(59)},
        KeyCase{"F5", SDLK_F5, KMOD_NONE, Ext(63)}, KeyCase{"F10", SDLK_F10, KMOD_NONE, Ext(68)},
        KeyCase{"F12", SDLK_F12, KMOD_NONE, Ext(134)}, KeyCase{"ShiftF1", SDLK_F1, KMOD_LSHIFT, Ext(84)},
        KeyCase{"CtrlF10", SDLK_F10, KMOD_LCTRL, Ext(103)}, KeyCase{"AltF4", SDLK_F4, KMOD_LALT, Ext(107)},
        KeyCase{"CtrlLeft", SDLK_LEFT, KMOD_RCTRL, Ext(115)}, KeyCase{"CtrlA", SDLK_a, KMOD_LCTRL, "\x01"},
        KeyCase{"CtrlShiftN", SDLK_n, KMOD_LCTRL | KMOD_LSHIFT, "\x0e"},
        KeyCase{"CtrlZ", SDLK_z, KMOD_RCTRL, "\x1a"}, KeyCase{"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, "\n"},
        KeyCase{"CtrlKeypadEnter", SDLK_KP_ENTER, KMOD_RCTRL | KMOD_NUM, "\n"},
        KeyCase{"CtrlBackspace", SDLK_BACKSPACE, KMOD_LCTRL, "\x7f"},
        KeyCase{"CtrlEscapeGivesNothing", SDLK_ESCAPE, KMOD_LCTRL, ""},
        KeyCase{"CtrlTabGivesNothing", SDLK_TAB, KMOD_LCTRL, ""},
        KeyCase{"AltEscapeIsEscape", SDLK_ESCAPE, KMOD_LALT, "\x1b"},
        KeyCase{"AltY", SDLK_y, KMOD_LALT, Ext(21)}, KeyCase{"AltQ", SDLK_q, KMOD_LALT, Ext(16)},
        KeyCase{"KeypadUpWithoutNumLock", SDLK_KP_8, KMOD_NONE, Ext(72)},
        KeyCase{"KeypadDownWithoutNumLock", SDLK_KP_2, KMOD_NONE, Ext(80)},
        KeyCase{"KeypadLeftWithoutNumLock", SDLK_KP_4, KMOD_NONE, Ext(75)},
        KeyCase{"KeypadRightWithoutNumLock", SDLK_KP_6, KMOD_NONE, Ext(77)},
        KeyCase{"KeypadDelWithoutNumLock", SDLK_KP_PERIOD, KMOD_NONE, Ext(83)},
        // Characters come from text input, not from the key press.
        KeyCase{"LetterPress", SDLK_y, KMOD_NONE, ""}, KeyCase{"ShiftLetterPress", SDLK_n, KMOD_LSHIFT, ""},
        KeyCase{"SpacePress", SDLK_SPACE, KMOD_NONE, ""},
        KeyCase{"KeypadDigitWithNumLock", SDLK_KP_8, KMOD_NUM, ""},
        KeyCase{"AltGrLetterTypesText", SDLK_q, KMOD_RALT, ""},
        KeyCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, ""},
        KeyCase{"CapsLockAlone", SDLK_CAPSLOCK, KMOD_CAPS, ""}),
    [](const auto& p) { return std::string(p.param.name); });

struct TextCase {
  const char* name;
  const char* text;
  std::string codes;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextTable : public ::testing::TestWithParam<TextCase> {};

// Only the codes are compared here; the returned action is left unchecked.
TEST_P(TextTable, TypedTextGivesItsCharacters) {
  KeyTranslator translator;
  std::string codes;
  translator.Translate(Text(GetParam().text), codes);
  EXPECT_EQ(codes, GetParam().codes);
}

// Bytes outside ASCII are dropped one character at a time, not the whole text: the three bytes
// between a and b vanish and "ab" remains. That literal is split because b is a hex digit and
// would otherwise be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(Text, TextTable,
                         ::testing::Values(TextCase{"Lower", "y", "y"}, TextCase{"Upper", "Y", "Y"},
                                           TextCase{"Space", " ", " "}, TextCase{"Digits", "123", "123"},
                                           TextCase{"Punctuation", "~!", "~!"},
                                           TextCase{"NonAsciiGivesNothing", "\xc3\xa9", ""},
                                           TextCase{"MixedKeepsAscii",
                                                    "a\xe2\x82\xac"
                                                    "b",
                                                    "ab"}),
                         [](const auto& p) { return std::string(p.param.name); });

// All calls share one string that is checked once at the end, so a byte leaked by any of them
// fails the test.
TEST(KeyTranslator, FullScreenKeysAndCtrlCNeverReachTheGame) {
  KeyTranslator translator;
  std::string codes;
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F11), codes), KeyAction::ToggleFullScreen);
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_RETURN, KMOD_LALT), codes), KeyAction::ToggleFullScreen);
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_KP_ENTER, KMOD_RALT), codes), KeyAction::ToggleFullScreen);
  // Held down, the toggle does not flicker.
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F11, KMOD_NONE, 1), codes), KeyAction::None);
  // By the rule for control letters this would be the code 3; the translator has to catch it
  // before that rule applies.
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_c, KMOD_LCTRL), codes), KeyAction::Close);
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_c, KMOD_RCTRL | KMOD_CAPS), codes), KeyAction::Close);
  EXPECT_EQ(codes, "");
}

// A letter counts when its text event arrives, other keys when they are pressed. Appending each at
// its own event keeps the typing order: Y, Down, Down, Enter, n, Escape, N.
TEST(KeyTranslator, AFastMixedSequenceKeepsItsOrder) {
  KeyTranslator translator;
  std::string codes;
  const std::vector<SDL_Event> events = {
      KeyDown(SDLK_y, KMOD_LSHIFT), Text("Y"),       KeyDown(SDLK_DOWN), KeyDown(SDLK_DOWN, 0, 1),
      KeyDown(SDLK_RETURN),         KeyDown(SDLK_n), Text("n"),          KeyDown(SDLK_ESCAPE),
      KeyDown(SDLK_n, KMOD_CAPS),   Text("N"),
  };
  for (const SDL_Event& e : events) translator.Translate(e, codes);
  std::string expected = "Y";
  expected += Ext(80);
  // The second Down is the repeat event. A held arrow key goes on giving codes, unlike a held F11.
  expected += Ext(80);
  expected += "\rn\x1bN";
  EXPECT_EQ(codes, expected);
}

// Alt+letter has given its extended code at the press, so text that follows it must be dropped.
// The translator therefore carries state from one event to the next, and the next key press has to
// clear it.
TEST(KeyTranslator, TextThatFollowsAnAltLetterIsNotTyped) {
  KeyTranslator translator;
  std::string codes;
  translator.Translate(KeyDown(SDLK_y, KMOD_LALT), codes);
  translator.Translate(Text("y"), codes);  // some desktops still send it
  // This press ends the dropping, so of the two "y" texts only the second is typed.
  translator.Translate(KeyDown(SDLK_y), codes);
  translator.Translate(Text("y"), codes);
  // When the desktop sends no text for Alt+letter, the next letter still counts.
  translator.Translate(KeyDown(SDLK_n, KMOD_LALT), codes);
  // No text came after Alt+N, so the dropping is still pending here; were it to outlast this
  // press, the "n" below would be lost.
  translator.Translate(KeyDown(SDLK_n), codes);
  translator.Translate(Text("n"), codes);
  std::string expected = Ext(21);
  expected += "y";
  expected += Ext(49);
  expected += "n";
  EXPECT_EQ(codes, expected);
}

TEST(KeyTranslator, OtherEventsGiveNothing) {
  KeyTranslator translator;
  std::string codes;
  // A complete Enter press with only its type changed, so a translator that looked at the key
  // without the type would append "\r".
  SDL_Event up = KeyDown(SDLK_RETURN);
  up.type = SDL_KEYUP;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_EQ(translator.Translate(up, codes), KeyAction::None);
  EXPECT_EQ(translator.Translate(motion, codes), KeyAction::None);
  EXPECT_EQ(codes, "");
}

}  // namespace
