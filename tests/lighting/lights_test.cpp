/*
 * Drives the light slots with script commands and reads the outcome from three places: the
 * engine's light records, GL's own light state, and in one test a drawn pixel. The fixture makes
 * the GL context first and then hands its window to the engine, so commands reach live GL state. A
 * test creates a light before commanding it, because commands address a light by its slot, and
 * calls PlaceLights where a frame would. The last test uses no context and looks at the records
 * alone.
 */
#include "lighting/lights.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "scene/scene_object.h"
#include "support/gl_context.h"
#include "support/script_poster.h"

namespace {
// An engine record drawing into a small hidden window: the light code sends its state to the
// real GL of the test context.
struct LightsGl : ::testing::Test {
    GlContext gl;
    // Declared after gl, so it is destroyed before gl when the fixture goes away.
    std::unique_ptr<Engine> engine;

    // If the context cannot be made, ASSERT_TRUE returns here and engine stays null. GoogleTest
    // still runs TearDown then, which is why TearDown tests the pointer.
    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context (is Xvfb running?)";
        engine = std::make_unique<Engine>();
        engine->window = gl.window;
        // With identity matrices a light position reads back as it was sent, and the corners at -1
        // and 1 in DrawLitSquare land on the window's edges. The modelview matrix is left current
        // for the later glTranslatef.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override {
        if (engine) engine->window = nullptr;   // the context belongs to the fixture
        // GL keeps an error flag until it is read, so this catches a bad call made earlier in the
        // test.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    int New(float object = -1) {
        // -9 is neither a slot number nor the -1 given when the slots are full, so a command that
        // leaves result unwritten shows up.
        int result = -9;
        EXPECT_EQ(RunCommand(*engine, kClassNew, "cLight", {object}, &result), 0);
        return result;
    }
    void Delete(int slot) { RunCommand(*engine, kClassDelete, "cLight", {float(slot)}); }
    int Command(int slot, const char* name, std::vector<float> args = {}) {
        // The slot goes in front, so a command's own values start at index 1: position {1, 2, 3}
        // for slot 0 is sent as {0, 1, 2, 3}.
        args.insert(args.begin(), float(slot));
        int result = -9;
        const int answer = RunCommand(*engine, kClassLight, name, args, &result);
        EXPECT_EQ(result, 0);
        return answer;
    }
    int Status(int slot) {
        int result = -9;
        RunCommand(*engine, kClassStatus, "cLight", {float(slot)}, &result);
        return result;
    }

    SceneObject& AddObject(int slot, float x, float y, float z) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->active = true;
        object->visible = 1;
        object->position[0] = x, object->position[1] = y, object->position[2] = z;
        // Taken before the move, which empties the pointer. The reference holds as long as the
        // object stays in its slot.
        SceneObject& added = *object;
        engine->objects.Put(slot, std::move(object));
        return added;
    }
};

void ExpectLight(GLenum light, GLenum parameter, std::vector<float> expected) {
    // GL writes one, three or four floats depending on the parameter, so there is room for four,
    // and just the expected ones are compared. -7 marks a component GL did not write.
    float value[4] = {-7, -7, -7, -7};
    glGetLightfv(light, parameter, value);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(value[i], expected[i]) << "component " << i;
}

// A white lit square over the whole window, facing the viewer; returns the red byte at the centre.
int DrawLitSquare() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glDisable(GL_LIGHTING);
    std::uint8_t rgba[4];
    ReadPixel(32, 32, rgba);
    return rgba[0];
}
}

