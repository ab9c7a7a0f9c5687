#include "core/frame.h"

#include <gtest/gtest.h>
#include <FreeImage.h>
#include <GL/gl.h>

#include <filesystem>
#include <vector>

#include "assets/skybox.h"
#include "core/engine.h"
#include "core/camera.h"
#include "core/gl_startup.h"
#include "core/startup.h"
#include "core/windowed_engine.h"
#include "effects/stereo.h"
#include "platform/window.h"
#include "script/command_ring.h"
#include "support/frame_state.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
// The loop's pacing with a made-up clock: a drawn frame costs `frameCost` ms, a pass the
// limiter turns away sleeps 10 ms. Returns the begin ticks of the drawn frames.
std::vector<std::uint32_t> SimulatePacing(Engine& engine, int frames, std::uint32_t frameCost,
                                          std::vector<int>* delays = nullptr) {
    std::vector<std::uint32_t> begins;
    std::uint32_t clock = 500000;
    while (static_cast<int>(begins.size()) < frames) {
        engine.frameTick = clock;
        if (!FrameDue(engine)) {
            clock += 10;
            continue;
        }
        begins.push_back(clock);
        clock += frameCost;
        UpdateFrameStatistics(engine);
        AdjustFrameLimiter(engine);
        if (delays) delays->push_back(engine.extraDelay);
    }
    return begins;
}
}

TEST(FramePacing, WantFps30ConvergesNear33Milliseconds) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    RunCommand(*engine, kClassScene, "wantfps", {30});
    std::vector<int> delays;
    std::vector<std::uint32_t> begins = SimulatePacing(*engine, 400, 5, &delays);
    // While frames come faster than wanted the delay grows by exactly one per frame.
    for (int i = 1; i < 20; ++i) EXPECT_EQ(delays[i], delays[i - 1] + 1) << i;
    // Then it settles: the average interval of the last 200 frames is close to 1000 / 30.
    const double average = double(begins.back() - begins[begins.size() - 201]) / 200.0;
    EXPECT_GT(average, 28.0);
    EXPECT_LT(average, 38.0);
    for (std::size_t i = 200; i < delays.size(); ++i) {
        EXPECT_GE(delays[i], 20);
        EXPECT_LE(delays[i], 40);
    }
}

TEST(FramePacing, WantFps1000NeverLimitsAndLeavesLastFrameTick) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->wantFps, 1000);
    engine->lastFrameTick = 1234;
    engine->extraDelay = 5;
    std::vector<int> delays;
    std::vector<std::uint32_t> begins = SimulatePacing(*engine, 50, 1, &delays);
    for (int delay : delays) EXPECT_EQ(delay, 0);
    EXPECT_EQ(engine->lastFrameTick, 1234u);
    // Every pass drew: one frame per millisecond of frame cost.
    EXPECT_EQ(begins.back() - begins.front(), 49u);
}

TEST(FramePacing, TwoFramesInOneTickRaiseTheDelay) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    RunCommand(*engine, kClassScene, "wantfps", {50});
    engine->frameTick = 7000;
    engine->lastFrameTick = 7000;
    AdjustFrameLimiter(*engine);
    EXPECT_EQ(engine->extraDelay, 1);
    // A slow frame takes one back, never below 0.
    engine->frameTick = 7100;
    AdjustFrameLimiter(*engine);
    EXPECT_EQ(engine->extraDelay, 0);
    engine->frameTick = 7200;
    AdjustFrameLimiter(*engine);
    EXPECT_EQ(engine->extraDelay, 0);
    EXPECT_EQ(engine->lastFrameTick, 7200u);
}

TEST(FramePacing, WantFpsResetsTheCounters) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    engine->extraDelay = 12;
    engine->fps = 40;
    engine->frameCount = 9;
    RunCommand(*engine, kClassScene, "wantfps", {25});
    EXPECT_EQ(engine->wantFps, 25);
    EXPECT_EQ(engine->extraDelay, 0);
    EXPECT_EQ(engine->fps, 0);
    EXPECT_EQ(engine->frameCount, 0);
}

TEST(FrameStatistics, FpsCountsTheFramesOfTheLastSecondLessOne) {
    // 60 frames a second, with the second boundary falling at different places.
    for (std::uint32_t offset : {0u, 3u, 9u, 16u}) {
        SCOPED_TRACE(offset);
        auto engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        engine->lastFpsTick = 100000;
        for (int frame = 0; frame < 180; ++frame) {
            engine->frameTick = 100000 + offset + static_cast<std::uint32_t>(frame * 1000 / 60);
            UpdateFrameStatistics(*engine);
        }
        EXPECT_GE(engine->fps, 59);
        EXPECT_LE(engine->fps, 60);
    }
}

