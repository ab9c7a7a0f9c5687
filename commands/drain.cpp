#include "commands/drain.h"

#include <cstdio>
#include <cstring>

#include "commands/dispatch.h"
#include "platform/user_messages.h"
#include "core/engine.h"
#include "script/command_ring.h"
#include "script/lockstep.h"
#include "script/script_runner.h"

namespace {
// Runs the occupied slots in order; returns how many it freed.
int RunPostedCommands(Engine& engine) {
    CommandRing& ring = TheCommandRing();
    int freed = 0;
    engine.endDrain = false;   // only a command of this drain ends it
    for (;;) {
        int index = ring.readIndex.load(std::memory_order_relaxed);
        std::uint8_t classCode = ring.LoadClass(index);
        if (classCode == kFreeSlot) break;
        CommandSlot& slot = ring.slots[index];
        int result = 0;
        if (slot.name[0] != '\0') {
            char name[sizeof slot.name];
            std::memcpy(name, slot.name, sizeof name);
            name[sizeof name - 1] = '\0';
            float args[5];
            std::memcpy(args, slot.args, sizeof args);
            SetCommandOrigin(&engine.dataPath, ring.lines[index]);
            const int answer = Dispatch(engine, classCode, name, args, result);
            if (answer == 1) {
                WriteUnknownCommandReport(name);
                TellUser("%scommand processing has stopped at '%s', which nothing recognised; no later "
                         "command of the script runs (korvane --check finds such mistakes before a run)",
                         CommandPrefix().c_str(), name);
                SetCommandOrigin(nullptr, 0);
                // Stops for good: the slot stays occupied and readIndex does not move.
                if (engine.scriptRunner) engine.scriptRunner->active = 0;
                return freed;
            }
        }
        SetCommandOrigin(nullptr, 0);
        slot.args[0] = static_cast<float>(result);
        ring.StoreClass(index, kFreeSlot);
        ring.readIndex.store(index == kRingSlots - 1 ? 0 : index + 1, std::memory_order_relaxed);
        ++freed;
        if (engine.endDrain) {
            engine.endDrain = false;
            return freed;
        }
    }
    return freed;
}
}

void DrainCommands(Engine& engine) {
    ScriptRunner* runner = engine.scriptRunner.get();
    if (!runner || !runner->active) return;
    if (engine.frameTick < runner->nextDrain) return;
    runner->nextDrain = engine.frameTick + static_cast<std::uint32_t>(runner->drainInterval);
    // A script waiting for a result or for room goes on at once, not at its next look.
    if (RunPostedCommands(engine) > 0) WakeScript();
}
