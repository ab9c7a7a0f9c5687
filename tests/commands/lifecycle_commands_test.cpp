/*
 * Sends new, delete, status and load commands through RunCommand and checks both the answer a
 * script would get and the records left in the engine. Ask is the usual path and itself fails when
 * a name is not recognised; tests that expect a refusal call RunCommand directly. Each test builds
 * its own engine, so slot numbers start from 0, and later steps in a test rely on the slots that
 * earlier ones filled or freed.
 */
#include "commands/lifecycle_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/mesh_cache.h"
#include "assets/skybox.h"
#include "core/engine.h"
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
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "support/test_meshes.h"
#include "support/script_poster.h"

namespace {
// Runs one lifecycle command; returns its result and records whether the name was recognised.
int Ask(Engine& engine, int classCode, const char* name, std::vector<float> args = {-1}, int* answer = nullptr) {
    // Two values come back from a command: whether its name was recognised, and the result for the
    // script. This one holds the result.
    int result = 0;
    const int handled = RunCommand(engine, classCode, name, std::move(args), &result);
    if (answer) *answer = handled;
    // Zero means recognised. The check does not stop the test, so the result is still returned
    // after a mismatch.
    EXPECT_EQ(handled, 0) << name;
    return result;
}

// Encodes one square of four vertices as a mesh cache. The load test recognises the cache by that
// count of 4.
std::vector<std::uint8_t> SquareCache(Engine& engine) {
    SceneObject object(engine);
    object.meshGroups.push_back(SquareGroup());
    object.meshGroupCount = 1;
    return EncodeMeshCache(object);
}
}

// Slots 0 to 998 can be filled, so the thousandth request gets -1 and leaves the table as it was.
TEST(LifecycleCommands, ThousandFramersFillTheTableAndTheLastGetsMinusOne) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    for (int i = 0; i < 999; ++i) ASSERT_EQ(Ask(*engine, kClassNew, "cFramer", {-1}), i);
    EXPECT_EQ(Ask(*engine, kClassNew, "cFramer", {-1}), -1);
    EXPECT_EQ(engine->framers.count, 999);
    EXPECT_EQ(Ask(*engine, kClassDelete, "cFramer", {3}), 1);
    // The count is the highest used slot plus one, not the number of live records: emptying slot 3
    // leaves it at 999, while emptying slot 998 below brings it to 998.
    EXPECT_EQ(engine->framers.count, 999);
    // A new record takes the lowest free slot, here the 3 just emptied, and its argument 7 becomes
    // the target.
    EXPECT_EQ(Ask(*engine, kClassNew, "cFramer", {7}), 3);
    EXPECT_EQ(engine->framers.At(3)->target, 7);
    EXPECT_EQ(Ask(*engine, kClassDelete, "cFramer", {998}), 1);
    EXPECT_EQ(engine->framers.count, 998);
}

TEST(LifecycleCommands, NineLightsAndRecounting) {
    auto engine = MakeHeadlessEngine();
    // The third light is given object 5 and the others -1, so the checks below can tell a stored
    // argument from the unattached value.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Ask(*engine, kClassNew, "cLight", {float(i == 2 ? 5 : -1)}), i);
    EXPECT_EQ(Ask(*engine, kClassNew, "cLight", {-1}), -1);
    EXPECT_EQ(engine->lights.At(2)->object, 5);
    // The OpenGL light follows the slot: GL_LIGHT0 is 0x4000, so slot 2 gets 0x4002.
    EXPECT_EQ(engine->lights.At(2)->glLight, 0x4002);
    EXPECT_EQ(engine->lights.At(0)->object, -1);
    EXPECT_FALSE(engine->lights.At(0)->active);
    EXPECT_EQ(engine->lights.At(0)->diffuse[3], 1.0f);
    EXPECT_EQ(engine->lights.count, 8);
    Ask(*engine, kClassDelete, "cLight", {6});
    Ask(*engine, kClassDelete, "cLight", {7});
    // Deleting 6 leaves a hole below the live light 7. When 7 goes too, the count drops past both,
    // from 8 to 6. Deleting 3 then changes nothing, since slot 5 is still in use.
    EXPECT_EQ(engine->lights.count, 6);
    Ask(*engine, kClassDelete, "cLight", {3});
    EXPECT_EQ(engine->lights.count, 6);
    EXPECT_EQ(Ask(*engine, kClassNew, "cLight", {-1}), 3);
}

