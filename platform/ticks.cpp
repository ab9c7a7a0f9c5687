#include "platform/ticks.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {
// The manual clock: `manual` says whether it is set, `manualNow` is its reading. The script
// thread reads the clock too, hence atomics.
std::atomic<bool> manual{false};
std::atomic<std::uint32_t> manualNow{0};
// Fixed step: the step (0 when off) and the frames stepped so far. Main thread only.
std::atomic<bool> fixedStep{false};
double stepMs = 0.0;
std::uint64_t stepFrames = 0;
}

std::uint32_t TickCount() {
    if (manual.load(std::memory_order_acquire)) return manualNow.load(std::memory_order_relaxed);
    return WallClockMs();
}

std::uint32_t WallClockMs() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);
}

void SetManualTicks(std::uint32_t now) {
    manualNow.store(now, std::memory_order_relaxed);
    manual.store(true, std::memory_order_release);
}

void AdvanceManualTicks(std::uint32_t ms) { manualNow.fetch_add(ms, std::memory_order_relaxed); }

void UseSystemTicks() {
    fixedStep.store(false, std::memory_order_release);
    manual.store(false, std::memory_order_release);
}

bool ManualTicksSet() { return manual.load(std::memory_order_acquire); }

void UseFixedStep(double ms) {
    stepMs = ms;
    stepFrames = 0;
    SetManualTicks(0);
    fixedStep.store(true, std::memory_order_release);
}

bool FixedStepSet() { return fixedStep.load(std::memory_order_acquire); }

void StepFixedClock() {
    ++stepFrames;
    // The small allowance keeps 6 * (1000 / 60) at 100, not 99.
    const double now = std::floor(static_cast<double>(stepFrames) * stepMs + 1e-6);
    SetManualTicks(static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)));
}

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
