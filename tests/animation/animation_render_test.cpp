/*
 * Runs framers and deformers in a real GL context and checks pixels read from the back buffer
 * along with the engine's own state. Each test places a square, posts commands as a script would,
 * and moves a manual clock. Frame advances that clock, then begins and draws one frame without
 * swapping, so Pixel can read the result; the limiter test calls BeginFrame alone, since nothing
 * is to be drawn there.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
using Rgb = std::array<int, 3>;
constexpr int kSquare = 0;

// A 64 x 64 window, the camera at the origin looking down -z (60 degrees, so at depth 10 the
// view spans about -5.8..5.8), frames run as the loop runs them on a clock the test moves.
struct AnimationRender : ::testing::Test {
    GlContext gl;
    std::unique_ptr<Engine> engine;
    ManualClock clock{200000};

    void SetUp() override {
        ASSERT_TRUE(gl.Create(64, 64)) << "no GL context (is Xvfb running?)";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AttachToWindow(*engine, gl, 64, 64, true);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override { DetachAndDrop(engine); }

    // A white unlit 2 x 2 square facing the camera, at script position (x, 0, 10).
    SceneObject& AddSquare(float x) {
        MeshGroup square = SquareGroup(-1.0f, 1.0f);
        // Covers alpha too, so the square starts out opaque.
        for (float& c : square.faceGroups[0].diffuse) c = 1.0f;
        // Engine z runs opposite to script z, so script depth 10 is -10 here.
        return PutObject(*engine, kSquare, std::move(square), x, 0.0f, -10.0f);
    }

    int New(const char* className, float object) {
        int slot = -9;
        EXPECT_EQ(RunCommand(*engine, kClassNew, className, {object}, &slot), 0);
        return slot;
    }

    // One frame `ms` after the last, drawn up to the swap and left in the back buffer.
    void Frame(std::uint32_t ms = 10) {
        clock.Advance(ms);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Rgb Pixel(int x, int y = 32) {
        std::uint8_t rgba[4] = {};
        ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
};

// The default tolerance leaves room for rounding: half white over blue gives 127.5 in red, which
// may be stored as 127 or 128.
void ExpectColour(const Rgb& actual, const Rgb& expected, int tolerance = 3) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

const Rgb kWhite = {255, 255, 255}, kBlack = {0, 0, 0};
// At depth 10, x = +-4 lands about 22 pixels either side of the centre.
constexpr int kLeft = 10, kRight = 54;
}

TEST_F(AnimationRender, ObjectFramerMovesTheSquareFromLeftToRight) {
    AddSquare(0);
    const int framer = New("cFramer", kSquare);
    for (auto command : std::vector<std::pair<const char*, std::vector<float>>>{
             {"totalkeys", {2, 10}}, {"position", {0, -4, 0, 10}}, {"position", {1, 4, 0, 10}}, {"start", {}}}) {
        // Each command names its framer first: {0, -4, 0, 10} is posted as the slot followed by
        // key 0 at x -4.
        command.second.insert(command.second.begin(), float(framer));
        ASSERT_EQ(RunCommand(*engine, kClassFramer, command.first, command.second), 0);
    }
    Frame();
    // At x -4 the square covers about columns 4 to 15, so column 10 is inside it and column 54 far
    // outside.
    ExpectColour(Pixel(kLeft), kWhite);
    ExpectColour(Pixel(kRight), kBlack);

    const Framer& played = *engine->framers.At(framer);
    int frames = 0;
    // The limit of 50 keeps the test from hanging if the framer never ends.
    while (played.active && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 11);   // animation frames 1 to 10, then the step that ends it
    ExpectColour(Pixel(kLeft), kBlack);
    ExpectColour(Pixel(kRight), kWhite);
    EXPECT_EQ(engine->objects.At(kSquare)->position[0], 4.0f);
}

TEST_F(AnimationRender, FramersStepAlsoOnFramesTheLimiterSkips) {
    AddSquare(0);
    const int framer = New("cFramer", kSquare);
    RunCommand(*engine, kClassFramer, "totalkeys", {float(framer), 2, 10});
    RunCommand(*engine, kClassFramer, "start", {float(framer)});
    // With the last frame set to now and a delay of 100000, two advances of 10 stay far too short
    // for a new frame. BeginFrame returns false both times, yet the framer must have moved on by
    // two.
    engine->lastFrameTick = clock.Now();
    engine->extraDelay = 100000;
    clock.Advance(10);
    EXPECT_FALSE(BeginFrame(*engine));
    clock.Advance(10);
    EXPECT_FALSE(BeginFrame(*engine));
    EXPECT_EQ(engine->framers.At(framer)->currentFrame, 2);
}

TEST_F(AnimationRender, DeformerFadesTheSquareHalfwayToTheBackground) {
    SetClearColor(*engine, 0, 0, 1, 0);
    AddSquare(0);
    Frame();
    ExpectColour(Pixel(32), kWhite);

    const int deformer = New("cDeform", kSquare);
    RunCommand(*engine, kClassDeform, "blend", {float(deformer), 0, 0, 0, -0.25f});
    RunCommand(*engine, kClassDeform, "active", {float(deformer), 1});
    Frame();
    Frame();
    // Switched off after two steps of -0.25, which take alpha from 1 to 0.5, so the last frame
    // draws that state without fading further.
    RunCommand(*engine, kClassDeform, "active", {float(deformer), 0});
    Frame();
    EXPECT_FLOAT_EQ(engine->objects.At(kSquare)->meshGroups[0].faceGroups[0].diffuse[3], 0.5f);
    ExpectColour(Pixel(32), {128, 128, 255});
    // The centred square covers about columns 26 to 37, so column 2 shows the plain background.
    ExpectColour(Pixel(2), {0, 0, 255});
}
