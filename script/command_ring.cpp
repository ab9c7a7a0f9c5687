#include "script/command_ring.h"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/numeric.h"
#include "platform/ticks.h"
#include "script/lockstep.h"

namespace {
CommandRing ring;

// A main thread waiting out its pacing is told of every post (WaitForPost). The poster looks
// at `mainWaiting` only after publishing, and the waiter looks at the ring only after setting
// it, all four accesses sequentially consistent, so one of them always sees the other.
pthread_mutex_t postMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t posted = PTHREAD_COND_INITIALIZER;
std::atomic<bool> mainWaiting{false};

struct SlotWait {
    int index;
};

bool SlotFree(const void* context) {
    return ring.LoadClass(static_cast<const SlotWait*>(context)->index) == kFreeSlot;
}

void TellWaitingMainThread() {
    if (!mainWaiting.load(std::memory_order_seq_cst)) return;
    pthread_mutex_lock(&postMutex);
    pthread_cond_broadcast(&posted);
    pthread_mutex_unlock(&postMutex);
}

thread_local int postingLine = 0;

// The generation lock orders a thread's last look at its generation before a publish against
// StopScriptThreads: once that returns, no stale thread can publish. Never destroyed, since a
// detached script thread may still wait on it at process exit.
struct Generations {
    std::mutex lock;
    std::condition_variable stopped;   // real-time sleeps wait on it
    std::atomic<unsigned> current{0};
};
Generations& TheGenerations() {
    static Generations* generations = new Generations;
    return *generations;
}
constexpr unsigned kNotAScriptThread = ~0u;
thread_local unsigned threadGeneration = kNotAScriptThread;
}

unsigned StopScriptThreads() {
    Generations& generations = TheGenerations();
    unsigned next;
    {
        std::lock_guard<std::mutex> hold(generations.lock);
        next = generations.current.fetch_add(1) + 1;
    }
    generations.stopped.notify_all();
    WakeScript();   // every blocked script thread looks again, and finds itself stale
    return next;
}

unsigned CurrentScriptGeneration() { return TheGenerations().current.load(); }

void EnterScriptGeneration(unsigned generation) { threadGeneration = generation; }

bool ScriptThreadStale() {
    return threadGeneration != kNotAScriptThread && threadGeneration != TheGenerations().current.load();
}

void ThrowIfScriptStopped() {
    if (ScriptThreadStale()) throw ScriptStopped{};
}

void ScriptPause(int ms) {
    ThrowIfScriptStopped();
    if (ms <= 0) return;
    if (threadGeneration == kNotAScriptThread) {
        SleepMs(ms);
        return;
    }
    Generations& generations = TheGenerations();
    std::unique_lock<std::mutex> hold(generations.lock);
    generations.stopped.wait_for(hold, std::chrono::milliseconds(ms), [] { return ScriptThreadStale(); });
    hold.unlock();
    ThrowIfScriptStopped();
}

void SetPostingLine(int line) { postingLine = line; }

CommandRing& TheCommandRing() { return ring; }

void CommandRing::Reset() {
    writeIndex.store(0, std::memory_order_relaxed);
    readIndex.store(0, std::memory_order_relaxed);
    for (int i = 0; i < kRingSlots; ++i) StoreClass(i, kFreeSlot);
}

CommandSlot MakeCommand(int classCode, const char* name, const float* args, int argCount) {
    CommandSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.classCode = static_cast<std::uint8_t>(classCode);
    // strncpy may fill all 22 characters without a terminator; the zeroed 23rd byte supplies it.
    if (name) std::strncpy(slot.name, name, kCommandNameMax);
    for (int i = 0; i < argCount && i < 5; ++i) slot.args[i] = args[i];
    return slot;
}

// Both waits end when the drain frees the slot: it wakes the script after every drain that
// freed one (commands/drain.cpp).
int Post(const CommandSlot& slot, bool wait) {
    const int index = ring.writeIndex.load(std::memory_order_relaxed);
    const int next = index == kRingSlots - 1 ? 0 : index + 1;
    CommandSlot& target = ring.slots[index];
    const SlotWait slotWait{index};
    Generations& generations = TheGenerations();
    if (ring.LoadClass(index) != kFreeSlot) BlockScriptUntil(SlotFree, &slotWait);
    {
        // Payload, publication and the index move happen only while this thread's generation
        // is live, so a stopped thread never writes into the ring of the script that follows it.
        std::lock_guard<std::mutex> hold(generations.lock);
        ThrowIfScriptStopped();
        std::memcpy(target.name, slot.name, sizeof target.name);
        std::memcpy(target.args, slot.args, sizeof target.args);
        ring.lines[index] = postingLine;
        __atomic_store_n(&target.classCode, slot.classCode, __ATOMIC_SEQ_CST);   // publishes (release and more)
        if (!wait) ring.writeIndex.store(next, std::memory_order_relaxed);
    }
    TellWaitingMainThread();
    if (!wait) return 0;
    BlockScriptUntil(SlotFree, &slotWait);
    std::lock_guard<std::mutex> hold(generations.lock);
    ThrowIfScriptStopped();
    const int result = TruncToInt(target.args[0]);
    ring.writeIndex.store(next, std::memory_order_relaxed);
    return result;
}

bool CommandPending() {
    const int index = ring.readIndex.load(std::memory_order_relaxed);
    return __atomic_load_n(&ring.slots[index].classCode, __ATOMIC_SEQ_CST) != kFreeSlot;
}

bool WaitForPost(int ms) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    pthread_mutex_lock(&postMutex);
    mainWaiting.store(true, std::memory_order_seq_cst);
    bool pending = CommandPending();
    while (!pending) {
        if (pthread_cond_clockwait(&posted, &postMutex, CLOCK_MONOTONIC, &deadline) != 0) break;
        pending = CommandPending();
    }
    mainWaiting.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&postMutex);
    return pending || CommandPending();
}
