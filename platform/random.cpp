#include "platform/random.h"

#include <cstdlib>
#include <ctime>

#include "platform/ticks.h"

namespace {
thread_local std::uint32_t randomState = 1;
}

void SeedRandom(std::uint32_t seed) { randomState = seed; }

int NextRandom() {
    // From state 1 this gives 2745024, and the shift by 16 returns 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

int RandomBelow(int n) {
    const int value = NextRandom();
    // value is at most 32767, so the remainder is defined for every n but 0.
    return n == 0 ? 0 : value % n;
}

std::uint32_t RandomSeedFromTime() {
    if (const char* fixed = std::getenv("KORVANE_SEED")) return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    // A fixed-step run has a time of its own, the same in every run.
    if (FixedStepSet()) return TickCount();
    return static_cast<std::uint32_t>(std::time(nullptr));
}
