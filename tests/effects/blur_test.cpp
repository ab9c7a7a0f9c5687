#include <gtest/gtest.h>

#include <vector>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
using Blur = ScreenEffectTest;

void StartBlur(Engine& engine) {
    int result = 0;
    RunCommand(engine, kClassNew, "cBlur", {}, &result);
    RunCommand(engine, kClassBlur, "active", {0, 1});
}

// The default colour (0.5, 0.5, 0.5, 1) halves the trail at every frame once the square that
// made it has gone; the first active frame has no background yet.
TEST_F(Blur, TrailHalvesEachFrame) {
    ASSERT_TRUE(Open());
    SceneObject& square = AddSquare(0.25f, {1, 1, 1});
    StartBlur(*engine);
    EXPECT_EQ(At(Shot(), 32, 32), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(Shot(), 5, 5), (Rgb{0, 0, 0}));
    square.active = false;
    int previous = 255;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const int level = At(Shot(), 32, 32)[0];
        EXPECT_NEAR(level, previous / 2, 1);
        previous = level;
    }
}

// With "duration" 3 the frame is captured at every third frame only, so the trail steps down
// once in three frames.
TEST_F(Blur, DurationThreeCapturesEveryThirdFrame) {
    ASSERT_TRUE(Open());
    SceneObject& square = AddSquare(0.25f, {1, 1, 1});
    StartBlur(*engine);
    RunCommand(*engine, kClassBlur, "duration", {0, 3});
    for (int frame = 0; frame < 3; ++frame) Frame();   // the third one captures the square
    square.active = false;
    std::vector<int> levels;
    for (int frame = 0; frame < 7; ++frame) levels.push_back(At(Shot(), 32, 32)[0]);
    const int expected[] = {128, 128, 128, 64, 64, 64, 32};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(levels[i], expected[i], 2) << "frame " << i;
}

// "scale"(2, 2) draws the last frame twice as large about the centre: a small square's trail
// covers pixels the square never did.
TEST_F(Blur, ScaleEnlargesTheTrail) {
    ASSERT_TRUE(Open());
    SceneObject& square = AddSquare(0.125f, {1, 1, 1});   // pixels 28..35
    StartBlur(*engine);
    Frame();
    square.active = false;
    const Picture plain = Shot();
    EXPECT_NEAR(At(plain, 32, 32)[0], 128, 1);
    EXPECT_EQ(At(plain, 25, 32), (Rgb{0, 0, 0}));
    // A fresh blur, so that only the square is in its first capture.
    RunCommand(*engine, kClassDelete, "cBlur", {});
    StartBlur(*engine);
    RunCommand(*engine, kClassBlur, "scale", {0, 2, 2});
    square.active = true;
    Frame();
    square.active = false;
    const Picture scaled = Shot();
    EXPECT_NEAR(At(scaled, 25, 32)[0], 128, 1);
    EXPECT_NEAR(At(scaled, 32, 38)[0], 128, 1);
    EXPECT_EQ(At(scaled, 20, 32), (Rgb{0, 0, 0}));
}

// A capture larger than GL or 4096 allows switches the blur off, says why on stderr, and the
// script can read it through status.
TEST_F(Blur, AWindowTooWideSwitchesItOff) {
    ASSERT_TRUE(Open());
    StartBlur(*engine);
    RunCommand(*engine, kClassScene, "size", {5000, 64});
    ::testing::internal::CaptureStderr();
    Frame();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("blur switched off"), std::string::npos) << said;
    int status = 1;
    RunCommand(*engine, kClassStatus, "cBlur", {}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(engine->blur->captureTexture, -1);
    RunCommand(*engine, kClassScene, "size", {64, 64});
    RunCommand(*engine, kClassBlur, "active", {0, 1});
    Frame();
    EXPECT_GT(engine->blur->captureTexture, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
