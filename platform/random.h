#pragma once
#include <cstdint>

// The 0..32767 linear congruential generator scripts were written against:
// state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF. Each thread has its own
// state, starting at 1, so the script thread's sequence never mixes with the main thread's.
constexpr int kRandomMax = 32767;

void SeedRandom(std::uint32_t seed);
int NextRandom();
// random(n) of the entities: NextRandom() % n with C remainder semantics. One number is always
// drawn, so a sequence does not depend on n; 0 for n = 0, where the plain remainder would
// divide by zero (the script's random(lo, hi) draws first in the same way).
int RandomBelow(int n);

// Seed for a thread's generator: the current time, or KORVANE_SEED from the environment when
// set, so tests and benchmarks can fix the sequence. In a fixed-step run the time is engine
// time, so every such run draws the same numbers.
std::uint32_t RandomSeedFromTime();
