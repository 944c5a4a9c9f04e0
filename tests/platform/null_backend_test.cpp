// The null backend, the one a new backend starts from: the whole program runs
// on it to its orderly end by itself, at the program time it was given.
#include "platform/null/null_backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/graphics/surface.h"
#include "platform/services.h"

namespace {

// The console's text, written to a file of its own.
class ConsoleFile {
 public:
  // tmpfile gives null when it fails. The destructor allows for that, and the test has to check
  // File() before using it.
  ConsoleFile() : file_(std::tmpfile()) {}
  ~ConsoleFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  // A copy would close the same stream a second time.
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;

  std::FILE* File() const { return file_; }
  // The rewind moves the position shared with whoever writes to the file, and the reading leaves
  // it at the end. Call it once the program has stopped writing.
  std::string Text() const {
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

// Looks at the frame as one run of bytes and stops at the first that is not zero, so a frame of
// zeros counts as not drawn on.
bool FrameDrawnOn() {
  const Frame& frame = CurrentFrame();
  const std::uint8_t* first = &frame.Pixels[0][0];
  for (std::size_t i = 0; i < sizeof frame.Pixels; ++i)
    if (first[i] != 0) return true;
  return false;
}

struct RunCase {
  const char* name;
  // Without the program's name, unlike what main gets: EASY is argument 0, and no arguments are a
  // count of 0.
  std::vector<const char*> args;
  std::uint64_t runUs;  // given to the backend; the run ends there exactly
};

class NullBackendRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(NullBackendRun, TheProgramWaitsAtItsFirstQuestionAndEndsWhenItsTimeIsUp) {
  const RunCase& c = GetParam();
  ConsoleFile console;
  ASSERT_NE(console.File(), nullptr);
  NullBackend backend(console.File(), c.runUs);
  const int code = RunProgram(backend, static_cast<int>(c.args.size()), c.args.data(), ProgramSequence);
  EXPECT_EQ(code, 0) << "the orderly end";
  EXPECT_EQ(backend.NowUs(), c.runUs) << "closed at the poll that reached its end, on the virtual clock";
  EXPECT_TRUE(FrameDrawnOn()) << "graphics started and the question was drawn before the close";
  EXPECT_NE(console.Text().find("Thank you for playing Kelmory!"), std::string::npos) << console.Text();
  EXPECT_FALSE(backend.MouseAvailable());
  // Taking a request also clears it, so false here means that the program took it.
  EXPECT_FALSE(backend.TakeCloseRequest()) << "the close it asked for was taken by the program";
}

// The times are whole numbers of 10 ms idles, 100 and 250 of them. The third case shows that the
// end follows the time given and is not fixed.
INSTANTIATE_TEST_SUITE_P(Cases, NullBackendRun,
                         ::testing::Values(RunCase{"NoArguments", {}, 1000000},
                                           RunCase{"EasyBannerFirst", {"EASY"}, 1000000},
                                           RunCase{"LongerRun", {}, 2500000}),
                         [](const ::testing::TestParamInfo<RunCase>& p) {
                           // The name becomes part of the test's name, where GoogleTest takes only
                           // letters, digits and underscores.
                           return std::string(p.param.name);
                         });

TEST(NullBackend, WaitsAndIdlesMoveTheVirtualClockAndAJournalSetsIt) {
  NullBackend backend(nullptr);
  EXPECT_EQ(backend.NowUs(), 0u);
  // Waits are in milliseconds and the clock in microseconds, so 30 makes 30000; the pump adds
  // nothing.
  backend.Wait(30);
  backend.Pump();
  EXPECT_EQ(backend.NowUs(), 30000u);
  backend.Idle();
  EXPECT_EQ(backend.NowUs(), 40000u) << "an idle lets 10 ms pass";
  // The time set lies behind the clock's 40000, and the backend takes it as given.
  backend.SetProgramTime(5000);
  EXPECT_EQ(backend.NowUs(), 5000u);
}

TEST(NullBackend, EveryPollFromTheRunsEndOnAsksToClose) {
  NullBackend backend(nullptr, 50000);
  // 49 ms leave the clock 1 ms short of the end, and the Wait(1) below brings it to exactly 50000
  // us: reaching the end is enough, without passing it.
  backend.Wait(49);
  backend.Pump();
  EXPECT_FALSE(backend.TakeCloseRequest()) << "not yet";
  backend.Wait(1);
  EXPECT_TRUE(backend.TakeCloseRequest()) << "a wait reaching the end";
  backend.Pump();
  // The request before was cleared by taking it, so this one is new. The pump moved no time; the
  // clock standing at the end is what makes it ask.
  EXPECT_TRUE(backend.TakeCloseRequest()) << "a pump after it";
  backend.Idle();
  EXPECT_TRUE(backend.TakeCloseRequest()) << "an idle after it";
}

}  // namespace
