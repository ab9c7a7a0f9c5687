#include "script/command_ring.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/numeric.h"
#include "platform/ticks.h"

namespace {
// Both sides poll at this pace while the ring is full or a result is awaited.
constexpr int kPollMs = 10;
CommandRing ring;

// The generation lock orders a thread's last look at its generation before a publish against
// StopScriptThreads: once that returns, no stale thread can publish. Never destroyed, since a
// detached script thread may still wait on it at process exit.
struct Generations {
    std::mutex lock;
    std::condition_variable stopped;
    unsigned current = 0;
};
Generations& TheGenerations() {
    static Generations* generations = new Generations;
    return *generations;
}
constexpr unsigned kNotAScriptThread = ~0u;
thread_local unsigned threadGeneration = kNotAScriptThread;

bool StaleLocked(const Generations& generations) {
    return threadGeneration != kNotAScriptThread && threadGeneration != generations.current;
}
thread_local int postingLine = 0;
}

std::atomic<unsigned> scriptStops{0};
thread_local unsigned scriptStopsSeen = 0;

void NoticeScriptStop() {
    scriptStopsSeen = scriptStops.load(std::memory_order_relaxed);
    ScriptPause(0);
}

unsigned StopScriptThreads() {
    Generations& generations = TheGenerations();
    unsigned next;
    {
        std::lock_guard<std::mutex> hold(generations.lock);
        next = ++generations.current;
    }
    scriptStops.fetch_add(1, std::memory_order_relaxed);
    generations.stopped.notify_all();
    return next;
}

unsigned CurrentScriptGeneration() {
    Generations& generations = TheGenerations();
    std::lock_guard<std::mutex> hold(generations.lock);
    return generations.current;
}

void EnterScriptGeneration(unsigned generation) {
    threadGeneration = generation;
    scriptStopsSeen = scriptStops.load(std::memory_order_relaxed);
}

void ScriptPause(int ms) {
    Generations& generations = TheGenerations();
    std::unique_lock<std::mutex> hold(generations.lock);
    if (StaleLocked(generations)) throw ScriptStopped{};
    if (ms <= 0) return;
    if (threadGeneration == kNotAScriptThread) {
        hold.unlock();
        SleepMs(ms);
        return;
    }
    generations.stopped.wait_for(hold, std::chrono::milliseconds(ms), [&] { return StaleLocked(generations); });
    if (StaleLocked(generations)) throw ScriptStopped{};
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

int Post(const CommandSlot& slot, bool wait) {
    Generations& generations = TheGenerations();
    const int index = ring.writeIndex.load(std::memory_order_relaxed);
    const int next = index == kRingSlots - 1 ? 0 : index + 1;
    CommandSlot& target = ring.slots[index];
    while (ring.LoadClass(index) != kFreeSlot) ScriptPause(kPollMs);
    {
        // Payload, publication and the index move happen only while this thread's generation is
        // live, so a stopped thread never writes into the ring of the script that follows it.
        std::lock_guard<std::mutex> hold(generations.lock);
        if (StaleLocked(generations)) throw ScriptStopped{};
        std::memcpy(target.name, slot.name, sizeof target.name);
        std::memcpy(target.args, slot.args, sizeof target.args);
        ring.lines[index] = postingLine;
        ring.StoreClass(index, slot.classCode);
        if (!wait) {
            ring.writeIndex.store(next, std::memory_order_relaxed);
            return 0;
        }
    }
    while (ring.LoadClass(index) != kFreeSlot) ScriptPause(kPollMs);
    std::lock_guard<std::mutex> hold(generations.lock);
    if (StaleLocked(generations)) throw ScriptStopped{};
    const int result = TruncToInt(target.args[0]);
    ring.writeIndex.store(next, std::memory_order_relaxed);
    return result;
}
