#pragma once
#include <cstdint>

#include "platform/ticks.h"

// Drives the engine's clock by hand for the life of the scope: TickCount() reads `start` and
// moves only by Advance. Timed behaviour is tested this way, never by sleeping.
struct ManualClock {
    explicit ManualClock(std::uint32_t start = 100000) { SetManualTicks(start); }
    ~ManualClock() { UseSystemTicks(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::uint32_t ms) { AdvanceManualTicks(ms); }
    std::uint32_t Now() const { return TickCount(); }
};
