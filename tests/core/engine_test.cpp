/*
 * Checks the engine object without a window: the values it starts with, the slot tables that own
 * scene objects, lights and effects, and the calls that empty or invalidate them. Each test makes
 * its own headless engine and holds it in a local, so it is released before the next test asks for
 * one. The cleanup test fills fixed slots through one helper and looks at the same slots through
 * another, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/skybox.h"
#include "core/engine.h"
#include "core/startup.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "lighting/csg.h"
#include "lighting/lights.h"
#include "lighting/radiosity.h"
#include "lighting/stencil_shadow.h"
#include "scene/scene_object.h"
#include "script/script_runner.h"
#include "support/script_poster.h"

TEST(Engine, StartupDefaults) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->wantFps, 1000);
    EXPECT_EQ(engine->fov, 60.0f);
    EXPECT_EQ(engine->nearClip, 1.0f);
    EXPECT_EQ(engine->farClip, 80000.0f);
    EXPECT_EQ(engine->width, 1200);
    EXPECT_EQ(engine->height, 800);
    EXPECT_EQ(engine->windowX, 360);
    EXPECT_EQ(engine->windowY, 140);
    EXPECT_EQ(engine->vsync, 1);
    EXPECT_EQ(engine->keybd, 1);
    EXPECT_EQ(engine->textureFilter, 6);
    EXPECT_EQ(engine->focus, -1);
    // Only the equality of the two fog distances is pinned here, not their value.
    EXPECT_EQ(engine->fogStart, engine->fogEnd);
    EXPECT_EQ(engine->fogOn, 0);
    EXPECT_EQ(engine->running, 1);
    EXPECT_EQ(engine->spinAzimuth, 90.0f);
    EXPECT_EQ(engine->drawPrimitive, 4);
    for (int id : engine->builtinPrograms) EXPECT_EQ(id, -1);
    EXPECT_EQ(engine->clearColor[3], 1.0f);
}

// The first engine must still be alive at the second call, so it stays in a local to the end of
// the test.
TEST(Engine, SecondEngineIsRefused) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    EXPECT_FALSE(MakeHeadlessEngine());
}

TEST(Engine, DataPathIsDataNextToTheExecutable) {
    StartOptions options;
    options.openWindow = false;
    options.startScript = false;
    auto engine = StartEngine(options);
    ASSERT_TRUE(engine);
    const std::string& exe = engine->exePath;
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    // The executable's path already ends in a slash, so the folder name is appended without a
    // separator.
    EXPECT_EQ(engine->dataPath, exe + "Data/");
}

TEST(EntityTable, CountIsOnePastTheHighestFilledSlot) {
    auto engine = MakeHeadlessEngine();
    auto& objects = engine->objects;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(objects.Add(std::make_unique<SceneObject>()), i);
    EXPECT_EQ(objects.count, 3);
    // Slot 2 was the highest, so the count drops to 2. Taking slot 0 next leaves a hole below slot
    // 1 and the count stays, so a loop up to the count can meet empty slots.
    objects.Take(2);
    EXPECT_EQ(objects.count, 2);
    objects.Take(0);
    EXPECT_EQ(objects.count, 2);
    EXPECT_EQ(objects.Add(std::make_unique<SceneObject>()), 0);   // lowest free slot is reused
    objects.Take(0);
    // Slots 0 and 2 are already empty, so the count falls from 2 past both holes to 0.
    objects.Take(1);
    EXPECT_EQ(objects.count, 0);

    auto& lights = engine->lights;
    for (int i = 0; i < 6; ++i) lights.Add(std::make_unique<Light>());
    lights.Take(3);
    EXPECT_EQ(lights.count, 6);
    // Five lights remain in slots 0, 1, 2, 4 and 5. The three new ones take 3, 6 and 7, which
    // fills the table.
    for (int i = 0; i < 3; ++i) lights.Add(std::make_unique<Light>());
    EXPECT_EQ(lights.count, 8);
    EXPECT_EQ(lights.Add(std::make_unique<Light>()), -1);   // a ninth light finds no slot
    EXPECT_EQ(lights.At(8), nullptr);
    EXPECT_EQ(lights.At(-1), nullptr);
}

namespace {
// Puts one entry in each table, mostly away from slot 0, so that cleanup has to reach past empty
// slots. The script runner isn't set here; the engine already has one.
void FillEverything(Engine& e) {
    e.objects.Put(5, std::make_unique<SceneObject>());
    e.shadows.Put(1, std::make_unique<Shadow>());
    e.flares.Put(998, std::make_unique<LensFlare>());
    e.csgs.Put(0, std::make_unique<Csg>());
    e.lights.Put(7, std::make_unique<Light>());
    e.waters.Put(3, std::make_unique<Water>());
    e.fluids.Put(2, std::make_unique<Fluid>());
    e.texgfx.Put(4, std::make_unique<TextureEffect>());
    e.particles.Put(9, std::make_unique<ParticleSystem>());
    e.deforms.Put(6, std::make_unique<Deformer>());
    e.framers.Put(8, std::make_unique<Framer>());
    e.skybox = std::make_unique<Skybox>();
    e.blur = std::make_unique<Blur>();
    e.glow = std::make_unique<Glow>();
    e.bloom = std::make_unique<Bloom>();
    e.radiosity = std::make_unique<Radiosity>();
}

// Counts alone could read 0 while a slot still held its object, so the slots that were filled are
// looked up as well.
void ExpectEmpty(const Engine& e) {
    EXPECT_EQ(e.objects.count + e.shadows.count + e.flares.count + e.csgs.count + e.lights.count +
                  e.waters.count + e.fluids.count + e.texgfx.count + e.particles.count +
                  e.deforms.count + e.framers.count,
              0);
    EXPECT_FALSE(e.objects.At(5) || e.shadows.At(1) || e.flares.At(998) || e.csgs.At(0) ||
                 e.lights.At(7) || e.waters.At(3) || e.fluids.At(2) || e.texgfx.At(4) ||
                 e.particles.At(9) || e.deforms.At(6) || e.framers.At(8));
    EXPECT_FALSE(e.skybox || e.blur || e.glow || e.bloom || e.radiosity || e.scriptRunner);
    EXPECT_EQ(e.sceneCubeMap, 0);
    EXPECT_EQ(e.fontTexture, 0);
}
}

TEST(Engine, CleanupEmptiesEveryTableAndSingletonTwice) {
    auto engine = MakeHeadlessEngine();
    FillEverything(*engine);
    // One flare in slot 998 gives a count of 999, though the slots below it are empty.
    EXPECT_EQ(engine->flares.count, 999);
    ASSERT_TRUE(engine->scriptRunner);
    EXPECT_EQ(PostAndWait(*engine, 0, "cleanup"), 0);
    ExpectEmpty(*engine);
    // The first cleanup came as a posted command; this direct call runs on an engine that is
    // already empty and must leave it so.
    engine->Cleanup();
    ExpectEmpty(*engine);
}

TEST(Engine, InvalidateViewMarksEveryObjectChanged) {
    auto engine = MakeHeadlessEngine();
    engine->objects.Put(0, std::make_unique<SceneObject>());
    // Slot 1 stays empty, so the walk over the objects has to step over a hole to reach slot 2.
    engine->objects.Put(2, std::make_unique<SceneObject>());
    // The flags are cleared by hand so that the checks below can only pass if the call sets them.
    engine->objects.At(0)->changed = false;
    engine->objects.At(2)->changed = false;
    engine->matricesDirty = 0;
    engine->InvalidateView();
    EXPECT_EQ(engine->matricesDirty, 1);
    EXPECT_TRUE(engine->objects.At(0)->changed && engine->objects.At(2)->changed);
}