// These effects exist at most once, so new answers 1 when it creates one and 0 when one is already
// there, instead of a slot number.
TEST(LifecycleCommands, SingleInstances) {
    auto engine = MakeHeadlessEngine();
    for (const char* name : {"cBlur", "cGlow", "cBloom", "cSkybox"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Ask(*engine, kClassNew, name), 1);
        EXPECT_EQ(Ask(*engine, kClassNew, name), 0);
        // Status reports the active flag and not existence: a fresh effect answers 0, the same as
        // a deleted one.
        EXPECT_EQ(Ask(*engine, kClassStatus, name), 0);
        EXPECT_EQ(Ask(*engine, kClassDelete, name), 1);
        // Deleting an effect that is already gone still answers 1, so a script cannot tell from
        // the answer whether anything was removed.
        EXPECT_EQ(Ask(*engine, kClassDelete, name), 1);
        EXPECT_EQ(Ask(*engine, kClassStatus, name), 0);
    }
    EXPECT_FALSE(engine->blur || engine->glow || engine->bloom || engine->skybox);
    Ask(*engine, kClassNew, "cBlur");
    EXPECT_EQ(engine->blur->captureTexture, -1);
    EXPECT_EQ(engine->blur->color[0], 0.5f);
    engine->blur->active = true;
    EXPECT_EQ(Ask(*engine, kClassStatus, "cBlur"), 1);
}

TEST(LifecycleCommands, RadiosityIsCreatedByAnyNameHoldingCRadButDeletedOnlyByCRadio) {
    auto engine = MakeHeadlessEngine();
    EXPECT_EQ(Ask(*engine, kClassNew, "cRadio"), 1);
    ASSERT_TRUE(engine->radiosity);
    Radiosity* first = engine->radiosity.get();
    int answer = 0;
    int result = 0;
    // Delete wants the full name, so "cRad" is refused with 1 and the pointer comparison shows
    // that the same object survived.
    answer = RunCommand(*engine, kClassDelete, "cRad", {-1}, &result);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(engine->radiosity.get(), first);
    // Unlike the single effects above, new answers 1 here even though a radiosity object already
    // exists.
    EXPECT_EQ(Ask(*engine, kClassNew, "cRad"), 1);
    EXPECT_TRUE(engine->radiosity);
    EXPECT_EQ(engine->radiosity->lightmapSize, 256);
    EXPECT_EQ(engine->radiosity->defaultAngle, 120);
    EXPECT_EQ(Ask(*engine, kClassDelete, "cRadio"), 1);
    EXPECT_FALSE(engine->radiosity);
}

