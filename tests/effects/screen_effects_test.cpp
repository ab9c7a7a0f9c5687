/*
 * Drives the blur, glow and bloom effects through script commands and checks the outcome in result
 * codes, effect fields and the engine's texture table. Each test opens its own window and engine,
 * creates effects with the new command, and then sends settings or activates them. The field tests
 * need no frame, because commands write straight into the effect objects. The texture tests do run
 * frames, since entries are claimed while drawing and not by the commands.
 */
#include "effects/screen_effects.h"

#include <gtest/gtest.h>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
// An effect is addressed in two ways: new, delete and status are command classes of their own that
// take the effect's name, while its other commands go to its own class code.
struct EffectClass {
    const char* name;   // class name of new, delete and status
    int code;           // command class
};
const EffectClass kEffects[] = {{"cBlur", kClassBlur}, {"cGlow", kClassGlow}, {"cBloom", kClassBloom}};

using ScreenEffectCommands = ScreenEffectTest;

TEST_F(ScreenEffectCommands, NewOnceDeleteAlwaysStatusFollowsActive) {
    ASSERT_TRUE(Open());
    for (const EffectClass& effect : kEffects) {
        SCOPED_TRACE(effect.name);
        EXPECT_EQ(Run(kClassStatus, effect.name), 0);
        // Commands to an effect that does not exist do nothing, whatever the name.
        EXPECT_EQ(Run(effect.code, "active", {0, 1}), 0);
        // Run also expects RunCommand to return 0, so an unknown name passes as long as the effect
        // does not exist.
        EXPECT_EQ(Run(effect.code, "nosuchcommand", {0, 1}), 0);
        EXPECT_EQ(Run(kClassNew, effect.name), 1);
        // A second new reports 0 because the effect already exists.
        EXPECT_EQ(Run(kClassNew, effect.name), 0);
        EXPECT_EQ(Run(kClassStatus, effect.name), 0);
        Run(effect.code, "active", {0, 1});
        EXPECT_EQ(Run(kClassStatus, effect.name), 1);
        // The handle is not a slot: a0 means nothing to these commands.
        Run(effect.code, "active", {77, 0});
        EXPECT_EQ(Run(kClassStatus, effect.name), 0);
        int result = 0;
        // Once the effect exists, an unknown name returns 1. RunCommand is called directly because
        // Run would fail on that.
        EXPECT_EQ(RunCommand(*engine, effect.code, "sparkle", {0, 1}, &result), 1);
        EXPECT_EQ(Run(kClassDelete, effect.name), 1);
        // Deleting an effect that is already gone still reports 1.
        EXPECT_EQ(Run(kClassDelete, effect.name), 1);
        EXPECT_EQ(Run(kClassStatus, effect.name), 0);
    }
}

