#include <gtest/gtest.h>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
using Glow = ScreenEffectTest;

void StartGlow(Engine& engine, int offset) {
    int result = 0;
    RunCommand(engine, kClassNew, "cGlow", {}, &result);
    RunCommand(engine, kClassGlow, "offset", {0, float(offset)});
    RunCommand(engine, kClassGlow, "active", {0, 1});
}

// The target (64 in this 64 x 64 window) is rendered from the objects' lightmap layer: the
// lightmapped square glows blue around itself, the plain red one adds nothing. With offset 8
// the copies sit 4 pixels apart, at -4, 0, +4 and +8.
TEST_F(Glow, AddsTheLightmapLayerAndNothingForAPlainObject) {
    ASSERT_TRUE(Open());
    const int blue = AddTexture({0, 0, 200});
    AddSquare(0.25f, {1, 1, 1}, -0.5f, 0.0f, blue);   // pixels 8..23 by 24..39
    AddSquare(0.25f, {1, 0, 0}, 0.5f, 0.0f);          // pixels 40..55 by 24..39
    const Picture off = Shot();
    StartGlow(*engine, 8);
    const Picture on = Shot();
    EXPECT_EQ(At(off, 16, 32), (Rgb{0, 0, 200}));
    EXPECT_EQ(At(on, 16, 32), (Rgb{0, 0, 255}));
    // Two pixels right of the blue square: two sideways copies times four upright ones, each
    // at alpha 0.3, of 200.
    EXPECT_EQ(At(off, 25, 32), (Rgb{0, 0, 0}));
    EXPECT_NEAR(At(on, 25, 32)[2], 144, 4);
    EXPECT_EQ(At(on, 25, 32)[0], 0);
    // Around and on the red square nothing changes: it has no lightmap layer.
    EXPECT_EQ(At(on, 48, 32), At(off, 48, 32));
    EXPECT_EQ(At(on, 57, 32), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(on, 48, 42), (Rgb{0, 0, 0}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // No copies leave the target black: the glow adds nothing anywhere.
    RunCommand(*engine, kClassGlow, "numelems", {0, 0});
    const Picture none = Shot();
    for (const auto& [x, y] : {std::pair{16, 32}, {25, 32}, {48, 32}, {5, 5}})
        EXPECT_EQ(At(none, x, y), At(off, x, y)) << x << ", " << y;
}

// Four copies sit at -1, 0, +1 and +2 steps: the glow reaches two steps past the right and top
// edges and only one past the left and bottom ones.
TEST_F(Glow, SpreadLeansRightAndUp) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {1, 1, 1}, 0.0f, 0.0f, AddTexture({255, 255, 255}));   // pixels 24..39
    const Picture off = Shot();
    StartGlow(*engine, 8);
    const Picture on = Shot();
    struct Probe {
        int x, y;
        bool lit;
        const char* where;
    };
    const Probe probes[] = {
        {44, 32, true, "5 right"}, {32, 44, true, "5 above"},  {19, 32, false, "5 left"},
        {32, 19, false, "5 below"}, {22, 32, true, "2 left"},  {32, 22, true, "2 below"},
        {48, 32, false, "9 right"},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        EXPECT_EQ(At(off, probe.x, probe.y), (Rgb{0, 0, 0}));
        const int level = At(on, probe.x, probe.y)[1];
        if (probe.lit)
            EXPECT_GT(level, 60);
        else
            EXPECT_EQ(level, 0);
    }
}

// In stereo the target holds both eyes side by side and the composite covers the whole
// window, so the square glows in each half.
TEST_F(Glow, GlowsInBothStereoHalves) {
    ASSERT_TRUE(Open(128, 64));
    engine->stereo = 1;
    engine->eyeOffset = 0.0f;
    engine->eyeAngle = 0.0f;
    // With the window's aspect of 2 the square covers columns 28..35 of each 64-pixel half.
    AddSquare(0.25f, {1, 1, 1}, 0.0f, 0.0f, AddTexture({255, 255, 255}));
    const Picture off = Shot();
    StartGlow(*engine, 8);
    const Picture on = Shot();
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half == 0 ? "left" : "right");
        const int x = 64 * half + 39;   // four pixels right of the square
        EXPECT_EQ(At(off, 64 * half + 32, 32), (Rgb{255, 255, 255}));
        EXPECT_EQ(At(off, x, 32), (Rgb{0, 0, 0}));
        EXPECT_GT(At(on, x, 32)[0], 60);
        EXPECT_EQ(At(on, 64 * half + 10, 32), (Rgb{0, 0, 0}));
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 128);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The glow image is rebuilt from scratch every frame: a square switched off leaves no glow.
TEST_F(Glow, FollowsTheSceneOfEachFrame) {
    ASSERT_TRUE(Open());
    SceneObject& square = AddSquare(0.25f, {1, 1, 1}, 0.0f, 0.0f, AddTexture({255, 255, 255}));
    StartGlow(*engine, 8);
    EXPECT_GT(At(Shot(), 44, 32)[0], 60);
    square.active = false;
    EXPECT_EQ(At(Shot(), 44, 32), (Rgb{0, 0, 0}));
    // Only the glow counts triangles for its composite: two for the quad it adds.
    EXPECT_EQ(engine->triangleCount, 2);
}
}