TEST(FrameGl, FixedStateAfterStartup) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    struct Switch { GLenum cap; bool on; const char* name; };
    const Switch switches[] = {
        {GL_CULL_FACE, true, "cull"},         {GL_TEXTURE_2D, true, "texture 2D"},
        {GL_ALPHA_TEST, false, "alpha test"}, {GL_DEPTH_TEST, true, "depth test"},
        {GL_BLEND, false, "blend"},           {GL_AUTO_NORMAL, true, "auto normal"},
        {GL_NORMALIZE, true, "normalize"},    {GL_FOG, false, "fog"},
    };
    for (const Switch& s : switches) EXPECT_EQ(glIsEnabled(s.cap) == GL_TRUE, s.on) << s.name;
    struct Value { GLenum pname; GLint value; const char* name; };
    const Value values[] = {
        // Clockwise until the first frame: its additive pass leaves counter-clockwise fronts for
        // the frames after it (checked below and in the frame-state check).
        {GL_FRONT_FACE, GL_CW, "front face at start-up"},
        {GL_CULL_FACE_MODE, GL_BACK, "cull mode"},
        {GL_DEPTH_FUNC, GL_LEQUAL, "depth func"},
        {GL_DEPTH_WRITEMASK, GL_TRUE, "depth writes"},
        {GL_SHADE_MODEL, GL_FLAT, "shade model"},
        {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST, "perspective hint"},
        {GL_BLEND_SRC, GL_SRC_ALPHA, "blend source"},
        {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA, "blend destination"},
        {GL_STENCIL_CLEAR_VALUE, 0, "stencil clear"},
    };
    for (const Value& v : values) {
        GLint got = -1;
        glGetIntegerv(v.pname, &got);
        EXPECT_EQ(got, v.value) << v.name;
    }
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    GLfloat depthClear = 0, lineWidth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_FLOAT_EQ(depthClear, 1.0f);
    EXPECT_FLOAT_EQ(lineWidth, 1.0f);
    // The fog set-up left the clear colour black with alpha 0.
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear) EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FrameGl, AFrameLeavesTheStateThePassesCountOn) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "transp", {0.5f});
    ASSERT_TRUE(run.Frame());
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depthWrites = 0, frontFace = 0, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_EQ(frontFace, GL_CCW) << "as the additive pass leaves it, unlike the start-up state";
    EXPECT_EQ(viewport[2], 1200);
    EXPECT_EQ(viewport[3], 800);
    EXPECT_EQ(engine.matricesDirty, 0);
    // The first frame closes the statistics window that started at tick 0; the next counts.
    EXPECT_EQ(engine.frameCount, 0);
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(engine.frameCount, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Two frames of a scene with a skybox, a lit object and a blended one: after the scene passes of
// each, the state is what the passes of the rest of the frame and of the next frame count on.
TEST(FrameGl, EveryFrameLeavesTheSameStateWithASkyboxAndObjects) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    // The folder has no font: the built-in one holds texture entry 0, so the sky's faces count
    // as loaded.
    for (const char* name : {"sky_top", "sky_bottom", "sky_left", "sky_right", "sky_back", "sky_front"}) {
        FIBITMAP* image = FreeImage_Allocate(8, 8, 24);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, image, (run.dataDir + name + ".png").c_str(), 0));
        FreeImage_Unload(image);
    }
    int answer = 0;
    RunCommand(engine, kClassNew, "cSkybox", {}, &answer);
    ASSERT_EQ(answer, 1);
    ASSERT_EQ(RunCommand(engine, kClassSkybox, "sky", {}), 0);
    RunCommand(engine, kClassSkybox, "active", {1});
    RunCommand(engine, kClassNew, "cLight", {-1}, &answer);
    RunCommand(engine, kClassLight, "active", {float(answer), 1});
    SceneObject& lit = PutObject(engine, 0, SquareGroup(-1, 1), 0, 0, -8);
    lit.unlit = false;
    SceneObject& glass = PutObject(engine, 1, SquareGroup(-2, 0), 0, 0, -6);
    glass.hasTransparency = true;
    glass.meshGroups[0].faceGroups[0].transparent = true;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(BeginFrame(engine));
        DrawScene(engine);
        ExpectStateAfterScenePasses();
        EndFrame(engine);
    }
}

TEST(FrameGl, StereoFrameDrawsBothHalvesAndEndsOnTheWholeWindow) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    engine.stereo = 1;
    ASSERT_TRUE(BeginFrame(engine));
    GLint viewport[4] = {};
    ApplyEyeView(engine, true);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 600);
    EXPECT_EQ(viewport[2], 600);
    EXPECT_EQ(engine.viewport[0], 600);
    DrawScene(engine);
    ApplyEyeView(engine, false);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[2], 600);
    DrawScene(engine);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EndFrame(engine);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[2], 1200);
    // The engine keeps the last eye's viewport until the view is read back again ("selection"
    // in stereo unprojects with the left half).
    EXPECT_EQ(engine.viewport[0], 0);
    EXPECT_EQ(engine.viewport[2], 600);
}