TEST(LifecycleCommands, NewRecordsTakeTheirArguments) {
    auto engine = MakeHeadlessEngine();
    engine->frameTick = 5000;
    // The first argument gives the object whose transform is used and the second the object whose
    // mesh is used. With -1 as the second, the mesh comes from the first object, so {5, -1} gives
    // 5 for both.
    EXPECT_EQ(Ask(*engine, kClassNew, "cShadow", {5, 7}), 0);
    EXPECT_EQ(Ask(*engine, kClassNew, "cShadow", {5, -1}), 1);
    EXPECT_EQ(Ask(*engine, kClassNew, "cShadow", {5, 65535}), 2);
    EXPECT_EQ(engine->shadows.At(0)->transformObject, 5);
    EXPECT_EQ(engine->shadows.At(0)->meshObject, 7);
    EXPECT_EQ(engine->shadows.At(1)->meshObject, 5);
    EXPECT_EQ(engine->shadows.At(2)->meshObject, 5);   // 65535 is -1 in 16 bits
    EXPECT_EQ(engine->shadows.At(0)->extrudeLength, 100);
    // Object numbers are cut to 16 bits here: 65537 is 65536 + 1, so objectA becomes 1.
    EXPECT_EQ(Ask(*engine, kClassNew, "cCSG", {65537, 4}), 0);
    EXPECT_EQ(engine->csgs.At(0)->objectA, 1);
    EXPECT_EQ(engine->csgs.At(0)->objectB, 4);
    EXPECT_TRUE(engine->csgs.At(0)->intersect);
    // This object number is cut to 8 bits: 300 - 256 = 44.
    EXPECT_EQ(Ask(*engine, kClassNew, "cTexgfx", {300}), 0);
    EXPECT_EQ(engine->texgfx.At(0)->object, 44);
    // The first image is due 10 ticks after creation, 5000 + 10, and the deform below behaves
    // alike. A framer is due at once, at 5000, with its interval of 10 held separately.
    EXPECT_EQ(engine->texgfx.At(0)->nextImageTick, 5010);
    EXPECT_EQ(Ask(*engine, kClassNew, "cDeform", {3}), 0);
    EXPECT_EQ(engine->deforms.At(0)->object, 3);
    EXPECT_EQ(engine->deforms.At(0)->nextTick, 5010u);
    EXPECT_EQ(Ask(*engine, kClassNew, "cFramer", {-1}), 0);
    EXPECT_EQ(engine->framers.At(0)->nextTick, 5000u);
    EXPECT_EQ(engine->framers.At(0)->interval, 10);
    EXPECT_EQ(Ask(*engine, kClassNew, "cParticle", {2}), 0);
    EXPECT_EQ(engine->particles.At(0)->object, 2);
    EXPECT_EQ(engine->particles.At(0)->total, 50);
    EXPECT_EQ(Ask(*engine, kClassNew, "cFlare", {-1}), 0);
    EXPECT_EQ(engine->flares.At(0)->object, -1);
    EXPECT_EQ(engine->flares.At(0)->test, 2);
    EXPECT_EQ(Ask(*engine, kClassNew, "cWater", {6}), 0);
    EXPECT_EQ(engine->waters.At(0)->object, 6);
    EXPECT_EQ(engine->waters.At(0)->gridSize, 16);
    EXPECT_EQ(Ask(*engine, kClassNew, "cFluide", {6}), 0);
    EXPECT_EQ(engine->fluids.At(0)->object, 6);
    EXPECT_EQ(engine->fluids.At(0)->duration, 2000);
    for (const char* name : {"cShadow", "cCSG", "cTexgfx", "cDeform", "cFramer", "cParticle", "cFlare", "cWater",
                             "cFluide"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Ask(*engine, kClassDelete, name, {0}), 1);
    }
    // Slot 0 was emptied in each table. Shadows 1 and 2 are still live, so that count stays 3; the
    // tables summed below held one record each and fall to 0.
    EXPECT_EQ(engine->shadows.count, 3);
    EXPECT_EQ(engine->csgs.count + engine->texgfx.count + engine->deforms.count + engine->framers.count, 0);
}

