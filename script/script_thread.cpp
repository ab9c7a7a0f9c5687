/*
 * Runs a parsed script on a thread of its own. StartScriptThread packs the program, seed and
 * generation into a ThreadStart and hands it over through pthread_create; ScriptThreadBody takes
 * ownership and interprets the program until it ends or ScriptStopped unwinds it.
 * ScriptThreadStarting must be answered, by ScriptThreadBegins in the new thread or by
 * ScriptThreadNeverBegan when none was made.
 */
#include "script/script_thread.h"

#include <atomic>

#include "platform/random.h"
#include "script/interpreter.h"
#include "script/lockstep.h"
#include "script/syntax_tree.h"

namespace {
struct ThreadStart {
    std::unique_ptr<ScriptProgram> program;
    std::uint32_t seed = 0;
    unsigned generation = 0;
};

std::atomic<int> running{0};

// Counts the thread as running until everything it owns is gone.
struct RunningMark {
    RunningMark() { running.fetch_add(1); }
    ~RunningMark() { running.fetch_sub(1); }
};

void* ScriptThreadBody(void* argument) {
    ScriptThreadBegins();
    // Declared before `start`, so it is destroyed after it and the count drops once the program is
    // freed.
    RunningMark mark;
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    SeedRandom(start->seed);
    EnterScriptGeneration(start->generation);
    Interpreter interpreter;
    try {
        interpreter.Run(*start->program);
    } catch (const ScriptStopped&) {
        // Stopped from outside (a reload): the script ends here and posts nothing more.
    }
    ScriptThreadEnds();
    return nullptr;
}
}

int RunningScriptThreads() { return running.load(); }

bool StartScriptThread(std::unique_ptr<ScriptProgram> program, std::uint32_t seed, pthread_t* joinable) {
    auto start = std::make_unique<ThreadStart>();
    start->program = std::move(program);
    start->seed = seed;
    // Read here and not in the new thread, so a thread that begins late still belongs to the
    // generation it was started in.
    start->generation = CurrentScriptGeneration();

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool ready = pthread_attr_setstacksize(&attributes, kScriptStackBytes) == 0 &&
                 pthread_attr_setdetachstate(&attributes, joinable ? PTHREAD_CREATE_JOINABLE
                                                                   : PTHREAD_CREATE_DETACHED) == 0;
    pthread_t thread;
    if (ready) ScriptThreadStarting();
    bool started = ready && pthread_create(&thread, &attributes, ScriptThreadBody, start.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (ready && !started) ScriptThreadNeverBegan();
    if (!started) return false;
    start.release();   // the thread owns it now
    if (joinable) *joinable = thread;
    return true;
}
