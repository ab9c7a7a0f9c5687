#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "commands/drain.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/live_reload.h"
#include "core/startup.h"
#include "scene/scene_object.h"
#include "script/command_ring.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"
#include "support/run_program.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
std::unique_ptr<ScriptProgram> Parse(const char* text) {
    std::unique_ptr<ScriptProgram> program = ParseScriptText(text);
    EXPECT_EQ(program->errorCount, 0) << text;
    return program;
}

bool RingEmpty() {
    CommandRing& ring = TheCommandRing();
    for (int i = 0; i < kRingSlots; ++i)
        if (ring.LoadClass(i) != kFreeSlot) return false;
    return ring.readIndex.load() == 0 && ring.writeIndex.load() == 0;
}

int Occupied() {
    int count = 0;
    for (int i = 0; i < kRingSlots; ++i) count += TheCommandRing().LoadClass(i) != kFreeSlot;
    return count;
}

// Until the script thread has posted `count` commands (nobody drains), bounded.
bool WaitForPosts(int count) {
    for (int i = 0; i < 2000000; ++i) {
        if (Occupied() >= count) return true;
        std::this_thread::yield();
    }
    return false;
}
}

// The running script ends at once wherever it waits: in a long sleep, on a full ring, on the
// result of a command nobody executes, or in a loop that never waits at all. Nothing it posted survives, and it posts nothing after.
TEST(SceneReplacement, StoppingEndsTheScriptThreadWhereverItWaits) {
    struct Case {
        const char* text;
        int posted;   // commands in the ring once it waits
    } cases[] = {
        {"scene fov 50;\nsleep 100000000;\nscene fov 70;\n", 1},   // asleep
        {"while (1) { scene fov 50; }\n", kRingSlots},             // on a full ring
        {"scene fov 50;\nlamp = new cLight;\nscene fov 70;\n", 2}, // on a result
        {"scene fov 50;\na = 0;\nwhile (1) { a = a + 1; }\n", 1},    // in a loop that never waits
        {"scene fov 50;\nfor (i = 0; i < 1; i = i * 1) { }\n", 1},
    };
    for (const Case& c : cases) {
        const char* text = c.text;
        SCOPED_TRACE(text);
        std::unique_ptr<Engine> engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        ScriptRunner::Start(*engine, Parse(text));
        ASSERT_TRUE(engine->scriptRunner && engine->scriptRunner->active);
        ASSERT_TRUE(WaitForPosts(c.posted));
        engine->scriptRunner->Stop();        // returns only once the thread is gone
        EXPECT_FALSE(engine->scriptRunner->active);
        EXPECT_TRUE(RingEmpty());
        engine->frameTick += 1000;
        DrainCommands(*engine);
        EXPECT_EQ(engine->fov, 60.0f);       // nothing the stopped script posted ran
        ShutdownEngine(std::move(engine));
    }
}

// Replacing the scene takes it back to where start-up left it: no entity, no runner state of
// the old script, every setting the old script changed at its start-up value; the new script
// runs on a thread of its own.
TEST(SceneReplacement, TheEngineRecordIsBackAtItsStartUpState) {
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    SceneSettings start;
    start.Capture(*engine);

    ScriptRunner::Start(*engine, Parse("scene fov 30;\nscene wantfps 20;\nscene color(1, 0, 0);\n"
                                       "scene fogrange(10, 200);\nscene position(1, 2, 3);\nscene keybd 0;\n"
                                       "scene tfilter 0;\nsleep 100000000;\n"));
    for (int i = 0; i < 200000 && engine->textureFilter != 0; ++i) {   // "tfilter" comes last
        engine->frameTick += 10;
        DrainCommands(*engine);
        std::this_thread::yield();
    }
    PutObject(*engine, 4, SquareGroup());
    engine->objects.count = 5;
    ASSERT_EQ(engine->fov, 30.0f);
    ASSERT_EQ(engine->textureFilter, 0);

    ReplaceScene(*engine, start, Parse("scene fov 45;\n"));
    EXPECT_EQ(engine->objects.count, 0);
    EXPECT_EQ(engine->ObjectAt(4), nullptr);
    EXPECT_EQ(engine->fov, 60.0f);
    EXPECT_EQ(engine->wantFps, 1000);
    EXPECT_EQ(engine->keybd, 1);
    EXPECT_EQ(engine->textureFilter, 6);
    EXPECT_EQ(engine->fogStart, engine->fogEnd);
    EXPECT_EQ(engine->fogOn, 0);
    const float black[4] = {0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(engine->clearColor, black, sizeof black), 0);
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(std::memcmp(engine->cameraPosition, origin, sizeof origin), 0);

    ASSERT_TRUE(engine->scriptRunner && engine->scriptRunner->active);
    for (int i = 0; i < 200000 && engine->fov != 45.0f; ++i) {
        engine->frameTick += 10;
        DrainCommands(*engine);
        std::this_thread::yield();
    }
    EXPECT_EQ(engine->fov, 45.0f);   // the new script ran
    ShutdownEngine(std::move(engine));
}

namespace {
struct ScriptFolder {
    TempDir dir;
    void Write(const char* text) {
        std::ofstream(dir.path + "/script.txt", std::ios::binary) << text;
    }
};

std::unique_ptr<Engine> HeadlessEngineOn(const std::string& dataPath) {
    StartOptions options;
    options.openWindow = false;
    options.startScript = false;
    options.dataPath = dataPath;
    return StartEngine(options);
}
}

// F5 asks for a reload, also with keyboard control switched off; the next pass of the loop
// compiles the script and, when it is clean, runs it in place of the old scene. A script with
// errors leaves the running scene alone and keeps its errors, at file:line:column, to be shown.
TEST(SceneReplacement, F5ReloadsAGoodScriptAndKeepsTheSceneForABadOne) {
    ScriptFolder folder;
    std::unique_ptr<Engine> engine = HeadlessEngineOn(folder.dir.path);
    ASSERT_TRUE(engine);
    const std::unique_ptr<LiveReload> live = StartLiveReload(*engine, false);
    engine->keybd = 0;

    folder.Write("scene fov 45;\n");
    EXPECT_FALSE(ServiceLiveReload(*engine));   // nothing asked for yet
    OnKey(*engine, kReloadKey, true);
    EXPECT_TRUE(engine->reloadRequested);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ServiceLiveReload(*engine));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("korvane: script.txt: reload asked for: reloaded in "), std::string::npos) << said;
    EXPECT_FALSE(engine->reloadRequested);
    for (int i = 0; i < 200000 && engine->fov != 45.0f; ++i) {
        engine->frameTick += 10;
        DrainCommands(*engine);
        std::this_thread::yield();
    }
    EXPECT_EQ(engine->fov, 45.0f);

    folder.Write("scene fov 30;\nscene fov(;\n");
    engine->reloadRequested = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ServiceLiveReload(*engine));
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("korvane: script.txt: 1 error, keeping the running scene"), std::string::npos) << errors;
    ASSERT_EQ(live->errors.size(), 2u);
    EXPECT_EQ(live->errors[0], "script.txt: 1 error");
    EXPECT_EQ(live->errors[1].rfind("script.txt:2:", 0), 0u) << live->errors[1];
    EXPECT_EQ(engine->fov, 45.0f);   // the old scene is untouched
    ASSERT_TRUE(engine->scriptRunner);

    folder.Write("scene fov 50;\n");
    engine->reloadRequested = true;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ServiceLiveReload(*engine));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(live->errors.empty());   // the good save takes the errors away
    ShutdownEngine(std::move(engine));
}
