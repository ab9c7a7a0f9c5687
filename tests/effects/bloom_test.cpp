#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
using Bloom = ScreenEffectTest;

void StartBloom(Engine& engine, bool fullScreen) {
    int result = 0;
    RunCommand(engine, kClassNew, "cBloom", {}, &result);
    RunCommand(engine, kClassBloom, "fullscreen", {0, fullScreen ? 1.0f : 0.0f});
    RunCommand(engine, kClassBloom, "active", {0, 1});
}

// What the bloom adds inside a flat area of grey `grey` with threshold t: the bright pass
// 2 x (grey - t), four copies at alpha 0.3 added side by side, then four upright ones. The
// frame buffer stores every sum in 8 bits, rounding one way or the other, so the result lies
// between always rounding down and always rounding up.
std::pair<int, int> FlatBloom(int grey, float t) {
    const double bright = std::clamp(2.0 * (grey / 255.0 - t), 0.0, 1.0) * 255.0;
    int low = 0, high = 0;
    for (int round = 0; round < 2; ++round) {
        const auto store = [round](double value) {
            return std::clamp(int(round == 0 ? std::floor(value) : std::ceil(value)), 0, 255);
        };
        int sideways = 0, upright = 0;
        for (int i = 0; i < 4; ++i) sideways = store(sideways + 0.3 * store(bright));
        for (int i = 0; i < 4; ++i) upright = store(upright + 0.3 * sideways);
        (round == 0 ? low : high) = upright;
    }
    return {low, high};
}

// The whole view one grey: below the threshold nothing is added, above it the doubled excess
// spread by the copies; a threshold of 1 adds nothing even to white.
TEST_F(Bloom, BrightPassOnFlatGreys) {
    ASSERT_TRUE(Open());
    struct Case {
        int grey;
        float threshold;
    };
    const Case cases[] = {{64, 0.5f}, {127, 0.5f}, {140, 0.5f}, {150, 0.5f}, {100, 0.3f}, {255, 1.0f}, {200, 0.0f}};
    SceneObject& square = AddSquare(2.0f, {0, 0, 0});
    StartBloom(*engine, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "grey " << c.grey << " threshold " << c.threshold);
        for (int i = 0; i < 3; ++i) square.meshGroups[0].faceGroups[0].diffuse[i] = c.grey / 255.0f;
        RunCommand(*engine, kClassBloom, "color", {0, c.threshold, c.threshold, c.threshold, 1});
        RunCommand(*engine, kClassBloom, "active", {0, 0});
        const int off = At(Shot(), 32, 32)[1];
        RunCommand(*engine, kClassBloom, "active", {0, 1});
        const Picture on = Shot();
        EXPECT_EQ(off, c.grey);
        const auto [low, high] = FlatBloom(c.grey, c.threshold);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GE(At(on, 32, 32)[channel], std::min(255, c.grey + low) - 1);
            EXPECT_LE(At(on, 32, 32)[channel], std::min(255, c.grey + high) + 1);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Full-screen mode composites the target made after the previous swap: nothing on the first
// active frame, the halo from the second on. The 128 x 128 frame is shrunk onto a 64 target,
// so a mipmapped capture (texture filter 6 asks for one) would give black there.
TEST_F(Bloom, FullScreenHaloArrivesOneFrameLateAlsoWithMipmapFiltering) {
    ASSERT_TRUE(Open(128, 128));
    RunCommand(*engine, kClassScene, "tfilter", {6});
    AddSquare(0.25f, {1, 1, 1});   // pixels 48..79
    const Picture off = Shot();
    StartBloom(*engine, true);
    RunCommand(*engine, kClassBloom, "settings", {0, 64, 4, 4});
    const Picture first = Shot();
    const Picture second = Shot();
    const Picture third = Shot();
    const int x = 82, y = 64;   // three pixels right of the square
    EXPECT_EQ(At(off, x, y), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(first, x, y), (Rgb{0, 0, 0}));
    EXPECT_GT(At(second, x, y)[0], 40);
    EXPECT_EQ(At(third, x, y), At(second, x, y));
    EXPECT_EQ(engine->textures.entries[engine->bloom->targetTexture].width, 64);
    // The texture settings are the script's again.
    EXPECT_EQ(engine->textureFilter, 6);
    EXPECT_EQ(engine->anisotropic, 1);
    EXPECT_EQ(engine->trilinear, 1);
    EXPECT_EQ(engine->textureSizeLimit, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Normal mode redraws the scene into the target at the frame start, so its halo is there on
// the first active frame and matches the full-screen one once that has caught up.
TEST_F(Bloom, NormalModeHaloIsThereAtOnce) {
    ASSERT_TRUE(Open(128, 128));
    AddSquare(0.25f, {1, 1, 1});
    StartBloom(*engine, false);
    RunCommand(*engine, kClassBloom, "settings", {0, 64, 4, 4});
    const Picture normal = Shot();
    EXPECT_GT(At(normal, 82, 64)[0], 40);
    EXPECT_EQ(At(normal, 40, 64), (Rgb{0, 0, 0}));
    RunCommand(*engine, kClassBloom, "fullscreen", {0, 1});
    Shot();
    const Picture full = Shot();
    EXPECT_NEAR(At(full, 82, 64)[0], At(normal, 82, 64)[0], 3);
}
}
