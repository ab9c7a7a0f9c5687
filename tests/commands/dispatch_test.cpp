/*
 * Sends named commands with float arguments through RunCommand to a headless engine, then reads
 * the engine's fields to see what changed. The return value tells whether the name was handled, 0
 * for yes and 1 for no, while the optional last pointer receives the command's own result. Each
 * test builds a fresh engine, so state carries over only between the commands inside one test.
 * There the order matters, since many checks rely on values left by earlier commands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "commands/dispatch.h"
#include "core/engine.h"
#include "scene/scene_object.h"
#include "support/script_poster.h"

TEST(Dispatch, EmptyAndOutOfRangeSlotsAnswerZeroForEveryClass) {
    auto engine = MakeHeadlessEngine();
    const int tableClasses[] = {1, 2, 3, 4, 5, 6, 8, 9, 13, 14, 15};
    // With nothing created, 5 and 8 name no entry, while -1, 999 and the two huge values lie
    // outside the tables. All must end the same way, before the unknown name is judged.
    const float slots[] = {5, -1, 999, 8, 1e9f, -1e9f};
    for (int classCode : tableClasses)
        for (float slot : slots) {
            SCOPED_TRACE(testing::Message() << "class " << classCode << " slot " << slot);
            // Starts at 7 so that a final 0 proves RunCommand wrote the result instead of leaving
            // it alone.
            int result = 7;
            EXPECT_EQ(RunCommand(*engine, classCode, "nosuchcommand", {slot, 1, 2, 3, 4}, &result), 0);
            EXPECT_EQ(result, 0);
        }
    // These classes also answer 0 for an unknown name while no instance exists.
    const int singleClasses[] = {7, 10, 11, 12, 16};
    for (int classCode : singleClasses) {
        int result = 7;
        EXPECT_EQ(RunCommand(*engine, classCode, "nosuchcommand", {0}, &result), 0) << classCode;
        EXPECT_EQ(result, 0);
    }
    // "stop" is a real scene command that clears running under class 0. Sending it with these
    // codes shows they are swallowed, and the check on running after the loop would catch one that
    // reached the scene commands.
    const int ignored[] = {17, 20, 49, 54, 98, 255};
    for (int classCode : ignored) {
        int result = 7;
        EXPECT_EQ(RunCommand(*engine, classCode, "stop", {0}, &result), 0) << classCode;
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(engine->running, 1);
}

TEST(SceneCommands, KeywordFoundAnywhereInTheNameFirstMatchWins) {
    auto engine = MakeHeadlessEngine();
    int result = 0;
    // The keyword "color" inside the name is enough, so the prefix and the digit do not matter.
    EXPECT_EQ(RunCommand(*engine, 0, "fogcolor2", {0.25f, 0.5f, 0.75f}, &result), 0);
    EXPECT_EQ(engine->clearColor[0], 0.25f);
    EXPECT_EQ(engine->clearColor[2], 0.75f);
    EXPECT_EQ(engine->clearColor[3], 0.0f);
    EXPECT_EQ(RunCommand(*engine, 0, "mycolor", {1, 0, 0}), 0);
    EXPECT_EQ(engine->clearColor[0], 1.0f);
    RunCommand(*engine, 0, "stop", {});
    EXPECT_EQ(engine->running, 0);
    // "restart" contains "start", so it sets running again after the stop.
    EXPECT_EQ(RunCommand(*engine, 0, "restart", {}), 0);
    EXPECT_EQ(engine->running, 1);
    // "startstop" holds both: "start" is tried first.
    engine->running = 0;
    RunCommand(*engine, 0, "startstop", {});
    // running was cleared just before, so 1 can only come from the "start" branch.
    EXPECT_EQ(engine->running, 1);
    EXPECT_EQ(RunCommand(*engine, 0, "Stop", {}), 1);   // case-sensitive
    EXPECT_EQ(RunCommand(*engine, 0, "", {}), 1);
}

TEST(SceneCommands, ProgramGroupOrder) {
    auto engine = MakeHeadlessEngine();
    // Slot 3 is the only filled one, which makes slot 4 the missing object used further down.
    engine->objects.Put(3, std::make_unique<SceneObject>());
    SceneObject& object = *engine->objects.At(3);
    RunCommand(*engine, 0, "vprog", {3, 12});
    EXPECT_EQ(object.vertexProgram, 12);
    RunCommand(*engine, 0, "fprog", {3, 13});
    EXPECT_EQ(object.fragmentProgram, 13);
    // Inside the group "fprog" anywhere picks the fragment program; the group keywords come
    // before the parameter keywords, so "vpparmfprog" selects a program instead of setting one.
    RunCommand(*engine, 0, "shaderfprog", {3, 14});
    EXPECT_EQ(object.fragmentProgram, 14);
    EXPECT_EQ(object.vertexProgram, 12);
    // Holds "shader" but not "fprog", so the group falls to the vertex program even with "vpparm"
    // in front.
    RunCommand(*engine, 0, "vpparmshader", {3, 15});
    EXPECT_EQ(object.vertexProgram, 15);
    RunCommand(*engine, 0, "vpparmfprog", {3, 13});
    EXPECT_EQ(object.fragmentProgram, 13);
    // Gives the vertex program a known value, 14, for the checks that nothing changed.
    RunCommand(*engine, 0, "vprog", {3, 14});
    // Program -1, a missing object or a slot outside the table change nothing.
    RunCommand(*engine, 0, "fprog", {3, -1});
    RunCommand(*engine, 0, "fprog", {999, 20});
    RunCommand(*engine, 0, "vprog", {4, 20});
    EXPECT_EQ(object.fragmentProgram, 13);
    EXPECT_EQ(object.vertexProgram, 14);
    // With gpuPrograms at 0 the selection is ignored: 30 is dropped and 14 stays, though the
    // object exists.
    engine->gpuPrograms = 0;
    RunCommand(*engine, 0, "vprog", {3, 30});
    EXPECT_EQ(object.vertexProgram, 14);
    // "glsl" uses a1 as the program and never touches an object.
    EXPECT_EQ(RunCommand(*engine, 0, "glsl", {3, 5}), 0);
    EXPECT_EQ(object.vertexProgram, 14);
    for (const char* name : {"shadparm", "vpparm", "fpparm"}) EXPECT_EQ(RunCommand(*engine, 0, name, {1, 2}), 0);
}

TEST(SceneCommands, TextureFilterTable) {
    auto engine = MakeHeadlessEngine();
    struct Case { float mode; int filter, anisotropic, trilinear; };
    // The mode is cut to a whole number, so 6.9 acts as 6, and values outside 0 to 6 fall back to
    // filter 2. Anisotropic goes with modes 3, 4 and 6, trilinear with 5 and 6, so 6 sets both.
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 1, 0}, {4, 4, 1, 0},
                          {5, 5, 0, 1}, {6, 6, 1, 1}, {9, 2, 0, 0}, {-1, 2, 0, 0}, {6.9f, 6, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RunCommand(*engine, 0, "tfilter", {c.mode});
        EXPECT_EQ(engine->textureFilter, c.filter);
        EXPECT_EQ(engine->anisotropic, c.anisotropic);
        EXPECT_EQ(engine->trilinear, c.trilinear);
    }
}

TEST(SceneCommands, CameraAndSettingsFields) {
    auto engine = MakeHeadlessEngine();
    engine->objects.Put(0, std::make_unique<SceneObject>());
    // Both flags are lowered first, so that the position command has to raise them itself.
    engine->objects.At(0)->changed = false;
    engine->matricesDirty = 0;
    // x and y are stored negated and z as given, so {1, 2, 3} becomes {-1, -2, 3}. Rotation below
    // negates x alone.
    RunCommand(*engine, 0, "position", {1, 2, 3});
    EXPECT_EQ(engine->cameraPosition[0], -1.0f);
    EXPECT_EQ(engine->cameraPosition[1], -2.0f);
    EXPECT_EQ(engine->cameraPosition[2], 3.0f);
    EXPECT_EQ(engine->matricesDirty, 1);
    EXPECT_TRUE(engine->objects.At(0)->changed);
    RunCommand(*engine, 0, "rotation", {10, 20, 30});
    EXPECT_EQ(engine->cameraRotation[0], -10.0f);
    EXPECT_EQ(engine->cameraRotation[1], 20.0f);
    EXPECT_EQ(engine->cameraRotation[2], 30.0f);

    // Nonzero starting values make the reset visible: a new target rate must clear all three
    // counters.
    engine->extraDelay = 5;
    engine->fps = 60;
    engine->frameCount = 9;
    RunCommand(*engine, 0, "wantfps", {30.7f});
    EXPECT_EQ(engine->wantFps, 30);
    EXPECT_EQ(engine->extraDelay + engine->fps + engine->frameCount, 0);

    // A draw mode of 0 is stored as 1, and the object already in the table gets the same value as
    // the engine.
    RunCommand(*engine, 0, "draw", {0});
    EXPECT_EQ(engine->drawPrimitive, 1);
    EXPECT_EQ(engine->objects.At(0)->primitive, 1);
    // A zero field of view is replaced by 60.
    RunCommand(*engine, 0, "fov", {0});
    EXPECT_EQ(engine->fov, 60.0f);
    // The near plane is held at 1 or more, so 0.2 becomes 1, while the far plane is taken as
    // given.
    RunCommand(*engine, 0, "clip", {0.2f, 500});
    EXPECT_EQ(engine->nearClip, 1.0f);
    EXPECT_EQ(engine->farClip, 500.0f);
    // Sets near plane, far plane and field of view in one call.
    RunCommand(*engine, 0, "camera", {2, 900, 45});
    EXPECT_EQ(engine->nearClip, 2.0f);
    EXPECT_EQ(engine->fov, 45.0f);
    RunCommand(*engine, 0, "fogrange", {10, 100});
    EXPECT_EQ(engine->fogOn, 1);
    // An empty range, where start equals end, turns fog off again.
    RunCommand(*engine, 0, "fogrange", {5, 5});
    EXPECT_EQ(engine->fogOn, 0);
    // 0.5 is cut to 0, whereas collide below turns 2 into 1.
    RunCommand(*engine, 0, "keybd", {0.5f});
    EXPECT_EQ(engine->keybd, 0);
    RunCommand(*engine, 0, "collide", {2});
    EXPECT_EQ(engine->collide, 1);
    RunCommand(*engine, 0, "focus", {-2});
    EXPECT_EQ(engine->focus, -2);
    RunCommand(*engine, 0, "transp", {0.25f});
    EXPECT_EQ(engine->transp, 0.25f);
    RunCommand(*engine, 0, "geometry", {3});
    EXPECT_EQ(engine->geometry, 3);
    // The command raises a pending flag, which is what the test reads.
    RunCommand(*engine, 0, "save", {});
    EXPECT_TRUE(engine->screenshotPending);
}

TEST(SceneCommands, OrbitKeepsTheDistance) {
    auto engine = MakeHeadlessEngine();
    RunCommand(*engine, 0, "position", {0, 0, 100});
    // The orbit takes its radius from the current distance to the origin, here 100, and angles of
    // zero put the camera at z -100.
    RunCommand(*engine, 0, "setspin", {0, 0});
    EXPECT_NEAR(engine->cameraPosition[0], 0.0f, 1e-3f);
    EXPECT_NEAR(engine->cameraPosition[1], 0.0f, 1e-3f);
    EXPECT_NEAR(engine->cameraPosition[2], -100.0f, 1e-3f);
    EXPECT_NEAR(engine->cameraRotation[1], 0.0f, 1e-4f);
    // Fifty small steps would let rounding errors add up, so the radius is checked after each one.
    for (int i = 0; i < 50; ++i) {
        RunCommand(*engine, 0, "spincam", {7, 3});
        const float* p = engine->cameraPosition;
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 100.0f, 1e-2f);
    }
}

TEST(SceneCommands, FadeStartsOnceAndIgnoresASecond) {
    auto engine = MakeHeadlessEngine();
    // The first four values are the colour with its alpha, the fifth is the step per update.
    RunCommand(*engine, 0, "fade", {0, 0, 0, 1, -0.05f});
    EXPECT_EQ(engine->fadeActive, 1);
    EXPECT_EQ(engine->fadeColor[3], 1.0f);
    EXPECT_EQ(engine->fadeStep, -0.05f);
    // Ignored because fadeActive is still 1, so colour and step keep the first call's values.
    RunCommand(*engine, 0, "fade", {1, 1, 1, 0, 0.5f});
    EXPECT_EQ(engine->fadeColor[0], 0.0f);
    EXPECT_EQ(engine->fadeStep, -0.05f);
}

TEST(SceneCommands, SwapTexWithItselfChangesNothing) {
    auto engine = MakeHeadlessEngine();
    // References into the table, so each swap shows up in them directly.
    TextureEntry& three = engine->textures.entries[3];
    TextureEntry& four = engine->textures.entries[4];
    three = {11, "three", 3, true, 64, 64};
    four = {12, "four", 4, true, 128, 128};
    // Swapping an entry with itself must not lose its name on the way.
    RunCommand(*engine, 0, "swaptex", {3, 3});
    EXPECT_STREQ(three.name, "three");
    EXPECT_EQ(three.components, 3);
    // Names and component counts change places; GL names and sizes stay.
    RunCommand(*engine, 0, "swaptex", {3, 4});
    EXPECT_STREQ(three.name, "four");
    EXPECT_EQ(three.components, 4);
    EXPECT_EQ(three.glName, 11u);
    EXPECT_EQ(three.width, 64);
    RunCommand(*engine, 0, "swaptex", {3, 400});   // outside the table: nothing
    EXPECT_STREQ(three.name, "four");
}
