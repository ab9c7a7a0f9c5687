#include "script/lockstep.h"

#include <pthread.h>
#include <time.h>

#include "platform/ticks.h"
#include "script/command_ring.h"

namespace {
// Plain pthread objects with static initialisers: nothing to construct or destroy, so a script
// thread still waiting at process exit never finds them torn down.
struct Gate {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t scriptWake = PTHREAD_COND_INITIALIZER;   // the main thread changed something
    pthread_cond_t allBlocked = PTHREAD_COND_INITIALIZER;   // no counted script thread runs
    int running = 0;                // counted script threads that are not waiting
    int countedWaiting = 0;         // counted script threads waiting
    int waiting = 0;                // every thread waiting, counted or not
    std::uint64_t generation = 0;   // one more at every wake-up
    std::uint64_t frame = 0;        // frames begun by StepFixedFrame
};
Gate gate;
thread_local bool counted = false;

struct Lock {
    Lock() { pthread_mutex_lock(&gate.mutex); }
    ~Lock() { pthread_mutex_unlock(&gate.mutex); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

void WaitUntilBlockedLocked() {
    while (gate.running > 0) pthread_cond_wait(&gate.allBlocked, &gate.mutex);
}

struct EngineTimeWait {
    std::uint32_t start;
    std::uint32_t ms;
};

bool EngineTimeReached(const void* context) {
    const auto* wait = static_cast<const EngineTimeWait*>(context);
    return TickCount() - wait->start >= wait->ms;
}

bool FrameBegun(const void* context) { return gate.frame != *static_cast<const std::uint64_t*>(context); }
}

void ScriptThreadStarting() {
    Lock lock;
    ++gate.running;
}

void ScriptThreadBegins() { counted = true; }

void ScriptThreadEnds() {
    if (!counted) return;
    counted = false;
    Lock lock;
    if (--gate.running == 0) pthread_cond_broadcast(&gate.allBlocked);
}

void ScriptThreadNeverBegan() {
    Lock lock;
    if (--gate.running == 0) pthread_cond_broadcast(&gate.allBlocked);
}

void BlockScriptUntil(ScriptWaitTest ready, const void* context) {
    Lock lock;
    while (!ready(context)) {
        // A stopped script ends at its wait; it counts as running here, as the body expects.
        ThrowIfScriptStopped();
        if (counted) {
            ++gate.countedWaiting;
            if (--gate.running == 0) pthread_cond_broadcast(&gate.allBlocked);
        }
        ++gate.waiting;
        // The waker counts this thread as running again before it lets go of the lock, so the
        // frame loop cannot slip past between the wake-up and the next look at the test.
        const std::uint64_t seen = gate.generation;
        if (FixedStepSet()) {
            while (gate.generation == seen) pthread_cond_wait(&gate.scriptWake, &gate.mutex);
            continue;
        }
        // In real time the thread also looks again on its own every 10 ms, as a poll would, so
        // a consumer that frees slots without waking it (a test playing the main thread) only
        // costs time.
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_nsec += 10 * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        while (gate.generation == seen) {
            if (pthread_cond_clockwait(&gate.scriptWake, &gate.mutex, CLOCK_MONOTONIC, &deadline) == 0) continue;
            if (gate.generation != seen) break;
            // Timed out: take itself off the waiting counts the waker would have cleared.
            if (counted) {
                --gate.countedWaiting;
                ++gate.running;
            }
            --gate.waiting;
            break;
        }
    }
}

void WakeScript() {
    Lock lock;
    if (gate.waiting == 0) return;
    gate.running += gate.countedWaiting;
    gate.countedWaiting = 0;
    gate.waiting = 0;
    ++gate.generation;
    pthread_cond_broadcast(&gate.scriptWake);
}

void SleepOnEngineTime(std::uint32_t ms) {
    const EngineTimeWait wait{TickCount(), ms};
    BlockScriptUntil(EngineTimeReached, &wait);
}

void WaitForNextFrame() {
    std::uint64_t frame;
    {
        Lock lock;
        frame = gate.frame;
    }
    BlockScriptUntil(FrameBegun, &frame);
}

void LoopPassesSpent(int& passesLeft) {
    ThrowIfScriptStopped();   // a loop that never waits ends here once its script is stopped
    if (FixedStepSet()) WaitForNextFrame();
    passesLeft = kLoopPassesPerFrame;
}

void StepFixedFrame() {
    if (!FixedStepSet()) return;
    {
        Lock lock;
        WaitUntilBlockedLocked();
        StepFixedClock();
        ++gate.frame;
    }
    WakeScript();
    Lock lock;
    WaitUntilBlockedLocked();
}
