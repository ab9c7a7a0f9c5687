#include "effects/screen_passes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/screen_effect_fixture.h"
#include "effects/screen_textures.h"
#include "script/entity_class.h"

namespace {
TEST(VisibleCopies, SkipsCopiesOutsideTheViewportAndCapsTheRest) {
    struct Case {
        int copies;
        float step;
        CopySpan span;   // first, count, centre
    };
    const float pixel = 2.0f / 64;   // one pixel of a 64-wide viewport
    const Case cases[] = {
        {0, pixel, {0, 0, 0}},
        {-5, pixel, {0, 0, 0}},
        {1, pixel, {0, 1, 0}},
        {4, pixel, {0, 4, 1}},     // at -1, 0, +1, +2 steps
        {5, pixel, {0, 5, 2}},     // at -2 .. +2
        {4, -pixel, {0, 4, 1}},
        {5, 1.5f, {1, 3, 2}},      // only the copies one step out still overlap
        {5, 2.0f, {2, 1, 2}},      // a copy two units out touches nothing
        {1000, 0.5f, {496, 7, 499}},
        {INT_MAX, pixel, {INT_MAX / 2 - 63, 127, INT_MAX / 2}},
        {INT_MAX, 0.0f, {0, kMaxStackedCopies, INT_MAX / 2}},
        {3000, 0.0f, {0, kMaxStackedCopies, 1499}},
        {300, 0.0f, {0, 300, 149}},
        {INT_MAX, 1e-30f, {0, kMaxCopies, INT_MAX / 2}},
        {4, 1e30f, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.copies << " copies, step " << c.step);
        const CopySpan span = VisibleCopies(c.copies, c.step);
        EXPECT_EQ(span.count, c.span.count);
        if (c.span.count > 0) {
            EXPECT_EQ(span.first, c.span.first);
            EXPECT_EQ(span.centre, c.span.centre);
        }
    }
}

using ScreenPasses = ScreenEffectTest;

// What every pass may count on after a frame with all effects and a fade, mono and stereo.
void ExpectSharedState(const Engine& engine) {
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint value = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], engine.width);
    EXPECT_EQ(viewport[3], engine.height);
    EXPECT_EQ(engine.width, 64);
}

TEST_F(ScreenPasses, EveryPassLeavesTheSharedStateBack) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {1, 1, 1}, 0, 0, AddTexture({255, 255, 255}));
    for (const char* name : {"cBlur", "cGlow", "cBloom"}) Run(kClassNew, name);
    for (int code : {kClassBlur, kClassGlow, kClassBloom}) Run(code, "active", {0, 1});
    for (int stereo = 0; stereo < 2; ++stereo)
        for (int fullScreen = 0; fullScreen < 2; ++fullScreen) {
            SCOPED_TRACE(::testing::Message() << "stereo " << stereo << ", full screen " << fullScreen);
            engine->stereo = std::uint8_t(stereo);
            Run(kClassBloom, "fullscreen", {0, float(fullScreen)});
            Run(kClassScene, "fade", {0, 0, 0, 0.5f, 0.0f});
            Frame();
            Frame();
            ExpectSharedState(*engine);
        }
}

// All three effects running for 1,000 frames use the same texture entries throughout.
TEST_F(ScreenPasses, ThousandFramesKeepTheEntriesInUse) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {1, 1, 1}, 0, 0, AddTexture({255, 255, 255}));
    for (const char* name : {"cBlur", "cGlow", "cBloom"}) Run(kClassNew, name);
    for (int code : {kClassBlur, kClassGlow, kClassBloom}) Run(code, "active", {0, 1});
    Frame();
    const int used = EntriesInUse();
    for (int frame = 1; frame < 1000; ++frame) {
        if (frame == 500) Run(kClassBloom, "fullscreen", {0, 1});
        Frame();
        if (EntriesInUse() != used + (frame >= 500 ? 1 : 0)) {
            ADD_FAILURE() << "frame " << frame << ": " << EntriesInUse() << " entries in use";
            break;
        }
    }
}

