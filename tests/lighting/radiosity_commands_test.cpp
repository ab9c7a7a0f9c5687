// The calculator's record and command table, on a headless engine: what each command changes
// and answers, and what creation, loading and deletion do to the objects and the engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "lighting/radiosity.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "script/entity_class.h"
#include "support/script_poster.h"

namespace {
int Command(Engine& engine, const char* name, std::vector<float> args = {}) {
    int result = -9;
    // No slot is put in front of the arguments, because the engine holds a single calculator. The
    // return value tells whether the name was known, while result stays 0 either way.
    const int answer = RunCommand(engine, kClassRadiosity, name, std::move(args), &result);
    EXPECT_EQ(result, 0);
    return answer;
}

int New(Engine& engine) {
    // Creation reports 1 through result, which is a success value here and not a slot.
    int result = -9;
    RunCommand(engine, kClassNew, "cRad", {}, &result);
    return result;
}

SceneObject& AddObject(Engine& engine, int slot) {
    auto object = std::make_unique<SceneObject>(engine);
    SceneObject& added = *object;
    engine.objects.Put(slot, std::move(object));
    return added;
}
}

TEST(RadiosityCommands, EachSettingLandsWhereTheNextCalculationReadsIt) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    SceneObject& first = AddObject(*engine, 0);
    // Slot 1 stays empty, so settings meant for all objects have to step over a gap.
    SceneObject& third = AddObject(*engine, 2);
    ASSERT_EQ(New(*engine), 1);
    // The reference is good until the calculator is deleted or another "new" replaces it.
    Radiosity& r = *engine->radiosity;
    EXPECT_TRUE(r.saveFiles);
    EXPECT_EQ(r.litPower, 4.0f);
    EXPECT_EQ(r.lightmapSize, 256);
    EXPECT_EQ(r.sampleSize, 64);
    EXPECT_EQ(r.darkLevel, 1);

    struct Step {
        const char* name;
        std::vector<float> args;
    };
    // The order matters: "lmangle" and "polydiv" write to the objects already there, then
    // "lmoangle" and "polyodiv" override slot 2 alone. Slots 1 and 5000 hold no object, yet those
    // commands still answer 0.
    const Step steps[] = {
        {"litpower", {2.5f}}, {"lmsize", {250.9f}}, {"scrsize", {-65.5f}}, {"darklevel", {3}},
        {"lmangle", {90.7f}}, {"polydiv", {2}},      {"lmoangle", {2, 45}}, {"polyodiv", {2, 3}},
        {"lmoangle", {1, 10}}, {"polyodiv", {5000, 4}}, {"savemode", {0.5f}},
    };
    for (const Step& step : steps) EXPECT_EQ(Command(*engine, step.name, step.args), 0) << step.name;
    EXPECT_EQ(r.litPower, 2.5f);
    // Fractions are cut off toward zero: 250.9 gives 250, and -65.5 gives -65 rather than -66. The
    // negative size is stored as it is, so code that reads it cannot count on a positive value.
    EXPECT_EQ(r.lightmapSize, 250);
    EXPECT_EQ(r.sampleSize, -65);
    EXPECT_EQ(r.darkLevel, 3);
    EXPECT_EQ(r.defaultAngle, 90);
    EXPECT_EQ(r.defaultSubdivision, 2);
    EXPECT_EQ(first.lightmapAngle, 90);
    EXPECT_EQ(first.lightmapSubdivision, 2);
    EXPECT_EQ(third.lightmapAngle, 45);
    EXPECT_EQ(third.lightmapSubdivision, 3);
    EXPECT_FALSE(r.saveFiles);   // 0.5 truncates to 0

    // Writes the same field as "darklevel", replacing the 3 set above.
    EXPECT_EQ(Command(*engine, "lowshadow", {5}), 0);
    EXPECT_EQ(r.darkLevel, 5);
    EXPECT_EQ(Command(*engine, "mysavemode2", {1}), 0);   // names match anywhere
    EXPECT_TRUE(r.saveFiles);
    EXPECT_EQ(Command(*engine, "bogus"), 1);
    // The text sent must contain the whole command name. "lmsiz" falls one letter short of
    // "lmsize", so it is unknown and the size stays 250.
    EXPECT_EQ(Command(*engine, "lmsiz", {12}), 1);
    EXPECT_EQ(r.lightmapSize, 250);
    // Headless there is nothing to draw with: "calc" and "texreset" do nothing and answer 0.
    EXPECT_EQ(Command(*engine, "calc"), 0);
    EXPECT_EQ(Command(*engine, "texreset"), 0);
}

