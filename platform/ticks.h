#pragma once
#include <cstdint>

// Milliseconds from a monotonic clock, cut to 32 bits (wraps after 49.7 days). One source for
// the frame tick, the script's `time` and every timed entity.
std::uint32_t TickCount();

// Sleeps `ms` milliseconds; 0 or less returns at once.
void SleepMs(int ms);
