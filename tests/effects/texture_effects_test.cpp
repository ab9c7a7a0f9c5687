/*
 * Checks how a texture effect changes an object's materials and texture coordinates over time,
 * without a GL context. Script commands set the effect's fields, the fixture moves a hand-driven
 * clock and runs one update, and the tests then read the object or the effect directly. Due times
 * count from the tick at which the effect was made, so update times are given relative to it and
 * must not run backwards within a test. A last test without the fixture covers how the creation
 * argument becomes an object number.
 */
#include "effects/texture_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "effects/surface_fixture.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"

namespace {
// A headless engine on a hand-driven clock with a 4 x 4 grid object in slot 0 (two mesh
// groups, one material each) and a texture effect created at `created` on it.
class TextureEffectUpdate : public ::testing::Test {
protected:
    ManualClock clock{100000};
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();
    std::uint32_t created = 0;

    void SetUp() override {
        ASSERT_TRUE(engine);
        GridShape shape;
        shape.groups = 2;
        AddGridObject(*engine, 0, shape);
        // The engine's tick and the clock agree before the effect is made, so its first image and
        // shift fall due at created + 10.
        engine->frameTick = created = clock.Now();
        ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
        Command("active", {1});
    }

    int Command(const char* name, std::vector<float> args = {}) {
        return Send(*engine, kClassTexgfx, 0, name, std::move(args));
    }

    // Runs the per-frame update at `at` ms after creation.
    void UpdateAt(std::uint32_t at) {
        // Advances by the difference to the absolute time wanted: after an update at 11, a call
        // with 60 moves the clock by 49. A smaller time than the last one would make this unsigned
        // difference wrap.
        clock.Advance(created + at - clock.Now());
        engine->frameTick = clock.Now();
        UpdateTextureEffects(*engine);
    }

    TextureEffect& Effect() { return *engine->texgfx.At(0); }
    FaceGroup& Material(int group = 0) { return engine->ObjectAt(0)->meshGroups[group].faceGroups[0]; }
};
}

TEST_F(TextureEffectUpdate, ChangeCyclesTheImagesEveryIntervalStartingAtTheFirstUpdate) {
    for (float image : {5, 6, 7}) Command("addtex", {image});
    Command("change", {100});
    // A step is due strictly after its tick, and the next is counted from the update that ran. The
    // image at 11 puts the next at 111, so 111 still shows 5 and 112 shows 6; the one after waits
    // for 212, and at 314 the list wraps back to 5.
    struct Case { std::uint32_t at; int base; };
    // Image 0 comes at the first update after the creation tick + 10; then one per 100 ms.
    const Case cases[] = {{10, 0}, {11, 5}, {60, 5}, {111, 5}, {112, 6}, {200, 6}, {213, 7}, {314, 5}, {415, 6}};
    for (const Case& c : cases) {
        UpdateAt(c.at);
        EXPECT_EQ(Material().baseTexture, c.base) << "at " << c.at;
    }
}

TEST_F(TextureEffectUpdate, TargetsWriteTheirSlotAndSlotThreeAlsoTheInvertedBump) {
    struct Case { int target; int image; std::int16_t FaceGroup::*slot; int inverted; };
    const Case cases[] = {
        {1, 9, &FaceGroup::envTexture, 0},        {2, 9, &FaceGroup::lightmapTexture, 0},
        {4, 9, &FaceGroup::normalTexture, 0},     {0, 9, &FaceGroup::baseTexture, 0},
        {1500, 9, &FaceGroup::baseTexture, 0},    {3, 9, &FaceGroup::bumpTexture, 10},
        {3, 254, &FaceGroup::bumpTexture, 0},     // the pair would be entry 255: none
    };
    std::uint32_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target) + " image " + std::to_string(c.image));
        // A fresh material clears what the previous case wrote, and 77 marks the inverted slot so
        // that an unwanted write shows up.
        Material() = FaceGroup{};
        Material().bumpInvTexture = 77;
        // Emptying the list makes the next addtex fill place 0, the image this case expects to
        // see.
        Effect().imageCount = 0;
        Command("target", {float(c.target)});
        Command("addtex", {float(c.image)});
        UpdateAt(at += 20);
        // Target 3 stores the image and its successor, 9 and 10; for 254 the second slot becomes 0
        // instead of keeping 77.
        EXPECT_EQ(Material().*c.slot, c.image);
        EXPECT_EQ(Material().bumpInvTexture, c.target == 3 ? c.inverted : 77);
    }
}

TEST_F(TextureEffectUpdate, ImagesOutsideTheTableAreSteppedOver) {
    Material().baseTexture = 3;
    for (float image : {300, -4, 8}) Command("addtex", {image});
    Command("change", {10});
    // An image outside the table uses up its turn without touching the material: 300 at 20, -4 at
    // 40, then 8 at 60, after which the index wraps to 0.
    UpdateAt(20);
    EXPECT_EQ(Material().baseTexture, 3);
    UpdateAt(40);
    EXPECT_EQ(Material().baseTexture, 3);
    UpdateAt(60);
    EXPECT_EQ(Material().baseTexture, 8);
    EXPECT_EQ(Effect().imageIndex, 0);
}

TEST_F(TextureEffectUpdate, ChangeWithoutImagesKeepsTheIndexAtZero) {
    Material().baseTexture = 3;
    Command("change", {0});
    // With interval 0 an update is due every millisecond, so 5000 of them would carry an advancing
    // index far beyond the 999 images a list can hold.
    for (std::uint32_t at = 11; at < 11 + 5000; ++at) {
        UpdateAt(at);
        ASSERT_EQ(Effect().imageIndex, 0);
    }
    EXPECT_EQ(Material().baseTexture, 0);   // entry 0 of the empty list: no texture
}

