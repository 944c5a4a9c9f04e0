#include "platform/services/random.h"

#include <chrono>
#include <random>

#include "platform/services.h"

namespace {

struct RandomState {
  std::mt19937 generator;  // default seed until SeedRandom
  std::optional<std::uint64_t> runSeed;
};

RandomState& State() {
  static RandomState state;
  return state;
}

}  // namespace

void SeedRandom() {
  RandomState& state = State();
  const std::uint64_t value = state.runSeed ? *state.runSeed : services::SeedFromClock();
  std::seed_seq seed{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  state.generator.seed(seed);
}

std::uint16_t RandomBelow(std::uint16_t n) {
  if (n <= 1) return 0;  // n = 0 has no valid answer; 0 keeps callers safe
  // Rejection keeps every result equally likely: the 2^32 raw values are cut
  // to a whole number of n-sized ranges.
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % n;
  for (;;) {
    const std::uint64_t raw = State().generator();
    if (raw < limit) return static_cast<std::uint16_t>(raw % n);
  }
}

namespace services {

std::uint64_t SeedFromClock() {
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return wall * 0x9E3779B97F4A7C15u ^ mono;
}

void SetRunSeed(std::optional<std::uint64_t> seed) { State().runSeed = seed; }

void ResetRandom() { State() = RandomState{}; }

}  // namespace services
