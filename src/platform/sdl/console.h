// The text console on a file descriptor (standard output): plain bytes, with
// colours and clearing as ANSI sequences only when it is a terminal, so that
// a pipe or a file receives just the text.
#pragma once

#include <cstdint>
#include <string_view>

class TerminalConsole {
 public:
  explicit TerminalConsole(int fd);  // a terminal if isatty(fd)
  TerminalConsole(int fd, bool terminal);

  void Text(std::string_view bytes);  // as given; byte 7 rings the bell
  void Colours(std::uint8_t fg, std::uint8_t bg);
  void Clear();  // in the background colour, cursor home
  // Puts the terminal's own colours back if this console changed them.
  void Finish();

  bool Terminal() const { return terminal_; }

 private:
  void ApplyColours();
  void Write(std::string_view bytes);

  int fd_;
  bool terminal_;
  std::uint8_t fg_ = 7, bg_ = 0;
  bool coloursPending_ = false;  // set, but not yet sent
  bool coloured_ = false;        // something other than the defaults was sent
};