TEST(FrameGl, StopEndsTheLoopAndShutdownReleasesEverythingOnce) {
    {
        WindowedEngine run;
        ASSERT_TRUE(run.Start());
        Engine& engine = *run.engine;
        // Posted as the script thread would, before the loop starts draining.
        Post(MakeCommand(kClassScene, "stop"), false);
        const int frames = RunMainLoop(engine, 0);
        EXPECT_EQ(engine.running, 0);
        EXPECT_EQ(frames, 0) << "the first drain runs the stop, before anything is drawn";
        EXPECT_EQ(TheCommandRing().LoadClass(0), kFreeSlot);
        ShutdownEngine(std::move(run.engine));
        EXPECT_EQ(Engine::liveCount, 0);
    }
    // Everything went: a second engine gets a window and context of its own.
    WindowedEngine again;
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(again.engine->HasContext());
    DestroyMainWindow(*again.engine);
    EXPECT_FALSE(again.engine->HasContext());
    DestroyMainWindow(*again.engine);   // a second release finds nothing
}

TEST(FrameGl, LoopStopsAfterTheGivenFramesAndSavesTheLast) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    EXPECT_EQ(RunMainLoop(engine, 4, true), 4);
    EXPECT_EQ(engine.running, 1);
    EXPECT_EQ(engine.lastScreenshotPath, run.dataDir + "screen1.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(engine.lastScreenshotPath));
    EXPECT_FALSE(std::filesystem::exists(engine.lastScreenshotPath + ".tmp"));
}

// A skybox that covers the window leaves the frame's colour clear out: whatever the back
// buffer held, the frame comes out as it does over a cleared one. Where the box pokes through
// the far plane or leaves the near plane's corners uncovered, the clear stays.
TEST(FrameGl, ASkyboxCoveringTheWindowMakesTheColourClearNeedless) {
    for (int samples : {-1, 0}) {
        SCOPED_TRACE(samples);
        WindowedEngine run;
        ASSERT_TRUE(run.Start(samples));
        Engine& engine = *run.engine;
        const char* const faces[6] = {"sky_top", "sky_bottom", "sky_left", "sky_right", "sky_back", "sky_front"};
        for (int face = 0; face < 6; ++face) {
            FIBITMAP* image = FreeImage_Allocate(64, 64, 24);
            ASSERT_NE(image, nullptr);
            for (unsigned y = 0; y < 64; ++y)
                for (unsigned x = 0; x < 64; ++x) {
                    RGBQUAD c{BYTE(x * 4), BYTE(y * 4), BYTE(40 * face), 0};
                    FreeImage_SetPixelColor(image, x, y, &c);
                }
            ASSERT_TRUE(FreeImage_Save(FIF_PNG, image, (run.dataDir + faces[face] + ".png").c_str(), 0));
            FreeImage_Unload(image);
        }
        int answer = 0;
        RunCommand(engine, kClassNew, "cSkybox", {}, &answer);
        ASSERT_EQ(RunCommand(engine, kClassSkybox, "sky", {}), 0);
        RunCommand(engine, kClassSkybox, "active", {1});
        PutObject(engine, 0, SquareGroup(-1, 1), 0, 0, -8);
        const int width = engine.width, height = engine.height;
        auto read = [&] {
            std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        struct Case { const char* name; float size; bool covers; };
        const Case cases[] = {{"as made", 2.0f * float(engine.skybox->halfSize), true},
                              {"corners through the far plane", engine.farClip * 1.2f, false},
                              {"inside the near plane's corners", 24.0f, false}};
        struct Turn { float rx, ry; };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RunCommand(engine, kClassSkybox, "size", {c.size});
            // The last case: a near plane 10 away, whose corners lie 14.4 away at 60 degrees
            // and 3:2, against a box 12 from the eye at its nearest.
            if (!c.covers && c.size < engine.farClip) SetProjection(engine, 10.0f, engine.farClip, engine.fov);
            bool clearShows = false;
            // Ahead, at a corner of the box (where the far plane cuts it first), and round.
            for (const Turn& turn : {Turn{0, 0}, Turn{35.26f, 45}, Turn{-20, 200}}) {
                SCOPED_TRACE(turn.ry);
                engine.cameraRotation[0] = turn.rx;
                engine.cameraRotation[1] = turn.ry;
                glClearColor(1, 0, 1, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                DrawScene(engine);
                const std::vector<std::uint8_t> cleared = read();
                for (std::size_t i = 0; i < cleared.size() && !clearShows; i += 4)
                    clearShows = cleared[i] == 255 && cleared[i + 1] == 0 && cleared[i + 2] == 255;
                glClearColor(0, 1, 0, 1);   // what the last frame left
                glClear(GL_COLOR_BUFFER_BIT);
                glClearColor(1, 0, 1, 1);
                EXPECT_EQ(SkyboxCoversTheWindow(engine), c.covers);
                PrepareFrame(engine);
                DrawScene(engine);
                EXPECT_EQ(read(), cleared);
            }
            // A box that leaves holes is one the clear must stay for.
            EXPECT_EQ(clearShows, !c.covers);
        }
    }
}