TEST_F(TextureEffectUpdate, AHiddenObjectLeavesTheTimersAlone) {
    Command("addtex", {5});
    Command("shift", {0.5f, 0, 20});
    engine->ObjectAt(0)->visible = 0;
    UpdateAt(500);
    // Both due ticks stay in the past while the object is hidden. Once it shows again, one update
    // acts at 501 and counts on from there, giving 501 + 20 = 521, with no catching up on missed
    // steps.
    EXPECT_EQ(Effect().nextImageTick, created + 10);
    EXPECT_EQ(Effect().nextShiftTick, created + 10);
    EXPECT_EQ(Material().baseTexture, 0);
    engine->ObjectAt(0)->visible = 1;
    UpdateAt(501);
    EXPECT_EQ(Material().baseTexture, 5);
    EXPECT_EQ(Effect().nextShiftTick, created + 521);
}

TEST_F(TextureEffectUpdate, ScrollingMovesEveryCoordinateOfTheGroupByTheShift) {
    const std::vector<float> before = engine->ObjectAt(0)->meshGroups[1].texCoords;
    Command("defobj", {0, 1, 0});
    Command("shift", {0.25f, -0.5f, 50});
    UpdateAt(11);
    UpdateAt(30);   // not due: the next step comes after 61
    UpdateAt(62);
    const std::vector<float>& after = engine->ObjectAt(0)->meshGroups[1].texCoords;
    ASSERT_EQ(after.size(), before.size());
    // Two steps ran, at 11 and 62, so u moves by 2 x 0.25 and v by 2 x -0.5. These values are
    // exact in binary, which allows comparing floats for equality.
    for (std::size_t i = 0; i < after.size(); i += 2) {
        EXPECT_EQ(after[i], before[i] + 0.5f) << "u " << i / 2;
        EXPECT_EQ(after[i + 1], before[i + 1] - 1.0f) << "v " << i / 2;
    }
    EXPECT_EQ(engine->ObjectAt(0)->meshGroups[0].texCoords, before);   // other groups stay
}

TEST_F(TextureEffectUpdate, MissingObjectGroupOrMaterialDoesNothing) {
    Command("addtex", {5});
    Command("shift", {1, 1, 10});
    const std::vector<float> coords = engine->ObjectAt(0)->meshGroups[0].texCoords;
    struct Case { float object, group, material; };
    // The object has groups 0 and 1 with one material each, so group 2 and material 1 are the
    // first numbers past the end. Slot 1 is empty, and 1e30 does not fit an int.
    const Case cases[] = {{0, 2, 0},  {0, -1, 0},  {0, 0, 1},    {0, 0, -3},
                          {1, 0, 0},  {-1, 0, 0},  {5000, 0, 0}, {1e30f, 0, 0}};
    std::uint32_t at = 0;
    for (const Case& c : cases) {
        Command("defobj", {c.object, c.group, c.material});
        UpdateAt(at += 20);
        EXPECT_EQ(Material().baseTexture, 0);
        EXPECT_EQ(engine->ObjectAt(0)->meshGroups[0].texCoords, coords);
    }
    // The numbers are valid again here; the zero vertex count alone must stop the update.
    engine->ObjectAt(0)->meshGroups[0].vertexCount = 0;   // a group without vertices
    Command("defobj", {0, 0, 0});
    UpdateAt(at += 20);
    EXPECT_EQ(Material().baseTexture, 0);
}

TEST_F(TextureEffectUpdate, CommandsFollowTheirTable) {
    EXPECT_EQ(Command("size", {7}), 0);
    EXPECT_EQ(Command("sizes"), 0);
    EXPECT_EQ(Command("resize"), 0);
    EXPECT_FALSE(Effect().renderEnabled);
    // An unknown name answers 1 on a live effect, while the same name sent to an empty slot below
    // answers 0.
    EXPECT_EQ(Command("zoom"), 1);
    Command("reflect", {30, 5, 45});
    EXPECT_TRUE(Effect().renderEnabled);
    EXPECT_EQ(Effect().renderInterval, 30);
    EXPECT_EQ(Effect().viewFov, 45);
    Command("position", {1, -1, 1});
    Command("angle", {10, 20, 30});
    EXPECT_EQ(Effect().position[1], -1.0f);
    EXPECT_EQ(Effect().angle[2], 30.0f);
    Command("target", {999});   // no GL context: nothing to ask, the value stays
    EXPECT_EQ(Effect().target, 999);
    Command("defobj", {700, 2, 3});
    EXPECT_EQ(Effect().object, 700);
    // The list stops at 999 images; the six further addtex commands leave the count alone.
    for (int i = 0; i < 1005; ++i) Command("addtex", {1});
    EXPECT_EQ(Effect().imageCount, 999);
    EXPECT_EQ(Send(*engine, kClassTexgfx, 12, "zoom"), 0);   // empty slot
}

TEST(TextureEffectCreation, KeepsTheLowEightBitsOfTheObject) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    struct Case { float argument; int object; };
    // The argument is cut to an integer before masking: 255.9 gives 255, 300 gives 300 - 256 = 44,
    // and -1 has all low bits set, giving 255.
    const Case cases[] = {{300, 44}, {44, 44}, {255.9f, 255}, {256, 0}, {-1, 255}};
    for (const Case& c : cases) {
        const int slot = NewEntity(*engine, "cTexgfx", c.argument);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(engine->texgfx.At(slot)->object, c.object) << c.argument;
        int status = -1;
        RunCommand(*engine, kClassStatus, "cTextgfx", {float(slot)}, &status);
        EXPECT_EQ(status, 0);
    }
}