// Absurd copy counts and offsets draw at most what can touch the target; the frame finishes.
TEST_F(ScreenPasses, AbsurdCopyCountsStillFinishTheFrame) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {1, 1, 1}, 0, 0, AddTexture({255, 255, 255}));
    Run(kClassNew, "cGlow");
    Run(kClassNew, "cBloom");
    Run(kClassGlow, "active", {0, 1});
    Run(kClassBloom, "active", {0, 1});
    // No target at size 0; the copy count is kept for when there is one.
    for (int code : {kClassGlow, kClassBloom}) {
        Run(code, "settings", {0, 0, -5, 100000});
        Run(code, "numelems", {0, 1e9f});
    }
    Frame();
    EXPECT_EQ(engine->glow->targetTexture, 0);
    for (int code : {kClassGlow, kClassBloom}) Run(code, "settings", {0, 512, 4, 2});
    for (const auto& [copies, offset] : {std::pair{1e9f, 2.0f}, {1e9f, 0.0f}, {1e9f, -1e9f}, {-1e9f, 2.0f}}) {
        SCOPED_TRACE(::testing::Message() << copies << " copies " << offset << " apart");
        for (int code : {kClassGlow, kClassBloom}) {
            Run(code, "numelems", {0, copies});
            Run(code, "offset", {0, offset});
        }
        Frame();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Noise in the 64 x 64 render target `index`, as the level's bytes.
std::vector<std::uint8_t> FillWithNoise(const TextureEntry& target, unsigned seed) {
    std::vector<std::uint8_t> bytes(std::size_t(target.width) * std::size_t(target.height) * 4);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = std::uint8_t(seed >> 16);
    }
    glBindTexture(GL_TEXTURE_2D, target.glName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

std::vector<std::uint8_t> TargetBytes(const TextureEntry& target) {
    std::vector<std::uint8_t> bytes(std::size_t(target.width) * std::size_t(target.height) * 4);
    glBindTexture(GL_TEXTURE_2D, target.glName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

// Copies a whole number of texels apart are drawn unfiltered: every byte of the blurred target
// is what the target's own (linear) filter gives, and the filter is the target's again after.
// Half-texel steps (odd offsets) keep the filter, which then matters.
TEST_F(ScreenPasses, UnfilteredCopiesGiveTheFilteredResult) {
    ASSERT_TRUE(Open());
    int index = 0;
    ASSERT_TRUE(ProvideRenderTarget(*engine, index, 64));
    const TextureEntry& target = engine->textures.entries[index];
    ASSERT_EQ(target.width, 64);
    IdentityMatrices identity;
    glViewport(0, 0, 64, 64);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glFrontFace(GL_CW);
    const auto blurred = [&](int copies, int offset, CopySampling sampling) {
        FillWithNoise(target, unsigned(copies * 100 + offset));
        ShiftedCopyBlur(*engine, index, copies, offset, 0.3f, sampling);
        return TargetBytes(target);
    };
    for (const auto& [copies, offset] : {std::pair{4, 2}, {5, -4}, {3, 6}, {4, 64}, {4, 3}}) {
        SCOPED_TRACE(::testing::Message() << copies << " copies " << offset << " apart");
        const std::vector<std::uint8_t> filtered = blurred(copies, offset, CopySampling::Filtered);
        EXPECT_EQ(blurred(copies, offset, CopySampling::Fastest), filtered);
        EXPECT_NE(filtered, FillWithNoise(target, 1)) << "the blur changed nothing";
        GLint minFilter = 0, magFilter = 0;
        glBindTexture(GL_TEXTURE_2D, target.glName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
    }
    // Unfiltered half-texel steps would differ: the odd offset above had to keep the filter.
    FillWithNoise(target, 7);
    glBindTexture(GL_TEXTURE_2D, target.glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ShiftedCopyBlur(*engine, index, 4, 3, 0.3f, CopySampling::Filtered);
    const std::vector<std::uint8_t> nearest = TargetBytes(target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    FillWithNoise(target, 7);
    ShiftedCopyBlur(*engine, index, 4, 3, 0.3f, CopySampling::Fastest);
    EXPECT_NE(TargetBytes(target), nearest);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The glow and bloom pre-passes draw off-screen when they can: the pictures are the same as
// when they draw in the back buffer's corner, the off-screen area is made once and kept while
// the frames run, and deleting the effect frees it.
TEST_F(ScreenPasses, OffScreenCornerGivesTheBackBufferPicture) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(glExtensions.framebufferObjects) << "the off-screen corner needs framebuffer objects";
    AddSquare(0.25f, {1, 1, 1}, -0.4f, 0.1f, AddTexture({40, 220, 90}));
    AddSquare(0.2f, {0.9f, 0.8f, 0.2f}, 0.45f, -0.3f);
    Run(kClassNew, "cGlow");
    Run(kClassNew, "cBloom");
    Run(kClassGlow, "active", {0, 1});
    Run(kClassBloom, "active", {0, 1});
    Run(kClassBloom, "color", {0, 0.3f, 0.3f, 0.3f});
    Run(kClassGlow, "offset", {0, 8});   // copies 4 pixels apart
    for (int fullScreen = 0; fullScreen < 2; ++fullScreen) {
        SCOPED_TRACE(fullScreen ? "full-screen bloom" : "normal bloom");
        Run(kClassBloom, "fullscreen", {0, float(fullScreen)});
        glExtensions.framebufferObjects = false;
        Shot();
        const Picture inBackBuffer = Shot();
        if (fullScreen == 0) {
            EXPECT_EQ(engine->glow->corner.buffers.framebuffer, 0u);
        }
        glExtensions.framebufferObjects = true;
        Shot();
        const Picture offScreen = Shot();
        ASSERT_EQ(offScreen.rgb, inBackBuffer.rgb);
        EXPECT_NE(At(offScreen, 8, 36), (Rgb{0, 0, 0})) << "no glow left of the green square";
    }
    const std::uint32_t glowCorner = engine->glow->corner.buffers.framebuffer;
    const std::uint32_t bloomCorner = engine->bloom->corner.buffers.framebuffer;
    ASSERT_NE(glowCorner, 0u);
    ASSERT_NE(bloomCorner, 0u);
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(engine->glow->corner.buffers.framebuffer, glowCorner);
    EXPECT_EQ(engine->bloom->corner.buffers.framebuffer, bloomCorner);
    Run(kClassDelete, "cGlow");
    Run(kClassDelete, "cBloom");
    EXPECT_FALSE(glIsFramebuffer(glowCorner));
    EXPECT_FALSE(glIsFramebuffer(bloomCorner));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
