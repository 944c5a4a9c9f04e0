// The desktop's text console: plain text on a pipe, colours and clearing as
// ANSI sequences on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/console.h"

namespace {

// Reads what is there within a short time; the writer has already written.
std::string ReadAvailable(int fd) {
  std::string text;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN) != 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// What the closing screen does, and a bell line before it.
void WriteSample(TerminalConsole& console) {
  console.Text("\aError: x\n");
  console.Colours(7, 0);
  console.Clear();
  console.Text("\n");
  console.Colours(15, 0);
  console.Text("Thank you");
  console.Text("\n");
  console.Colours(7, 0);
  console.Colours(7, 0);  // no change: nothing to send
  console.Text("");
  console.Colours(14, 1);
  console.Text("x");
  console.Finish();
}

TEST(Console, OnAPipeOnlyTheTextArrives) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalConsole console(fds[1]);
  EXPECT_FALSE(console.Terminal());
  WriteSample(console);
  close(fds[1]);
  EXPECT_EQ(ReadAvailable(fds[0]), "\aError: x\n\nThank you\nx");
  close(fds[0]);
}

TEST(Console, OnATerminalColoursAndClearingAreSent) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
  cfmakeraw(&raw);  // no newline translation: compare bytes as written
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);

  TerminalConsole console(terminal);
  EXPECT_TRUE(console.Terminal());
  WriteSample(console);
  EXPECT_EQ(ReadAvailable(master),
            "\aError: x\n"
            "\x1b[37;40m\x1b[2J\x1b[H\n"
            "\x1b[97;40mThank you\n"
            "\x1b[93;44mx"  // colours set twice before any text: sent once
            "\x1b[0m");
  close(terminal);
  close(master);
}

TEST(Console, EveryColourMapsToItsAnsiCode) {
  const int expectedFg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
      TerminalConsole console(fds[1], true);
      console.Colours(static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour));
      console.Text("a");
    }
    close(fds[1]);
    const std::string bg = std::to_string(expectedFg[colour] + 10);
    EXPECT_EQ(ReadAvailable(fds[0]), "\x1b[" + std::to_string(expectedFg[colour]) + ";" + bg + "ma")
        << colour;
    close(fds[0]);
  }
}

}  // namespace
