// A page's key presses (the DOM `code` and `key` of a keydown, with its
// modifiers) to the DOS key-code stream the game reads: characters as typed,
// extended keys as 0 followed by their scan code. Plain C++, so that the
// native unit tests cover the table the browser edition uses.
#pragma once

#include <string>
#include <string_view>

struct WebKeyPress {
  std::string_view code;  // the physical key: "KeyY", "Numpad8", "ArrowUp", ...
  std::string_view key;   // what it means now: "y", "Y", "ArrowUp", "Enter", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

enum class WebKeyAction {
  None,              // nothing but the codes appended (if any)
  ToggleFullScreen,  // Alt+Enter: the page's business, not the game's
};

struct WebKeyResult {
  WebKeyAction action = WebKeyAction::None;
  // The browser's own use of the key stays (reload, copy, developer tools);
  // for every other key the page stops it, so that no key scrolls the page.
  bool browserKeeps = false;
};

// Appends the codes that the key press gives to `codes`.
WebKeyResult TranslateWebKey(const WebKeyPress& press, std::string& codes);
