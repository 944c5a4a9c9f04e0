#include "platform/services/random.h"

#include <chrono>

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

std::uint64_t SeedFromClock() {
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return wall * 0x9E3779B97F4A7C15u ^ mono;
}

void SetRunSeed(std::optional<std::uint64_t> seed) { State().runSeed = seed; }

void SetRunSkip(std::uint64_t count) { State().runSkip = count; }

void ResetRandom() { State() = RandomState{}; }

}  // namespace services
