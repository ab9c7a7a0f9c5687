#pragma once
#include <cstdint>

// Milliseconds from a monotonic clock, cut to 32 bits (wraps after 49.7 days). One source for
// the frame tick, the script's `time`, the system tick flares pace their visibility on, and
// every timed entity: the engine's time.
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
// Back to the monotonic clock (also ends a fixed-step run).
void UseSystemTicks();
bool ManualTicksSet();

// Fixed-step runs (--fixed-step MS): engine time starts at 0 and moves only by StepFixedClock,
// exactly `ms` per frame (a fraction such as 1000/60 is kept: frame n is at n * ms rounded
// down), whatever the wall clock does. The script thread then runs in lockstep with the
// frames (script/lockstep.h).
void UseFixedStep(double ms);
bool FixedStepSet();
// One frame on: engine time becomes (frames so far + 1) * ms, rounded down.
void StepFixedClock();

// Real elapsed milliseconds, never manual or fixed: for what a person watches (progress lines,
// how long a run took), not for anything a frame shows.
std::uint32_t WallClockMs();

// Sleeps `ms` milliseconds; 0 or less returns at once.
void SleepMs(int ms);
