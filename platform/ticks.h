#pragma once
#include <cstdint>

// Milliseconds from a monotonic clock, cut to 32 bits (wraps after 49.7 days). One source for
// the frame tick, the script's `time`, the system tick flares pace their visibility on, and
// every timed entity.
std::uint32_t TickCount();

// Tests and benchmarks drive time by hand: while a manual clock is set, TickCount returns its
// value and moves only when the test moves it. Safe to call from any thread.
void SetManualTicks(std::uint32_t now);
void AdvanceManualTicks(std::uint32_t ms);
// Back to the monotonic clock.
void UseSystemTicks();
bool ManualTicksSet();

// Sleeps `ms` milliseconds; 0 or less returns at once.
void SleepMs(int ms);
