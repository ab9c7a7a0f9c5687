#pragma once
#include <cstdint>

// Milliseconds from a monotonic clock, cut to 32 bits (wraps after 49.7 days). One source for
// the frame tick, the script's `time`, the system tick flares pace their visibility on, and
// every timed entity.
std::uint32_t TickCount();

// Timers compare ticks by their difference, so their pacing survives the counter passing 2^31
// and wrapping at 2^32 (about 25 and 50 days of uptime): `tick` has come once `now` is at or
// past it, has passed once `now` is beyond it.
inline bool TickReached(std::uint32_t now, std::uint32_t tick) { return std::int32_t(now - tick) >= 0; }
inline bool TickPassed(std::uint32_t now, std::uint32_t tick) { return std::int32_t(now - tick) > 0; }

// Tests and benchmarks drive time by hand: while a manual clock is set, TickCount returns its
// value and moves only when the test moves it. Safe to call from any thread.
void SetManualTicks(std::uint32_t now);
void AdvanceManualTicks(std::uint32_t ms);
// Back to the monotonic clock.
void UseSystemTicks();
bool ManualTicksSet();

// Sleeps `ms` milliseconds; 0 or less returns at once.
void SleepMs(int ms);
