// The desktop's speech (--speak) against a stand-in for the speech daemon on
// a Unix socket: a whole easy match's texts arrive in order, each as a
// message that waits its turn; without a daemon one line goes to standard
// error and the match plays to its end; a daemon that never answers stalls
// nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/speech.h"
#include "support/fake_speech_server.h"
#include "support/scenario.h"
#include "support/told_table.h"

namespace {

using namespace scenario;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Generous: only a broken test waits this long.
constexpr std::chrono::seconds Patience{60};

std::string SocketPath(const char* name) {
  return testing::TempDir() + "kelmory-speech-" + std::to_string(::getpid()) + "-" + name;
}

// The daemon's address for the Speech made in the scope.
struct DaemonAt {
  explicit DaemonAt(const std::string& address) { ::setenv("SPEECHD_ADDRESS", address.c_str(), 1); }
  ~DaemonAt() { ::unsetenv("SPEECHD_ADDRESS"); }
};

// Plays the table's match with its texts handed to `speech` as they come.
int PlayTableMatch(Speech& speech, const std::vector<Told>& table) {
  Scenario s;
  s.Io().OnSay = [&speech](std::string_view text, TextKind kind) { speech.Say(text, kind); };
  s.Player = TablePlayer(table);
  const int code = s.Run({"EASY"});
  EXPECT_THAT(s.faults, IsEmpty());
  return code;
}

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string out;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) out.append(buffer, n);
  return out;
}

TEST(SdlSpeech, AWholeEasyMatchsTextsArriveInOrderEachQueuedAsAMessage) {
  const std::vector<Told> table = ReadTable(EasyMatchTablePath());
  ASSERT_FALSE(table.empty());
  std::vector<std::string> want;
  for (const Told& t : table) want.push_back(t.text);

  FakeSpeechServer daemon(SocketPath("answer"));
  const DaemonAt at(daemon.Address());
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  {
    Speech speech(err);
    ASSERT_EQ(PlayTableMatch(speech, table), 0);
    EXPECT_TRUE(daemon.WaitForSpoken(want.size(), Patience))
        << daemon.Spoken().size() << " of " << want.size();
  }
  EXPECT_TRUE(daemon.WaitForClosed(1, Patience)) << "the connection was not closed";
  EXPECT_THAT(daemon.Spoken(), ElementsAreArray(want));
  EXPECT_EQ(daemon.Connections(), 1u);
  // Each text is a message: queued behind those before it, never cut off
  // by the next, and the client never cancels one.
  std::string priority;
  int speaks = 0;
  std::vector<std::string> commands;
  for (std::string command : daemon.Commands()) {
    for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    commands.push_back(command);
  }
  for (const std::string& command : commands) {
    if (command.rfind("SET SELF PRIORITY ", 0) == 0) priority = command.substr(18);
    if (command == "SPEAK") {
      ++speaks;
      EXPECT_EQ(priority, "MESSAGE") << "text " << speaks;
    }
    EXPECT_EQ(command.find("CANCEL"), std::string::npos) << command;
    EXPECT_EQ(command.find("STOP"), std::string::npos) << command;
  }
  EXPECT_EQ(speaks, static_cast<int>(want.size()));
  EXPECT_EQ(ReadAll(err), "");
  std::fclose(err);
}

// A suite of its own: libspeechd leaks a string when it cannot connect,
// so the sanitizer build runs it without the leak check (tests/CMakeLists.txt).
TEST(SdlSpeechWithoutAnswer, WithoutADaemonOneLineGoesToStandardErrorAndTheMatchPlaysToItsEnd) {
  const std::vector<Told> table = ReadTable(EasyMatchTablePath());
  const DaemonAt at("unix_socket:" + SocketPath("nobody"));
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  {
    Speech speech(err);
    EXPECT_EQ(PlayTableMatch(speech, table), 0);
  }
  const std::string said = ReadAll(err);
  std::fclose(err);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("kelmory: no speech", 0), 0u) << said;
}

// The game thread only hands texts over: a daemon that takes the connection
// and then never answers leaves the match to play to its end as usual.
TEST(SdlSpeechWithoutAnswer, ADaemonThatNeverAnswersStallsNothing) {
  const std::vector<Told> table = ReadTable(EasyMatchTablePath());
  FakeSpeechServer daemon(SocketPath("mute"), FakeSpeechServer::Mode::Mute);
  const DaemonAt at(daemon.Address());
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  {
    Speech speech(err);
    EXPECT_EQ(PlayTableMatch(speech, table), 0);
  }
  EXPECT_THAT(daemon.Spoken(), IsEmpty());
  // Not closed: the thread that waits on the daemon outlives the Speech
  // and may still write its line when the daemon goes.
}

}  // namespace
