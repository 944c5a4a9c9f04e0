#include "platform/sdl/keymap.h"

#include <cstdint>
#include <optional>

#include "platform/pc_keyboard.h"

namespace {

// The keys without a character, by their SDL name.
constexpr NamedKey<SDL_Keycode, PcKey> ExtendedKeys[] = {
    {SDLK_UP, PcKey::Up},         {SDLK_DOWN, PcKey::Down},
    {SDLK_LEFT, PcKey::Left},     {SDLK_RIGHT, PcKey::Right},
    {SDLK_HOME, PcKey::Home},     {SDLK_END, PcKey::End},
    {SDLK_PAGEUP, PcKey::PageUp}, {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert}, {SDLK_DELETE, PcKey::Delete},
    {SDLK_F1, PcKey::F1},         {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},         {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},         {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},         {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},         {SDLK_F10, PcKey::F10},
    {SDLK_F12, PcKey::F12},
};

// The keys with a control character of their own.
constexpr NamedKey<SDL_Keycode, PcCharKey> CharKeys[] = {
    {SDLK_RETURN, PcCharKey::Enter},  {SDLK_KP_ENTER, PcCharKey::Enter},
    {SDLK_ESCAPE, PcCharKey::Escape}, {SDLK_BACKSPACE, PcCharKey::Backspace},
    {SDLK_TAB, PcCharKey::Tab},
};

// The keypad's second meaning while Num Lock is off.
constexpr NamedKey<SDL_Keycode, SDL_Keycode> KeypadKeys[] = {
    {SDLK_KP_8, SDLK_UP},          {SDLK_KP_2, SDLK_DOWN},     {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},       {SDLK_KP_7, SDLK_HOME},     {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},      {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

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
    case SDL_KEYDOWN: dropNextText_ = false; return KeyDown(event.key, codes);
    case SDL_TEXTINPUT:
      if (dropNextText_) {
        dropNextText_ = false;
        return KeyAction::None;
      }
      AppendText(event.text.text, codes);
      return KeyAction::None;
    default: return KeyAction::None;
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
  const PcCharKey charKey = FindKey(CharKeys, sym).value_or(PcCharKey::None);
  const bool enter = charKey == PcCharKey::Enter;

  if (sym == SDLK_F11 || (enter && (mod & KMOD_ALT) != 0)) {
    return key.repeat ? KeyAction::None : KeyAction::ToggleFullScreen;
  }

  if ((mod & KMOD_NUM) == 0) sym = FindKey(KeypadKeys, sym).value_or(sym);

  if (const std::optional<PcKey> pc = FindKey(ExtendedKeys, sym)) {
    AppendPcKey(codes, *pc, shift, ctrl, alt);
    return KeyAction::None;
  }

  const char letter = sym >= SDLK_a && sym <= SDLK_z ? static_cast<char>('a' + (sym - SDLK_a)) : 0;
  if (ctrl && !alt) {
    if (letter == 'c') return KeyAction::Close;
    AppendCtrlKey(codes, letter, charKey);
    return KeyAction::None;
  }

  if (alt && !ctrl && letter != 0) {
    AppendExtended(codes, AltLetterScanCode(letter));
    dropNextText_ = true;
    return KeyAction::None;
  }

  // Other characters arrive as text input.
  AppendCharKey(codes, charKey, shift);
  return KeyAction::None;
}
