#include "platform/sdl/keymap.h"

#include <cstdint>

namespace {

void Extended(std::string& codes, std::uint8_t scan) {
  codes.push_back('\0');
  codes.push_back(static_cast<char>(scan));
}

// Scan codes of the keys without a character, with their Shift, Ctrl and Alt
// variants where the PC keyboard BIOS has one (0: none).
struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey ExtendedKeys[] = {
    {SDLK_UP, 72, 72, 141, 152},       {SDLK_DOWN, 80, 80, 145, 160},
    {SDLK_LEFT, 75, 75, 115, 155},     {SDLK_RIGHT, 77, 77, 116, 157},
    {SDLK_HOME, 71, 71, 119, 151},     {SDLK_END, 79, 79, 117, 159},
    {SDLK_PAGEUP, 73, 73, 132, 153},   {SDLK_PAGEDOWN, 81, 81, 118, 161},
    {SDLK_INSERT, 82, 82, 146, 162},   {SDLK_DELETE, 83, 83, 147, 163},
    {SDLK_F1, 59, 84, 94, 104},        {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},        {SDLK_F4, 62, 87, 97, 107},
    {SDLK_F5, 63, 88, 98, 108},        {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},       {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},       {SDLK_F10, 68, 93, 103, 113},
    {SDLK_F12, 134, 136, 138, 140},
};

// The keypad's second meaning while Num Lock is off.
struct KeypadKey {
  SDL_Keycode keypad;
  SDL_Keycode as;
};

constexpr KeypadKey KeypadKeys[] = {
    {SDLK_KP_8, SDLK_UP},     {SDLK_KP_2, SDLK_DOWN},     {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},  {SDLK_KP_7, SDLK_HOME},     {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Alt+letter scan codes, a to z.
constexpr std::uint8_t AltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Decodes UTF-8 text and keeps the printable ASCII characters; the DOS code
// page has no reliable counterpart for the rest, so they give nothing.
void AppendText(const char* text, std::string& codes) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) codes.push_back(static_cast<char>(c));
  }
}

}  // namespace

KeyAction KeyTranslator::Translate(const SDL_Event& event, std::string& codes) {
  switch (event.type) {
    case SDL_KEYDOWN:
      dropNextText_ = false;
      return KeyDown(event.key, codes);
    case SDL_TEXTINPUT:
      if (dropNextText_) {
        dropNextText_ = false;
        return KeyAction::None;
      }
      AppendText(event.text.text, codes);
      return KeyAction::None;
    default:
      return KeyAction::None;
  }
}

KeyAction KeyTranslator::KeyDown(const SDL_KeyboardEvent& key, std::string& codes) {
  SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts: it types characters, so only the left
  // one counts as Alt.
  const bool alt = (mod & KMOD_LALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;

  if (sym == SDLK_F11 || (enter && (mod & KMOD_ALT) != 0)) {
    return key.repeat ? KeyAction::None : KeyAction::ToggleFullScreen;
  }

  if ((mod & KMOD_NUM) == 0) {
    for (const KeypadKey& k : KeypadKeys) {
      if (k.keypad == sym) {
        sym = k.as;
        break;
      }
    }
  }

  for (const ExtendedKey& k : ExtendedKeys) {
    if (k.key != sym) continue;
    const std::uint8_t scan = alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
    if (scan != 0) Extended(codes, scan);
    return KeyAction::None;
  }

  if (ctrl && !alt) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
      if (sym == SDLK_c) return KeyAction::Close;
      codes.push_back(static_cast<char>(sym - SDLK_a + 1));
      return KeyAction::None;
    }
    if (enter) codes.push_back(10);
    if (sym == SDLK_BACKSPACE) codes.push_back(127);
    return KeyAction::None;
  }

  if (alt && !ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    Extended(codes, AltLetters[sym - SDLK_a]);
    dropNextText_ = true;
    return KeyAction::None;
  }

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      codes.push_back(13);
      break;
    case SDLK_ESCAPE:
      codes.push_back(27);
      break;
    case SDLK_BACKSPACE:
      codes.push_back(8);
      break;
    case SDLK_TAB:
      if (shift) {
        Extended(codes, 15);
      } else {
        codes.push_back(9);
      }
      break;
    default:
      break;  // characters arrive as text input
  }
  return KeyAction::None;
}