TEST_F(LightsGl, NewLightIsOffUntilActive) {
    ASSERT_EQ(New(), 0);
    const Light* light = engine->lights.At(0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->object, -1);
    EXPECT_EQ(light->glLight, GL_LIGHT0);
    EXPECT_EQ(engine->lights.count, 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(Status(0), 0);
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {1, 1, 1, 1});
    // GL's own defaults for light 0 are black ambient and a directional position of (0, 0, 1, 0),
    // so these values show that creation sent its own.
    ExpectLight(GL_LIGHT0, GL_AMBIENT, {1, 1, 1, 1});
    ExpectLight(GL_LIGHT0, GL_SPECULAR, {1, 1, 1, 1});
    ExpectLight(GL_LIGHT0, GL_POSITION, {1, 1, 1, 1});
    GLboolean localViewer = GL_FALSE;
    glGetBooleanv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    EXPECT_TRUE(localViewer);
    // With the light off, GL's default global ambient is what remains: 0.2 times the default
    // material's 0.2 is 0.04, about 10 of 255.
    const int dark = DrawLitSquare();
    EXPECT_LT(dark, 30);

    EXPECT_EQ(Command(0, "active", {1}), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(Status(0), 1);
    // GL lights the four corners and interpolates between them. With the default material and the
    // light at (1, 1, 1), the centre comes to about 197 or 152, depending on which diagonal splits
    // the square.
    EXPECT_GT(DrawLitSquare(), 150);

    EXPECT_EQ(Command(0, "active", {0}), 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(DrawLitSquare(), dark);

    EXPECT_EQ(Command(0, "active", {0.25f}), 0);   // any non-zero value
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // Deleted while still on: the GL light has to be switched off too, or it would go on lighting
    // the scene without a record.
    Delete(0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(engine->lights.count, 0);
}

TEST_F(LightsGl, FreeLightPositionIsNegatedInZAndResentEachFrame) {
    ASSERT_EQ(New(), 0);
    EXPECT_EQ(Command(0, "position", {1, 2, 3}), 0);
    const Light& light = *engine->lights.At(0);
    EXPECT_EQ(light.position[2], -3.0f);
    // A w of 1 makes this a point light; 0 would turn it into a direction.
    EXPECT_EQ(light.glPosition[3], 1.0f);
    ExpectLight(GL_LIGHT0, GL_POSITION, {1, 2, -3, 1});
    // The frame re-sends it under the camera of that frame.
    glTranslatef(10, 0, 0);
    // GL transforms a light position by the modelview matrix current when it is sent and stores
    // the result. Sending again after the translation gives 1 + 10 = 11; without that it would
    // still read 1.
    PlaceLights(*engine);
    ExpectLight(GL_LIGHT0, GL_POSITION, {11, 2, -3, 1});
}

TEST_F(LightsGl, AttachedLightFollowsItsObjectWhileItIsShown) {
    SceneObject& object = AddObject(2, 4, 5, -6);
    ASSERT_EQ(New(2), 0);
    EXPECT_EQ(Command(0, "position", {1, 2, 3}), 0);
    const Light& light = *engine->lights.At(0);
    EXPECT_EQ(light.position[2], 3.0f);   // engine coordinates already
    ExpectLight(GL_LIGHT0, GL_POSITION, {1, 2, 3, 1});
    PlaceLights(*engine);
    // The object's position replaces the commanded one, with z taken over unchanged.
    EXPECT_EQ(light.position[0], 4.0f);
    EXPECT_EQ(light.position[2], -6.0f);
    ExpectLight(GL_LIGHT0, GL_POSITION, {4, 5, -6, 1});

    // Hidden, inactive or missing objects leave the light where it was.
    object.position[0] = 40;
    // The object now stands at x = 40, so a light that wrongly followed it would read 40 instead
    // of 4.
    object.visible = 0;
    PlaceLights(*engine);
    object.visible = 1;
    object.active = false;
    PlaceLights(*engine);
    EXPECT_EQ(light.position[0], 4.0f);
    // Slot 7 holds no object, the next two lie far beyond the one that was added, and -2 is
    // negative. The command accepts them all, and PlaceLights must cope with them.
    for (float slot : {7.0f, 999.0f, 5000.0f, -2.0f}) {
        EXPECT_EQ(Command(0, "object", {slot}), 0);
        PlaceLights(*engine);
        EXPECT_EQ(light.position[0], 4.0f);
    }
    ExpectLight(GL_LIGHT0, GL_POSITION, {4, 5, -6, 1});

    // Detached, it stays until the next position.
    object.active = true;
    // The object is shown again at x = 40, so a light still attached to it would jump there.
    EXPECT_EQ(Command(0, "object", {-1}), 0);
    EXPECT_EQ(light.object, -1);
    PlaceLights(*engine);
    ExpectLight(GL_LIGHT0, GL_POSITION, {4, 5, -6, 1});
}

TEST_F(LightsGl, OnlyARealMoveInvalidatesTheViewButSwitchingAlwaysDoes) {
    SceneObject& object = AddObject(0, 0, 0, 0);
    ASSERT_EQ(New(), 0);
    struct Step {
        const char* name;
        std::vector<float> args;
        bool invalidates;
    };
    // The order matters, as a step is judged against the state left by the one before. Repeating
    // (1, 2, 3) is no move, while a change in z alone is; "active" counts even when the value
    // stays 1.
    const Step steps[] = {
        {"position", {1, 2, 3}, true},  {"position", {1, 2, 3}, false}, {"position", {1, 2, 4}, true},
        {"active", {1}, true},          {"active", {1}, true},          {"active", {0}, true},
        {"diffuse", {1, 0, 0}, false},  {"object", {0}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Both marks are cleared before the command, so what is read afterwards comes from this
        // step.
        object.changed = false;
        engine->matricesDirty = 0;
        EXPECT_EQ(Command(0, step.name, step.args), 0);
        EXPECT_EQ(object.changed, step.invalidates);
        EXPECT_EQ(engine->matricesDirty, step.invalidates ? 1 : 0);
    }
    // Attached: the frame's update moves it once, then re-applies the same place quietly.
    PlaceLights(*engine);
    // The last step attached the light to the object at the origin, so the first placement moved
    // it there from (1, 2, -4). The second finds it in place and must leave the object unmarked.
    object.changed = false;
    PlaceLights(*engine);
    EXPECT_FALSE(object.changed);
}

TEST_F(LightsGl, FreedSlotIsReusedAndDrivesItsOwnGlLight) {
    EXPECT_EQ(New(), 0);
    EXPECT_EQ(New(), 1);
    EXPECT_EQ(New(), 2);
    Delete(1);
    // count is one more than the highest slot in use, not the number of lights: slots 0 and 2
    // remain, so it stays 3.
    EXPECT_EQ(engine->lights.count, 3);
    EXPECT_EQ(engine->lights.At(1), nullptr);
    EXPECT_EQ(Command(1, "active", {1}), 0);   // empty slot: nothing
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));

    // A new light takes the lowest free slot, and its GL light goes with the slot number.
    EXPECT_EQ(New(), 1);
    EXPECT_EQ(engine->lights.At(1)->glLight, GL_LIGHT1);
    EXPECT_EQ(Command(1, "active", {1}), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));

    Delete(2);
    EXPECT_EQ(engine->lights.count, 2);
    // Emptying slot 0 first leaves a gap below slot 1. Deleting 1 then has to bring count down
    // past both, to 0.
    Delete(0);
    Delete(1);
    EXPECT_EQ(engine->lights.count, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(LightsGl, EightSlotsAndNoMore) {
    for (int i = 0; i < kLightSlots; ++i) EXPECT_EQ(New(), i);
    EXPECT_EQ(New(), -1);
    EXPECT_EQ(engine->lights.count, kLightSlots);
    EXPECT_EQ(engine->lights.At(7)->glLight, GL_LIGHT7);
    // Slots outside the table are ignored like empty ones and answer 0.
    for (float slot : {8.0f, -1.0f, 1e9f}) EXPECT_EQ(Command(int(slot), "active", {1}), 0);
}

TEST_F(LightsGl, ColourAndSpotCommands) {
    ASSERT_EQ(New(), 0);
    const Light& light = *engine->lights.At(0);
    EXPECT_EQ(Command(0, "diffuse", {0.5f, 0.25f, 0.125f}), 0);
    EXPECT_EQ(Command(0, "ambient", {0.1f, 0.2f, 0.3f}), 0);
    EXPECT_EQ(Command(0, "specular", {0.7f, 0.8f, 0.9f}), 0);
    EXPECT_EQ(light.diffuse[1], 0.25f);
    // The command passes three colour values; the fourth is filled with 1.
    EXPECT_EQ(light.diffuse[3], 1.0f);
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {0.5f, 0.25f, 0.125f, 1});
    ExpectLight(GL_LIGHT0, GL_AMBIENT, {0.1f, 0.2f, 0.3f, 1});
    ExpectLight(GL_LIGHT0, GL_SPECULAR, {0.7f, 0.8f, 0.9f, 1});

    // The one value becomes the constant term and the other two are 0, so 2 halves the light at
    // whatever distance.
    EXPECT_EQ(Command(0, "attenuation", {2}), 0);
    ExpectLight(GL_LIGHT0, GL_CONSTANT_ATTENUATION, {2});
    ExpectLight(GL_LIGHT0, GL_LINEAR_ATTENUATION, {0});
    ExpectLight(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, {0});
    EXPECT_EQ(Command(0, "exponent", {8}), 0);
    ExpectLight(GL_LIGHT0, GL_SPOT_EXPONENT, {8});
    EXPECT_EQ(Command(0, "cutoff", {45}), 0);
    ExpectLight(GL_LIGHT0, GL_SPOT_CUTOFF, {45});
    EXPECT_EQ(Command(0, "direction", {0, 1, -1}), 0);   // z as given
    ExpectLight(GL_LIGHT0, GL_SPOT_DIRECTION, {0, 1, -1});

    // An unknown name answers 1 for an existing light, but 0 for an empty slot.
    EXPECT_EQ(Command(0, "blink", {1}), 1);
    EXPECT_EQ(Command(5, "blink", {1}), 0);
}

TEST(Lights, CommandsWithoutAContextTouchOnlyTheRecord) {
    Engine engine;
    EXPECT_EQ(CreateLight(engine, -1), 0);
    Light& light = *engine.lights.At(0);
    // LightCommand takes the same layout as the script arguments: index 0 is the slot, and the
    // values follow.
    const float position[] = {0, 1, 2, 3};
    EXPECT_EQ(LightCommand(light, "position", position), 0);
    EXPECT_EQ(light.position[2], -3.0f);
    const float on[] = {0, 1, 0, 0, 0};
    EXPECT_EQ(LightCommand(light, "active", on), 0);
    EXPECT_TRUE(light.active);
    // Nothing is compared afterwards; the check is that the call returns without a window to draw
    // in.
    PlaceLights(engine);
}
