/*
 * Writes text to a descriptor and holds colour changes back until something is printed or cleared.
 * Colours only records the pair, ApplyColours sends it before the next output, and Finish resets
 * the terminal if anything was sent.
 */
#include "platform/sdl/console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// EGA colour order (blue first) to ANSI order (red first), for 0..7.
constexpr int AnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// EGA 4 (red) maps to index 1 and gives 31; its bright form, 12, has the same low three bits and
// gives 91.
int AnsiForeground(std::uint8_t colour) { return (colour < 8 ? 30 : 90) + AnsiIndex[colour & 7]; }

int AnsiBackground(std::uint8_t colour) { return (colour < 8 ? 40 : 100) + AnsiIndex[colour & 7]; }

}  // namespace

TerminalConsole::TerminalConsole(int fd) : TerminalConsole(fd, isatty(fd) == 1) {}

TerminalConsole::TerminalConsole(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}

void TerminalConsole::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Output is dropped silently here, so callers never learn of a failed write.
    if (written <= 0) return;  // a closed pipe: the text has nowhere to go
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalConsole::ApplyColours() {
  if (!terminal_ || !coloursPending_) return;
  coloursPending_ = false;
  coloured_ = true;
  Write("\x1b[" + std::to_string(AnsiForeground(fg_)) + ";" + std::to_string(AnsiBackground(bg_)) + "m");
}

void TerminalConsole::Text(std::string_view bytes) {
  if (bytes.empty()) return;
  ApplyColours();
  Write(bytes);
}

void TerminalConsole::Colours(std::uint8_t fg, std::uint8_t bg) {
  fg &= 15;
  bg &= 15;
  // The initial 7 on 0 is only an assumption about the terminal, so a first request for that same
  // pair must still be sent.
  if (fg == fg_ && bg == bg_ && (coloured_ || coloursPending_)) return;
  fg_ = fg;
  bg_ = bg;
  coloursPending_ = true;
}

void TerminalConsole::Clear() {
  if (!terminal_) return;
  ApplyColours();
  Write("\x1b[2J\x1b[H");
}

void TerminalConsole::Finish() {
  if (terminal_ && coloured_) Write("\x1b[0m");
  coloured_ = false;
}