TEST(RadiosityCommands, WithoutACalculatorEveryNameAnswersZero) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // Even "bogus" answers 0 here, while with a calculator it answers 1: without one, the name
    // makes no difference.
    for (const char* name : {"calc", "lmsize", "bogus"}) EXPECT_EQ(Command(*engine, name, {3}), 0) << name;
}

TEST(RadiosityCommands, CreationGivesEveryObjectTheDefaultsAndLoadedObjectsTakeTheCurrentOnes) {
    TempDir dir;
    // One triangle is enough for the load to succeed. The file lies in the folder that dataPath
    // points to, and the load names it without its extension.
    dir.Write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    engine->dataPath = dir.path;
    SceneObject& before = AddObject(*engine, 0);
    // Values unlike the defaults, so that creation is seen to overwrite them.
    before.lightmapAngle = 7;
    before.lightmapSubdivision = 9;
    ASSERT_EQ(New(*engine), 1);
    EXPECT_EQ(before.lightmapAngle, 120);
    EXPECT_EQ(before.lightmapSubdivision, 1);
    // Changed after creation, so the loaded object shows whether it gets the current settings or
    // the initial 120 and 1.
    Command(*engine, "lmangle", {80});
    Command(*engine, "polydiv", {3});
    int slot = -9;
    ASSERT_EQ(RunCommand(*engine, kClassLoad, "tri", {}, &slot), 0);
    const SceneObject* loaded = engine->ObjectAt(slot);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->lightmapAngle, 80);
    EXPECT_EQ(loaded->lightmapSubdivision, 3);

    // Without a calculator a loaded object starts from 120 degrees and level 1.
    RunCommand(*engine, kClassDelete, "cRadio", {});
    // The 80 and 3 set earlier went away with the calculator.
    ASSERT_EQ(RunCommand(*engine, kClassLoad, "tri", {}, &slot), 0);
    EXPECT_EQ(engine->ObjectAt(slot)->lightmapAngle, 120);
    EXPECT_EQ(engine->ObjectAt(slot)->lightmapSubdivision, 1);
}

TEST(RadiosityCommands, FinishingRestoresSwitchesAndCameraSavedAtCreation) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // The switches are a mix of 1 and 0, and all six are flipped after creation. That way a
    // restore that forces them all on or all off would fail.
    engine->offsetBump = 1, engine->lightmaps = 1, engine->envMaps = 0, engine->shadowsEnabled = 1;
    engine->dot3Bump = 0, engine->multisample = 1;
    engine->cameraPosition[0] = -3, engine->cameraRotation[1] = 45;
    ASSERT_EQ(New(*engine), 1);
    engine->offsetBump = engine->lightmaps = engine->shadowsEnabled = engine->multisample = 0;
    engine->envMaps = engine->dot3Bump = 1;
    engine->cameraPosition[0] = 17, engine->cameraRotation[1] = -2;
    engine->fogOn = 1;
    // Cleared so that the 1 checked below must come from finishing, which moves the camera back.
    engine->matricesDirty = 0;
    // A second "new" finishes the first calculator before it makes its own.
    ASSERT_EQ(New(*engine), 1);
    EXPECT_EQ(engine->offsetBump, 1);
    EXPECT_EQ(engine->lightmaps, 1);
    EXPECT_EQ(engine->envMaps, 0);
    EXPECT_EQ(engine->shadowsEnabled, 1);
    EXPECT_EQ(engine->dot3Bump, 0);
    EXPECT_EQ(engine->multisample, 1);
    EXPECT_EQ(engine->cameraPosition[0], -3);
    EXPECT_EQ(engine->cameraRotation[1], 45);
    EXPECT_EQ(engine->fogOn, 1);   // fog stays as it is until the fog settings are applied again
    EXPECT_EQ(engine->matricesDirty, 1);
    RunCommand(*engine, kClassDelete, "cRadio", {});
    EXPECT_FALSE(engine->radiosity);
}

TEST(RadiosityCommands, TakingPartNeedsALitActiveObjectWithAMesh) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    SceneObject& object = AddObject(*engine, 0);
    EXPECT_FALSE(TakesPart(nullptr));
    EXPECT_FALSE(TakesPart(&object));
    object.unlit = false;
    object.active = true;
    EXPECT_FALSE(TakesPart(&object));   // no mesh
    // A single empty group already counts as a mesh.
    object.meshGroups.resize(1);
    EXPECT_TRUE(TakesPart(&object));
    // From here one condition at a time is broken while the others hold, so each is shown to
    // matter by itself.
    object.active = false;
    EXPECT_FALSE(TakesPart(&object));
    object.active = true;
    object.unlit = true;
    EXPECT_FALSE(TakesPart(&object));
}
