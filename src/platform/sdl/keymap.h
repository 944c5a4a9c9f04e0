// SDL keyboard events to the DOS key-code stream the game reads: characters as
// typed, extended keys as 0 followed by their scan code.
#pragma once

#include <SDL.h>

#include <string>

enum class KeyAction {
  None,              // nothing for the game (or only codes appended)
  ToggleFullScreen,  // Alt+Enter or F11: the window's business, not the game's
  Close,             // Ctrl+C: the user asks the program to end
};

class KeyTranslator {
 public:
  // Appends the codes that `event` gives to `codes`. Printable characters come
  // from text input (so Shift, Caps Lock and the keyboard layout apply);
  // everything else from key presses.
  KeyAction Translate(const SDL_Event& event, std::string& codes);

 private:
  KeyAction KeyDown(const SDL_KeyboardEvent& key, std::string& codes);

  // An Alt+letter press gives its extended code; the text that the desktop
  // may still send for the same press is not a typed character.
  bool dropNextText_ = false;
};