TEST(LifecycleCommands, StatusAnswersFlagsAndZeroForEmptyOrOutOfRangeSlots) {
    auto engine = MakeHeadlessEngine();
    Ask(*engine, kClassNew, "cTexgfx", {0});
    engine->texgfx.At(0)->active = true;
    // Status knows this class as "cTextgfx", while new and delete use "cTexgfx". Existing scripts
    // depend on both spellings, so neither can be changed alone.
    EXPECT_EQ(Ask(*engine, kClassStatus, "cTextgfx", {0}), 1);
    int answer = 0;
    int result = 0;
    answer = RunCommand(*engine, kClassStatus, "cTexgfx", {0}, &result);
    EXPECT_EQ(answer, 1);   // status spells it with a t
    // Covers an empty slot, a negative one, 999, which is one past the last slot a framer can get,
    // and 1e10, which does not fit a 32-bit integer. Status must answer 0 for each, and delete
    // still answers 1.
    for (float slot : {1.0f, -1.0f, 999.0f, 1e10f}) {
        EXPECT_EQ(Ask(*engine, kClassStatus, "cTextgfx", {slot}), 0);
        EXPECT_EQ(Ask(*engine, kClassStatus, "cObject", {slot}), 0);
        EXPECT_EQ(Ask(*engine, kClassStatus, "cObjPX", {slot}), 0);
        EXPECT_EQ(Ask(*engine, kClassDelete, "cObject", {slot}), 1);
    }
    Ask(*engine, kClassNew, "cCSG", {1, 2});
    EXPECT_EQ(Ask(*engine, kClassStatus, "cCSG", {0}), 0);
}

TEST(LifecycleCommands, CameraStatusAfterPosition) {
    auto engine = MakeHeadlessEngine();
    RunCommand(*engine, kClassScene, "position", {10, 20, 30});
    // Camera x and y come back with their sign turned and z does not: position 10, 20, 30 reads as
    // -10, -20, 30.
    EXPECT_EQ(Ask(*engine, kClassStatus, "cCamPX"), -10);
    EXPECT_EQ(Ask(*engine, kClassStatus, "cCamPY"), -20);
    EXPECT_EQ(Ask(*engine, kClassStatus, "cCamPZ"), 30);
    engine->inputState = 27;
    // Answers 1 when the argument equals the engine's current inputState, so 27 matches and 28
    // does not.
    EXPECT_EQ(Ask(*engine, kClassStatus, "keystate", {27}), 1);
    EXPECT_EQ(Ask(*engine, kClassStatus, "keystate", {28}), 0);
}

