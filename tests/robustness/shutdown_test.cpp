// A script thread blocked in the ring must never hold the process up: whether the drain stopped
// for good (window closed, "stop") or "cleanup" released the runner, shutdown runs and the
// process exits normally while the thread still waits. Each case runs in a child process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "commands/dispatch.h"
#include "commands/drain.h"
#include "core/engine.h"
#include "core/startup.h"
#include "platform/ticks.h"
#include "script/command_ring.h"
#include "script/script_runner.h"
#include "support/script_poster.h"

namespace {
std::atomic<bool> scriptFinished{false};

bool SlotTaken(int index) { return TheCommandRing().LoadClass(index) != kFreeSlot; }

// The script side: posts as the interpreter does, on a detached thread like the real one.
void StartScript(void (*body)()) {
    std::thread([body] {
        body();
        scriptFinished = true;
    }).detach();
}

// Until the script's last post sits in `slot` (it then waits there), or the script ended.
void AwaitBlockedPost(int slot) {
    while (!SlotTaken(slot) && !scriptFinished) SleepMs(1);
}

// Runs frames until `done` holds; each frame drains the ring.
template <typename Done>
void Frames(Engine& engine, Done done) {
    while (!done()) {
        engine.frameTick += 10;
        DrainCommands(engine);
        SleepMs(1);
    }
}

[[noreturn]] void ShutDownAndExit(std::unique_ptr<Engine> engine) {
    ShutdownEngine(std::move(engine));
    std::exit(0);
}

// Window closed (running cleared by the main thread) while a waiting post is in the ring.
void WindowClosesDuringAWaitingPost() {
    auto engine = MakeHeadlessEngine();
    StartScript([] { Post(MakeCommand(kClassStatus, "cObject", nullptr, 0), true); });
    AwaitBlockedPost(0);
    engine->running = 0;
    ShutDownAndExit(std::move(engine));
}

// "stop" drained, then the drain never runs again; the script's next waiting post blocks.
void StopThenAWaitingPost() {
    auto engine = MakeHeadlessEngine();
    StartScript([] {
        Post(MakeCommand(kClassScene, "stop", nullptr, 0), true);
        Post(MakeCommand(kClassStatus, "cObject", nullptr, 0), true);
    });
    Frames(*engine, [&] { return engine->running == 0; });
    AwaitBlockedPost(1);
    ShutDownAndExit(std::move(engine));
}

// "cleanup" releases the runner: what the script posts afterwards is never consumed.
void CleanupReleasesTheRunner() {
    auto engine = MakeHeadlessEngine();
    StartScript([] {
        Post(MakeCommand(kClassScene, "cleanup", nullptr, 0), false);
        Post(MakeCommand(kClassStatus, "cObject", nullptr, 0), true);
    });
    Frames(*engine, [&] { return !engine->scriptRunner; });
    AwaitBlockedPost(1);
    const float none = 0;
    int answer = 0;
    Dispatch(*engine, kClassScene, "stop", &none, answer);
    ASSERT_EQ(engine->running, 0);
    ShutDownAndExit(std::move(engine));
}

// The ring is full and nothing drains: the script waits for a free slot.
void FullRingAtShutdown() {
    auto engine = MakeHeadlessEngine();
    StartScript([] {
        for (int i = 0; i <= kRingSlots; ++i) Post(MakeCommand(kClassScene, "geometry", nullptr, 0), false);
    });
    AwaitBlockedPost(kRingSlots - 1);
    engine->running = 0;
    ShutDownAndExit(std::move(engine));
}
}

TEST(ScriptThreadShutdown, ABlockedScriptThreadNeverHoldsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* label;
        void (*run)();
    };
    const Case cases[] = {
        {"window closes during a waiting post", WindowClosesDuringAWaitingPost},
        {"stop, then a waiting post", StopThenAWaitingPost},
        {"cleanup releases the runner", CleanupReleasesTheRunner},
        {"full ring at shutdown", FullRingAtShutdown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(c.run(), testing::ExitedWithCode(0), "");
    }
}
