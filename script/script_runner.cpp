#include "script/script_runner.h"

#include "core/engine.h"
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
