#include "platform/services/random.h"

#include <ctime>

#include "platform/random_stream.h"
#include "platform/services.h"

namespace {

struct RandomState {
  RandomStream stream;  // default seed until SeedRandom
  std::uint64_t seed = 0;
  std::optional<std::uint64_t> runSeed;
  std::uint64_t runSkip = 0;
};

RandomState& State() {
  static RandomState state;
  return state;
}

}  // namespace

void SeedRandom() {
  RandomState& state = State();
  state.seed = state.runSeed ? *state.runSeed : services::SeedFromClock();
  state.stream = RandomStream(state.seed);
  state.stream.Skip(state.runSkip);
}

std::uint16_t RandomBelow(std::uint16_t n) { return State().stream.Below(n); }

std::uint64_t RandomSeed() { return State().seed; }
std::uint64_t RandomDrawn() { return State().stream.Drawn(); }

namespace services {

// The clocks are read with clock_gettime itself: std::chrono's clocks throw
// std::system_error when it fails, which brings the error texts and the C
// library's printf into the browser's program. A clock that cannot be read
// leaves its part of the seed at 0.
std::uint64_t SeedFromClock() {
  const auto nanoseconds = [](clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return std::uint64_t{0};
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
  };
  const std::uint64_t wall = nanoseconds(CLOCK_REALTIME);
  const std::uint64_t mono = nanoseconds(CLOCK_MONOTONIC);
  return wall * 0x9E3779B97F4A7C15u ^ mono;
}

void SetRunSeed(std::optional<std::uint64_t> seed) { State().runSeed = seed; }

void SetRunSkip(std::uint64_t count) { State().runSkip = count; }

void ResetRandom() { State() = RandomState{}; }

}  // namespace services
