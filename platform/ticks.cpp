#include "platform/ticks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// The manual clock: `manual` says whether it is set, `manualNow` is its reading. The script
// thread reads the clock too, hence atomics.
std::atomic<bool> manual{false};
std::atomic<std::uint32_t> manualNow{0};
}

std::uint32_t TickCount() {
    if (manual.load(std::memory_order_acquire)) return manualNow.load(std::memory_order_relaxed);
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);
}

void SetManualTicks(std::uint32_t now) {
    manualNow.store(now, std::memory_order_relaxed);
    manual.store(true, std::memory_order_release);
}

void AdvanceManualTicks(std::uint32_t ms) { manualNow.fetch_add(ms, std::memory_order_relaxed); }

void UseSystemTicks() { manual.store(false, std::memory_order_release); }

bool ManualTicksSet() { return manual.load(std::memory_order_acquire); }

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
