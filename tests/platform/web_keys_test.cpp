// The browser edition's key table: a page's keydown (DOM code, key and
// modifiers) to DOS key codes, and which keys the page keeps from the browser.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks how TranslateWebKey turns a browser keydown into DOS key codes, which it appends to the
// caller's string, and what it returns about page actions and keys left to the browser. Press
// packs a table row into a WebKeyPress, and the parameterised test compares all three outcomes.
// Full-screen toggling and key repeat have tests of their own, as the table expects no action and
// does not set repeat. Ext builds the code pair of an extended key, a zero byte and the scan code;
// the zero is made by count because a "\0" literal would give an empty string.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// One bit each, so they can be combined: Ctrl | Alt is 6.
enum Mod : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4, Meta = 8 };

// A keydown and its expected outcome. code names the physical key and key what the layout makes of
// it; the two differ on other layouts and on the keypad.
struct WebKeyCase {
  const char* name;
  const char* code;
  const char* key;
  unsigned mods;
  // A std::string and not a C string, since the codes of extended keys begin with a zero byte.
  std::string codes;
  bool browserKeeps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const WebKeyCase& c, std::ostream* os) { *os << c.name; }

// repeat is false unless asked for, so a table case stands for the first keydown of a key.
WebKeyPress Press(const char* code, const char* key, unsigned mods, bool repeat = false) {
  WebKeyPress press;
  press.code = code;
  press.key = key;
  press.shift = (mods & Shift) != 0;
  press.ctrl = (mods & Ctrl) != 0;
  press.alt = (mods & Alt) != 0;
  press.meta = (mods & Meta) != 0;
  press.repeat = repeat;
  return press;
}

class WebKeyTable : public ::testing::TestWithParam<WebKeyCase> {};

TEST_P(WebKeyTable, KeyDownGivesItsDosCodes) {
  const WebKeyCase& c = GetParam();
  // Must start empty: the translation adds to the string and does not clear it.
  std::string codes;
  const WebKeyResult result = TranslateWebKey(Press(c.code, c.key, c.mods), codes);
  EXPECT_EQ(result.action, WebKeyAction::None);
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(result.browserKeeps, c.browserKeeps);
}

