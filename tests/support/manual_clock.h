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

// A fixed-step run for the life of the scope: engine time starts at 0 and moves `ms` per
// StepFixedFrame (script/lockstep.h), with the script thread in lockstep.
struct FixedStepClock {
    explicit FixedStepClock(double ms) { UseFixedStep(ms); }
    ~FixedStepClock() { UseSystemTicks(); }
    FixedStepClock(const FixedStepClock&) = delete;
    FixedStepClock& operator=(const FixedStepClock&) = delete;
};
