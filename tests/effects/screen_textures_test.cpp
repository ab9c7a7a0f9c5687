#include "effects/screen_textures.h"

#include <gtest/gtest.h>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
TEST(ScreenTextureSide, RoundsUpWithin64To4096) {
    struct Case {
        int side, rounded;
    };
    const Case cases[] = {{-5, 64}, {0, 64}, {1, 64}, {64, 64}, {65, 128}, {800, 1024}, {1200, 2048},
                          {4096, 4096}, {4097, -1}, {32767, -1}};
    for (const Case& c : cases) EXPECT_EQ(ScreenTextureSide(c.side), c.rounded) << c.side;
}

using ScreenTextures = ScreenEffectTest;

int Status(Engine& engine, const char* name) {
    int result = 0;
    RunCommand(engine, kClassStatus, name, {}, &result);
    return result;
}

GLint MinFilter(const Engine& engine, int index) {
    glBindTexture(GL_TEXTURE_2D, engine.textures.entries[index].glName);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter;
}

// Targets follow the window down (never below 64) and stay when it grows again; in steady state
// nothing is made again.
TEST_F(ScreenTextures, TargetIsRebuiltSmallerWhenTheWindowShrinks) {
    ASSERT_TRUE(Open(128, 128));
    AddSquare(0.25f, {1, 1, 1});
    Run(kClassNew, "cGlow");
    Run(kClassGlow, "active", {0, 1});
    Frame();
    const int index = engine->glow->targetTexture;
    ASSERT_GT(index, 0);
    EXPECT_EQ(engine->textures.entries[index].width, 128);   // 512 asked, the window allows 128
    const GLuint first = engine->textures.entries[index].glName;
    Frame();
    EXPECT_EQ(engine->textures.entries[index].glName, first);
    Run(kClassScene, "size", {64, 100});
    Frame();
    EXPECT_EQ(engine->glow->targetTexture, index);
    EXPECT_EQ(engine->textures.entries[index].width, 64);
    EXPECT_EQ(MinFilter(*engine, index), GL_LINEAR);
    Run(kClassScene, "size", {40, 40});
    Frame();
    const GLuint small = engine->textures.entries[index].glName;
    Frame();
    EXPECT_EQ(engine->textures.entries[index].glName, small);
    EXPECT_EQ(engine->textures.entries[index].width, 64);
    Run(kClassScene, "size", {128, 128});
    Frame();
    EXPECT_EQ(engine->textures.entries[index].width, 64);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A target size the script got wrong makes no target (and no huge allocation): the effect
// stays on and tries again; a sane size later works.
TEST_F(ScreenTextures, BadTargetSizesMakeNoTarget) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {1, 1, 1});
    Run(kClassNew, "cGlow");
    Run(kClassNew, "cBloom");
    Run(kClassGlow, "active", {0, 1});
    Run(kClassBloom, "active", {0, 1});
    for (float size : {0.0f, -5.0f, 100000.0f, 1e30f}) {
        SCOPED_TRACE(size);
        Run(kClassGlow, "settings", {0, size, 4, 2});
        Run(kClassBloom, "settings", {0, size, 4, 2});
        Frame();
        EXPECT_EQ(engine->glow->targetTexture, 0);
        EXPECT_EQ(engine->bloom->targetTexture, 0);
        EXPECT_EQ(Status(*engine, "cGlow"), 1);
    }
    Run(kClassGlow, "settings", {0, 32, 4, 2});
    Frame();
    ASSERT_GT(engine->glow->targetTexture, 0);
    EXPECT_EQ(engine->textures.entries[engine->glow->targetTexture].width, 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Screen textures are made without mipmaps whatever filter mode the script chose, and the
// script's filter settings and size limit are back afterwards.
TEST_F(ScreenTextures, ScreenTexturesHaveNoMipmapsAndTheSettingsComeBack) {
    ASSERT_TRUE(Open());
    Run(kClassScene, "tfilter", {6});
    engine->textureSizeLimit = 32;
    Run(kClassNew, "cBlur");
    Run(kClassBlur, "active", {0, 1});
    Frame();
    const int index = engine->blur->captureTexture;
    ASSERT_GT(index, 0);
    EXPECT_EQ(MinFilter(*engine, index), GL_LINEAR);
    EXPECT_EQ(engine->textures.entries[index].width, 64);   // the limit does not apply
    EXPECT_EQ(engine->textureFilter, 6);
    EXPECT_EQ(engine->anisotropic, 1);
    EXPECT_EQ(engine->trilinear, 1);
    EXPECT_EQ(engine->textureSizeLimit, 32);
}

// A full-screen bloom, too, is switched off by a window no screen texture can hold.
TEST_F(ScreenTextures, FullScreenBloomSwitchesOffForAHugeWindow) {
    ASSERT_TRUE(Open());
    Run(kClassNew, "cBloom");
    Run(kClassBloom, "fullscreen", {0, 1});
    Run(kClassBloom, "active", {0, 1});
    Run(kClassScene, "size", {64, 4097});
    ::testing::internal::CaptureStderr();
    Frame();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bloom switched off"), std::string::npos) << said;
    EXPECT_EQ(Status(*engine, "cBloom"), 0);
    EXPECT_EQ(engine->bloom->screenTexture, 0);
}
}