// Plain characters follow key: KeyZ with "y" gives y. Ctrl with a letter gives its place in the
// alphabet, so CtrlA is 1, and where key is not a Latin letter the physical key decides: KeyZ with
// a Cyrillic letter gives 0x1a, which is 26. Ctrl and Alt together count as AltGr and give the
// character itself. A code and browserKeeps do not exclude each other: F5 and F12 reach the
// program and stay with the browser too.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyTable,
    ::testing::Values(WebKeyCase{"Enter", "Enter", "Enter", None, "\r", false},
                      WebKeyCase{"KeypadEnter", "NumpadEnter", "Enter", None, "\r", false},
                      WebKeyCase{"Escape", "Escape", "Escape", None, "\x1b", false},
                      WebKeyCase{"Backspace", "Backspace", "Backspace", None, "\b", false},
                      WebKeyCase{"Tab", "Tab", "Tab", None, "\t", false},
                      WebKeyCase{"ShiftTab", "Tab", "Tab", Shift, Ext(15), false},
                      WebKeyCase{"Up", "ArrowUp", "ArrowUp", None, Ext(72), false},
                      WebKeyCase{"Down", "ArrowDown", "ArrowDown", None, Ext(80), false},
                      WebKeyCase{"Left", "ArrowLeft", "ArrowLeft", None, Ext(75), false},
                      WebKeyCase{"Right", "ArrowRight", "ArrowRight", None, Ext(77), false},
                      WebKeyCase{"ShiftUpIsUp", "ArrowUp", "ArrowUp", Shift, Ext(72), false},
                      WebKeyCase{"CtrlLeft", "ArrowLeft", "ArrowLeft", Ctrl, Ext(115), true},
                      WebKeyCase{"AltDown", "ArrowDown", "ArrowDown", Alt, Ext(160), false},
                      WebKeyCase{"KeypadUpWithoutNumLock", "Numpad8", "ArrowUp", None, Ext(72), false},
                      WebKeyCase{"KeypadDigitWithNumLock", "Numpad8", "8", None, "8", false},
                      WebKeyCase{"Home", "Home", "Home", None, Ext(71), false},
                      WebKeyCase{"End", "End", "End", None, Ext(79), false},
                      WebKeyCase{"PageUp", "PageUp", "PageUp", None, Ext(73), false},
                      WebKeyCase{"PageDown", "PageDown", "PageDown", None, Ext(81), false},
                      WebKeyCase{"Insert", "Insert", "Insert", None, Ext(82), false},
                      WebKeyCase{"Delete", "Delete", "Delete", None, Ext(83), false},
                      WebKeyCase{"F1", "F1", "F1", None, Ext(59), false},
                      WebKeyCase{"ShiftF1", "F1", "F1", Shift, Ext(84), false},
                      WebKeyCase{"F5StaysReload", "F5", "F5", None, Ext(63), true},
                      WebKeyCase{"F11StaysFullScreen", "F11", "F11", None, "", true},
                      WebKeyCase{"F12", "F12", "F12", None, Ext(134), true},
                      WebKeyCase{"SmallY", "KeyY", "y", None, "y", false},
                      WebKeyCase{"CapitalY", "KeyY", "Y", Shift, "Y", false},
                      WebKeyCase{"SmallN", "KeyN", "n", None, "n", false},
                      WebKeyCase{"CapitalN", "KeyN", "N", Shift, "N", false},
                      WebKeyCase{"YOnAGermanKeyboard", "KeyZ", "y", None, "y", false},
                      WebKeyCase{"Digit", "Digit7", "7", None, "7", false},
                      WebKeyCase{"SpaceDoesNotScroll", "Space", " ", None, " ", false},
                      WebKeyCase{"ShiftedSymbol", "Digit1", "!", Shift, "!", false},
                      WebKeyCase{"AltGrCharacter", "KeyQ", "@", Ctrl | Alt, "@", false},
                      WebKeyCase{"NonAsciiGivesNothing", "Semicolon", "\xc3\xb6", None, "", false},
                      WebKeyCase{"ShiftAloneGivesNothing", "ShiftLeft", "Shift", Shift, "", false},
                      WebKeyCase{"CtrlA", "KeyA", "a", Ctrl, "\x01", true},
                      WebKeyCase{"CtrlCIsCopyAndCode3", "KeyC", "c", Ctrl, "\x03", true},
                      WebKeyCase{"CtrlLetterOnARussianLayout", "KeyZ", "\xd1\x8f", Ctrl, "\x1a", true},
                      WebKeyCase{"CtrlEnter", "Enter", "Enter", Ctrl, "\n", true},
                      WebKeyCase{"CtrlBackspace", "Backspace", "Backspace", Ctrl, "\x7f", true},
                      WebKeyCase{"CtrlEscapeGivesNothing", "Escape", "Escape", Ctrl, "", true},
                      WebKeyCase{"CtrlTabGivesNothing", "Tab", "Tab", Ctrl, "", true},
                      WebKeyCase{"AltEscapeGivesNothing", "Escape", "Escape", Alt, "", false},
                      WebKeyCase{"AltX", "KeyX", "x", Alt, Ext(45), false},
                      WebKeyCase{"AltQ", "KeyQ", "q", Alt, Ext(16), false},
                      WebKeyCase{"MetaLetterIsTheSystems", "KeyR", "r", Meta, "", true}),
    [](const ::testing::TestParamInfo<WebKeyCase>& p) { return std::string(p.param.name); });

TEST(WebKeyTable, AltEnterTogglesFullScreenOnceAndGivesNoCode) {
  // Shared by all three calls, so the one check at the end covers them together.
  std::string codes;
  EXPECT_EQ(TranslateWebKey(Press("Enter", "Enter", Alt), codes).action, WebKeyAction::ToggleFullScreen);
  EXPECT_EQ(TranslateWebKey(Press("NumpadEnter", "Enter", Alt), codes).action,
            WebKeyAction::ToggleFullScreen);
  // Holding the keys down does not flip the page back and forth.
  EXPECT_EQ(TranslateWebKey(Press("Enter", "Enter", Alt, true), codes).action, WebKeyAction::None);
  EXPECT_EQ(codes, "");
}

TEST(WebKeyTable, RepeatedKeysRepeatTheirCodes) {
  std::string codes;
  TranslateWebKey(Press("ArrowRight", "ArrowRight", None, true), codes);
  TranslateWebKey(Press("ArrowRight", "ArrowRight", None, true), codes);
  // Four bytes: 0, 77, 0, 77. The second call keeps what the first one added.
  EXPECT_EQ(codes, Ext(77) + Ext(77));
}

}  // namespace
