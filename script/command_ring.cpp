#include "script/command_ring.h"

#include <pthread.h>
#include <time.h>

#include <cstring>

#include "platform/numeric.h"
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
    if (name) std::strncpy(slot.name, name, kCommandNameMax);
    for (int i = 0; i < argCount && i < 5; ++i) slot.args[i] = args[i];
    return slot;
}

// Both waits end when the drain frees the slot: it wakes the script after every drain that
// freed one (commands/drain.cpp).
int Post(const CommandSlot& slot, bool wait) {
    int index = ring.writeIndex.load(std::memory_order_relaxed);
    CommandSlot& target = ring.slots[index];
    const SlotWait slotWait{index};
    if (ring.LoadClass(index) != kFreeSlot) BlockScriptUntil(SlotFree, &slotWait);
    std::memcpy(target.name, slot.name, sizeof target.name);
    std::memcpy(target.args, slot.args, sizeof target.args);
    ring.lines[index] = postingLine;
    __atomic_store_n(&target.classCode, slot.classCode, __ATOMIC_SEQ_CST);   // publishes (release and more)
    TellWaitingMainThread();
    int result = 0;
    if (wait) {
        BlockScriptUntil(SlotFree, &slotWait);
        result = TruncToInt(target.args[0]);
    }
    ring.writeIndex.store(index == kRingSlots - 1 ? 0 : index + 1, std::memory_order_relaxed);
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
