#include "script/command_ring.h"

#include <cstring>

#include "platform/numeric.h"
#include "platform/ticks.h"

namespace {
// Both sides poll at this pace while the ring is full or a result is awaited.
constexpr int kPollMs = 10;
CommandRing ring;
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

int Post(const CommandSlot& slot, bool wait) {
    int index = ring.writeIndex.load(std::memory_order_relaxed);
    CommandSlot& target = ring.slots[index];
    while (ring.LoadClass(index) != kFreeSlot) SleepMs(kPollMs);
    std::memcpy(target.name, slot.name, sizeof target.name);
    std::memcpy(target.args, slot.args, sizeof target.args);
    ring.lines[index] = postingLine;
    ring.StoreClass(index, slot.classCode);
    int result = 0;
    if (wait) {
        while (ring.LoadClass(index) != kFreeSlot) SleepMs(kPollMs);
        result = TruncToInt(target.args[0]);
    }
    ring.writeIndex.store(index == kRingSlots - 1 ? 0 : index + 1, std::memory_order_relaxed);
    return result;
}
