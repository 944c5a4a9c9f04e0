// The random numbers service (SeedRandom, RandomBelow in services.h): the
// generator, and the seed a run's journal gives it in place of the clock.
#pragma once

#include <cstdint>
#include <optional>

namespace services {

// A seed from the clocks, different at every start.
std::uint64_t SeedFromClock();
// The seed SeedRandom takes for this run (nullopt: one from the clock).
void SetRunSeed(std::optional<std::uint64_t> seed);
// Raw numbers SeedRandom passes over after seeding (a shared match played
// again starts where its run's numbers stood).
void SetRunSkip(std::uint64_t count);
void ResetRandom();  // the generator's default seed, none kept: a fresh run

}  // namespace services
