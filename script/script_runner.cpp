#include "script/script_runner.h"

#include <cstdio>
#include <cstring>

#include "commands/dispatch.h"
#include "core/engine.h"
#include "core/numeric.h"
#include "platform/random.h"
#include "script/command_ring.h"
#include "script/script_thread.h"
#include "script/syntax_tree.h"

void ScriptRunner::Start(Engine& engine) {
    engine.scriptRunner.reset();
    engine.scriptRunner = std::make_unique<ScriptRunner>();
    ScriptRunner& runner = *engine.scriptRunner;
    runner.engine = &engine;
    runner.active = 0;
    runner.drainInterval = 10;
    std::uint32_t seed = RandomSeedFromTime();
    runner.nextDrain = engine.frameTick + 10;
    TheCommandRing().Reset();

    int errors = ParseScriptFile(engine.dataPath + "script.txt");
    if (errors != 0) return;   // missing file (-1) or syntax errors: no thread

    // The thread owns the script and never touches the runner: "cleanup" frees the runner
    // while the thread may still run. Without a thread the engine runs without a script.
    if (!StartScriptThread(TakeParsedScript(), seed)) return;
    runner.threadStarted = 1;
    runner.active = 1;
}

ScriptRunner& ScriptRunner::StartWithoutScript(Engine& engine) {
    engine.scriptRunner = std::make_unique<ScriptRunner>();
    ScriptRunner& runner = *engine.scriptRunner;
    runner.engine = &engine;
    runner.nextDrain = engine.frameTick;
    TheCommandRing().Reset();
    runner.active = 1;
    return runner;
}

void DrainCommands(Engine& engine) {
    ScriptRunner* runner = engine.scriptRunner.get();
    if (!runner || !runner->active) return;
    if (engine.frameTick < runner->nextDrain) return;
    runner->nextDrain = engine.frameTick + static_cast<std::uint32_t>(runner->drainInterval);

    CommandRing& ring = TheCommandRing();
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
            if (Dispatch(engine, classCode, name, args, result) == 1) {
                std::printf("script error\nunrecognized command: <%s>\n", name);
                std::fflush(stdout);
                // Stops for good: the slot stays occupied and readIndex does not move.
                if (engine.scriptRunner) engine.scriptRunner->active = 0;
                return;
            }
        }
        slot.args[0] = static_cast<float>(result);
        ring.StoreClass(index, kFreeSlot);
        ring.readIndex.store(index == kRingSlots - 1 ? 0 : index + 1, std::memory_order_relaxed);
    }
}