TEST_F(ScreenEffectCommands, SettingsThenNumelemsAndOffsetChangeTheirOwnFields) {
    ASSERT_TRUE(Open());
    Run(kClassNew, "cGlow");
    Run(kClassNew, "cBloom");
    Run(kClassGlow, "settings", {0, 256, 6, 3});
    // After the ignored handle come size, copy count and offset. The size loses its fraction,
    // 128.9 becoming 128, and the negative count is stored unclamped.
    Run(kClassBloom, "settings", {0, 128.9f, -5, 7});
    // These references see every later command's writes, and hold only while the effects are not
    // deleted.
    const Glow& glow = *engine->glow;
    const Bloom& bloom = *engine->bloom;
    EXPECT_EQ(glow.targetSize, 256);
    EXPECT_EQ(glow.numelems, 6);
    EXPECT_EQ(glow.offset, 3);
    EXPECT_EQ(bloom.targetSize, 128);
    EXPECT_EQ(bloom.numelems, -5);
    Run(kClassGlow, "numelems", {0, 2});
    Run(kClassGlow, "offset", {0, 9});
    EXPECT_EQ(glow.targetSize, 256);
    EXPECT_EQ(glow.numelems, 2);
    EXPECT_EQ(glow.offset, 9);
    Run(kClassGlow, "color", {0, 0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(glow.color[3], 0.4f);
    // Bloom's colour is its threshold; its copies keep their own alpha.
    Run(kClassBloom, "color", {0, 1, 1, 1, 1});
    EXPECT_FLOAT_EQ(bloom.threshold[0], 1.0f);
    EXPECT_FLOAT_EQ(bloom.passAlpha, 0.3f);
    // Any non-zero value counts as on; cutting 0.5 down to an integer first would switch it off.
    Run(kClassBloom, "fullscreen", {0, 0.5f});
    EXPECT_TRUE(bloom.fullscreen);
    EXPECT_TRUE(BloomFullScreen(*engine));
}

TEST_F(ScreenEffectCommands, BlurCommandsAndDefaults) {
    ASSERT_TRUE(Open());
    Run(kClassNew, "cBlur");
    const Blur& blur = *engine->blur;
    // Blur marks a missing texture with -1, whereas glow uses 0.
    EXPECT_EQ(blur.captureTexture, -1);
    EXPECT_FLOAT_EQ(blur.color[0], 0.5f);
    // Duration is stored whole, 3.7 becoming 3, while scale keeps its fractions.
    Run(kClassBlur, "duration", {0, 3.7f});
    Run(kClassBlur, "scale", {0, 2, 1.5f});
    Run(kClassBlur, "mycolor", {0, 1, 0, 0, 1});
    EXPECT_EQ(blur.duration, 3);
    EXPECT_FLOAT_EQ(blur.scale[0], 2.0f);
    EXPECT_FLOAT_EQ(blur.scale[1], 1.5f);
    EXPECT_FLOAT_EQ(blur.color[1], 0.0f);
    // "active" takes any non-zero value, 0.5 included.
    Run(kClassBlur, "active", {0, 0.5f});
    EXPECT_TRUE(blur.active);
}

// Nothing is made before the first active frame; afterwards each effect holds its entries, never
// entry 0 (the font's, free here), and delete gives every one of them back.
TEST_F(ScreenEffectCommands, TexturesComeLazilyAvoidEntryZeroAndGoBackAtDelete) {
    ASSERT_TRUE(Open());
    AddSquare(0.5f, {1, 1, 1});
    // The table may already hold other entries, so later checks compare against this count.
    const int before = EntriesInUse();
    for (const EffectClass& effect : kEffects) Run(kClassNew, effect.name);
    Frame();
    EXPECT_EQ(EntriesInUse(), before);
    // Full-screen mode gives bloom a second texture, so the total below is four: one for blur, one
    // for glow and two for bloom.
    Run(kClassBloom, "fullscreen", {0, 1});
    for (const EffectClass& effect : kEffects) Run(effect.code, "active", {0, 1});
    Frame();
    Frame();
    EXPECT_FALSE(engine->textures.entries[0].inUse);
    EXPECT_GT(engine->blur->captureTexture, 0);
    EXPECT_GT(engine->glow->targetTexture, 0);
    EXPECT_GT(engine->bloom->targetTexture, 0);
    EXPECT_GT(engine->bloom->screenTexture, 0);
    EXPECT_EQ(EntriesInUse(), before + 4);
    // Switching off keeps the textures.
    for (const EffectClass& effect : kEffects) Run(effect.code, "active", {0, 0});
    Frame();
    EXPECT_EQ(EntriesInUse(), before + 4);
    for (const EffectClass& effect : kEffects) Run(kClassDelete, effect.name);
    // No frame runs after the deletes, so the entries must be released by the command itself.
    EXPECT_EQ(EntriesInUse(), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ScreenEffectCommands, AFullTableSkipsTheFrameAndTheEffectTriesAgain) {
    ASSERT_TRUE(Open());
    AddSquare(0.5f, {1, 1, 1});
    Run(kClassNew, "cGlow");
    Run(kClassNew, "cBlur");
    Run(kClassGlow, "active", {0, 1});
    Run(kClassBlur, "active", {0, 1});
    std::vector<int> taken;
    // Entry 0 is left free on purpose, to show that the effects do not fall back on it when the
    // rest is full.
    for (int i = 1; i < kTextureSlots; ++i)
        if (!engine->textures.entries[i].inUse) {
            engine->textures.entries[i].inUse = true;
            // Remembers only the entries claimed here, so that releasing them leaves those already
            // in use alone.
            taken.push_back(i);
        }
    Frame();
    Frame();
    EXPECT_EQ(engine->glow->targetTexture, 0);
    EXPECT_EQ(engine->blur->captureTexture, -1);
    EXPECT_TRUE(engine->glow->active);
    EXPECT_TRUE(engine->blur->active);
    EXPECT_FALSE(engine->textures.entries[0].inUse);
    // With room again, one frame is enough to get the textures, without sending active a second
    // time.
    for (int i : taken) engine->textures.entries[i].inUse = false;
    Frame();
    EXPECT_GT(engine->glow->targetTexture, 0);
    EXPECT_GT(engine->blur->captureTexture, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
