// The run's random numbers as a value: the generator SeedRandom seeds and
// RandomBelow draws from (services/random.cpp), kept here so that a shared
// match's reader (game/match_link.h) draws the very numbers the run drew,
// from the seed and the count of raw numbers drawn before the match.
#pragma once

#include <cstdint>
#include <random>

class RandomStream {
 public:
  RandomStream() = default;  // the generator's default seed
  explicit RandomStream(std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    generator_.seed(sequence);
  }

  // Passes over `count` raw numbers, as draws would have.
  void Skip(std::uint64_t count) {
    generator_.discard(count);
    drawn_ += count;
  }

  // n >= 1 -> 0..n-1, uniform; n = 0 has no valid answer, and 0 keeps
  // callers safe.
  std::uint16_t Below(std::uint16_t n) {
    if (n <= 1) return 0;
    // Rejection keeps every result equally likely: the 2^32 raw values are
    // cut to a whole number of n-sized ranges.
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t limit = range - range % n;
    for (;;) {
      const std::uint64_t raw = generator_();
      ++drawn_;
      if (raw < limit) return static_cast<std::uint16_t>(raw % n);
    }
  }

  // Raw numbers drawn (or skipped) since seeding.
  std::uint64_t Drawn() const { return drawn_; }

 private:
  std::mt19937 generator_;
  std::uint64_t drawn_ = 0;
};
