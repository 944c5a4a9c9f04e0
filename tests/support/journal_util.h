// Helpers for tests of run journals: a sink that keeps every save in memory,
// with what the headless backend had logged by then, and a frame hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/journal.h"
#include "platform/services.h"

namespace journal_test {

class MemorySink : public JournalSink {
 public:
  struct Saved {
    std::vector<std::uint8_t> bytes;
    bool finished;
    std::uint64_t atUs;     // program time then
    std::size_t delivered;  // steps the backend had delivered by then
    std::size_t tones;      // tones it had logged by then
  };
  // `io` is the backend the run records on, whose logs are noted at each save.
  explicit MemorySink(const HeadlessBackend* io = nullptr) : io_(io) {}
  std::vector<Saved> saves;

  void Save(const std::vector<std::uint8_t>& bytes, bool finished) override {
    Saved s{bytes, finished, 0, 0, 0};
    if (io_ != nullptr) {
      HeadlessBackend& io = const_cast<HeadlessBackend&>(*io_);
      s.atUs = io.NowUs();
      s.delivered = io.Delivered().size();
      s.tones = io.Tones().size();
    }
    saves.push_back(std::move(s));
  }

 private:
  const HeadlessBackend* io_;
};

// A hash of the current frame as shown (pixels and background), worked out again only when the
// frame has changed since the last call.
inline std::uint64_t FrameHash() {
  static std::uint64_t generation = UINT64_MAX, hash = 0;
  const Frame& frame = CurrentFrame();
  if (frame.Generation != generation) {
    generation = frame.Generation;
    hash = (14695981039346656037u ^ frame.Background) * 1099511628211u;
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) hash = (hash ^ frame.Pixels[y][x]) * 1099511628211u;
  }
  return hash;
}

}  // namespace journal_test
