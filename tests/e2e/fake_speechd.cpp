// The stand-in speech daemon (support/fake_speech_server.h) as a process of
// its own, for the end-to-end tests of the real program's speech:
//   fake_speechd SOCKET FILE
// listens on SOCKET and writes each text it is told to FILE as it comes, one
// a line, a line break within a text written as \n. It ends on SIGTERM or
// when its parent (the test's shell) goes.
#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "support/fake_speech_server.h"

namespace {
volatile sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fake_speechd SOCKET FILE\n");
    return 2;
  }
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::signal(SIGTERM, Stop);
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  FakeSpeechServer daemon(argv[1]);
  std::size_t written = 0;
  while (stopping == 0) {
    daemon.WaitForSpoken(written + 1, std::chrono::milliseconds(50));
    const auto spoken = daemon.Spoken();
    for (; written < spoken.size(); ++written) {
      std::string line;
      for (const char c : spoken[written]) line += c == '\n' ? std::string("\\n") : std::string(1, c);
      std::fprintf(out, "%s\n", line.c_str());
    }
    std::fflush(out);
  }
  std::fclose(out);
  return 0;
}
