#include "script/script_runner.h"

#include "core/engine.h"
#include "platform/random.h"
#include "script/command_ring.h"
#include "script/script_thread.h"
#include "script/syntax_tree.h"

void ScriptRunner::Start(Engine& engine) {
    // A missing file (-1) or syntax errors: a runner without a thread.
    const int errors = ParseScriptFile(engine.dataPath + "script.txt");
    Start(engine, errors == 0 ? TakeParsedScript() : nullptr);
}

void ScriptRunner::Start(Engine& engine, std::unique_ptr<ScriptProgram> parsed) {
    engine.scriptRunner.reset();
    engine.scriptRunner = std::make_unique<ScriptRunner>();
    ScriptRunner& runner = *engine.scriptRunner;
    runner.engine = &engine;
    runner.active = 0;
    runner.drainInterval = 10;
    std::uint32_t seed = RandomSeedFromTime();
    runner.nextDrain = engine.frameTick + 10;
    TheCommandRing().Reset();

    if (!parsed || parsed->errorCount != 0) return;

    // The thread owns the script and never touches the runner: "cleanup" frees the runner
    // while the thread may still run. Without a thread the engine runs without a script.
    if (!StartScriptThread(std::move(parsed), seed, &runner.thread)) return;
    runner.joinable = true;
    runner.threadStarted = 1;
    runner.active = 1;
}

ScriptRunner::~ScriptRunner() {
    if (joinable) pthread_detach(thread);
}

void ScriptRunner::Stop() {
    active = 0;
    StopScriptThreads();
    if (joinable) pthread_join(thread, nullptr);
    joinable = false;
    TheCommandRing().Reset();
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