TEST(LifecycleCommands, LoadTriesTheExtensionsInOrder) {
    TempDir dir;
    auto engine = MakeHeadlessEngine();
    engine->dataPath = dir.path;
    // The .gfx file is valid and the .3ds file beside it is not. Getting slot 0 with 4 vertices
    // shows that .gfx is tried first.
    dir.Write("both.gfx", SquareCache(*engine));
    dir.Write("both.3ds", std::string("not a model"));
    dir.Write("tri.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    dir.Write("shader.frag", std::string("void main() {}\n"));
    dir.Write("picture.png", std::string("not an image"));

    const int slot = Ask(*engine, kClassLoad, "both");
    EXPECT_EQ(slot, 0);
    ASSERT_NE(engine->ObjectAt(0), nullptr);
    EXPECT_EQ(engine->ObjectAt(0)->name, "both");
    ASSERT_EQ(engine->ObjectAt(0)->meshGroupCount, 1);
    EXPECT_EQ(engine->ObjectAt(0)->meshGroups[0].vertexCount, 4);
    EXPECT_EQ(Ask(*engine, kClassLoad, "tri"), 1);
    EXPECT_EQ(engine->ObjectAt(1)->meshGroups[0].vertexCount, 3);
    EXPECT_EQ(engine->objects.count, 2);
    EXPECT_EQ(Ask(*engine, kClassLoad, "shader"), -1);   // the GLSL loader's answer
    // This 0 is no slot number, since slot 0 already holds "both". The object count, still 2
    // below, shows that nothing was added.
    EXPECT_EQ(Ask(*engine, kClassLoad, "picture"), 0);   // no image could be read
    int result = 0;
    // With no file under any extension the command itself counts as unrecognised, unlike a file
    // that is found but cannot be read.
    EXPECT_EQ(RunCommand(*engine, kClassLoad, "nothing", {-1}, &result), 1);
    EXPECT_EQ(engine->objects.count, 2);

    // Status of a loaded object, then delete: the slot is free again.
    engine->ObjectAt(1)->position[0] = 3.7f;
    engine->ObjectAt(1)->rotation[2] = -45.5f;
    // Status answers whole numbers and drops the fraction toward zero: 3.7 gives 3 and -45.5 gives
    // -45, not -46.
    EXPECT_EQ(Ask(*engine, kClassStatus, "cObjPX", {1}), 3);
    EXPECT_EQ(Ask(*engine, kClassStatus, "cObjRZ", {1}), -45);
    engine->ObjectAt(1)->active = true;
    EXPECT_EQ(Ask(*engine, kClassStatus, "cObject", {1}), 1);
    EXPECT_EQ(Ask(*engine, kClassDelete, "cObject", {1}), 1);
    EXPECT_EQ(engine->objects.count, 1);
    // Slot 1 is handed out again, which shows that delete emptied it and did not merely hide the
    // object.
    EXPECT_EQ(Ask(*engine, kClassLoad, "tri"), 1);
}

TEST(LifecycleCommands, LoadIntoAFullTableAnswersMinusOne) {
    TempDir dir;
    auto engine = MakeHeadlessEngine();
    engine->dataPath = dir.path;
    dir.Write("tri.obj", std::string("v 0 0 0\n"));
    // Fills the table directly, without loading files, so that the load below finds no free slot.
    // It is still recognised, and -1 is its result.
    for (int i = 0; i < kEntitySlots; ++i) engine->objects.Put(i, std::make_unique<SceneObject>(*engine));
    EXPECT_EQ(Ask(*engine, kClassLoad, "tri"), -1);
}

TEST(LifecycleCommands, DeleteAllCleansUpAndCsgDeletionFreesItsObjects) {
    TempDir dir;
    auto engine = MakeHeadlessEngine();
    engine->dataPath = dir.path;
    dir.Write("tri.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    Ask(*engine, kClassLoad, "tri");
    Ask(*engine, kClassLoad, "tri");
    Ask(*engine, kClassNew, "cCSG", {0, 1});
    // Set by hand to stand for objects taken over by a CSG. Deleting the CSG must clear the flag
    // on both operands, or they would stay marked as owned by a record that is gone.
    engine->ObjectAt(0)->csgOwned = engine->ObjectAt(1)->csgOwned = true;
    Ask(*engine, kClassDelete, "cCSG", {0});
    EXPECT_FALSE(engine->ObjectAt(0)->csgOwned);
    EXPECT_FALSE(engine->ObjectAt(1)->csgOwned);
    Ask(*engine, kClassNew, "cLight", {-1});
    Ask(*engine, kClassNew, "cBloom");
    // Covers slot tables and single effects alike: two objects, a light and the bloom are alive at
    // this point.
    EXPECT_EQ(Ask(*engine, kClassDelete, "all"), 1);
    EXPECT_EQ(engine->objects.count, 0);
    EXPECT_EQ(engine->lights.count, 0);
    EXPECT_FALSE(engine->bloom);
}

TEST(LifecycleCommands, UnknownNamesAreNotRecognised) {
    auto engine = MakeHeadlessEngine();
    int result = 0;
    for (int classCode : {kClassDelete, kClassNew, kClassStatus})
        EXPECT_EQ(RunCommand(*engine, classCode, "cNothing", {0}, &result), 1) << classCode;
    // Delete and status accept "cObject" but new does not, since objects come into being through
    // load.
    EXPECT_EQ(RunCommand(*engine, kClassNew, "cObject", {0}, &result), 1);
}

TEST(LifecycleCommands, PostedWithWaitingTheScriptGetsTheSlot) {
    auto engine = MakeHeadlessEngine();
    // The slot number here travels back through posting and waiting, the way a script receives it,
    // instead of straight from RunCommand.
    EXPECT_EQ(PostAndWait(*engine, kClassNew, "cFramer", {-1}), 0);
    EXPECT_EQ(PostAndWait(*engine, kClassNew, "cFramer", {-1}), 1);
    EXPECT_EQ(PostAndWait(*engine, kClassStatus, "cFramer", {0}), 0);
}
