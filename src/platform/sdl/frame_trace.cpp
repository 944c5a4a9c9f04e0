/*
 * Appends a line of text per event to a trace file, for timing the program from outside. Each
 * trace function asks TraceFile for the shared stream, returns at once if there is none, and
 * otherwise prints and flushes its line.
 */
#include "platform/sdl/frame_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The static is initialised once, even if the main and audio threads get here together. A failed
// open therefore leaves tracing off for the whole run, and an empty variable counts as unset.
std::FILE* TraceFile() {
  static std::FILE* const file = [] {
    const char* path = std::getenv("KELMORY_TRACE");
    return (path != nullptr && *path != '\0') ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

// Wall-clock time, so another process can compare the stamps with its own clock.
long long EpochUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TracePresent(std::uint8_t background, std::uint64_t frame, std::uint64_t programUs) {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "present %lld %u %llu %llu\n", EpochUs(), static_cast<unsigned>(background),
               static_cast<unsigned long long>(frame), static_cast<unsigned long long>(programUs));
  // Flushed per line, so a script following the file sees it without delay.
  std::fflush(file);
}

void TraceKey() {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "key %lld\n", EpochUs());
  std::fflush(file);
}

void TraceTone(std::uint16_t hz, std::uint64_t programUs) {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "tone %llu %u\n", static_cast<unsigned long long>(programUs), static_cast<unsigned>(hz));
  std::fflush(file);
}

void TraceWaitingForInput() {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "idle %lld\n", EpochUs());
  std::fflush(file);
}

// Called on the audio thread: one fprintf is one locked write to the stream,
// so its line never mixes with the main thread's.
void TraceAudio(std::uint64_t firstSample, std::uint64_t samples) {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "audio %lld %llu %llu\n", EpochUs(), static_cast<unsigned long long>(firstSample),
               static_cast<unsigned long long>(samples));
  std::fflush(file);
}
