#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>

#include "core/engine.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/picking.h"
#include "core/windowed_engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/gl_context.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
constexpr int kKeyC = 67, kKeyUp = 38;

// A 2 x 2 x 2 cube object (one mesh group) centred at engine position (x, y, z), active and
// shown, with its group marked visible by the view test.
SceneObject& AddCube(Engine& engine, int slot, float x, float y, float z) {
    MeshGroup group;
    for (int i = 0; i < 8; ++i) {
        group.vertices.push_back(i & 1 ? 1.0f : -1.0f);
        group.vertices.push_back(i & 2 ? 1.0f : -1.0f);
        group.vertices.push_back(i & 4 ? 1.0f : -1.0f);
    }
    group.vertexCount = 8;
    group.visible = 1;
    SceneObject& cube = PutObject(engine, slot, std::move(group), x, y, z);
    cube.visible = 1;
    return cube;
}

// The picture the pick reads: a 64 x 64 window, a 60 degree camera at the origin looking down
// -z, and whatever depth the test draws.
struct PickingGl : ::testing::Test {
    GlContext gl;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        ASSERT_TRUE(gl.Create(64, 64)) << "no GL context (is Xvfb running?)";
        engine = std::make_unique<Engine>();
        engine->window = gl.window;
        engine->running = 1;
        engine->width = engine->height = 64;
        engine->viewport[2] = engine->viewport[3] = 64;
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        if (engine) engine->window = nullptr;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // The front face of a cube centred at (x, 0, z): a square at z + 1, under the current modelview.
    void DrawFrontFace(float z, float x = 0) {
        glBegin(GL_QUADS);
        glVertex3f(x - 1, -1, z + 1);
        glVertex3f(x + 1, -1, z + 1);
        glVertex3f(x + 1, 1, z + 1);
        glVertex3f(x - 1, 1, z + 1);
        glEnd();
        glFinish();
    }

    int Selection() {
        int result = -9;
        EXPECT_EQ(RunCommand(*engine, kClassStatus, "selection", {}, &result), 0);
        return result;
    }
};
}

TEST_F(PickingGl, FindsTheObjectAtTheCentreAndNothingOnTheBackground) {
    AddCube(*engine, 0, 20, 0, -10);   // off to the side, never under the centre
    AddCube(*engine, 1, 0, 0, -10);
    AddCube(*engine, 2, 0, 0, -10);    // same place, later slot
    EXPECT_EQ(Pick(*engine), -1);      // far plane only
    EXPECT_EQ(Selection(), -1);

    DrawFrontFace(-10);
    EXPECT_EQ(Pick(*engine), 1);
    EXPECT_EQ(Selection(), 1);

    engine->objects.At(1)->active = false;
    EXPECT_EQ(Pick(*engine), 2);
    engine->objects.At(2)->visible = 0;
    EXPECT_EQ(Pick(*engine), -1);
}

TEST_F(PickingGl, PickUsesTheCurrentCameraTransform) {
    AddCube(*engine, 0, 5, 0, -10);
    glTranslatef(-5, 0, 0);   // camera moved 5 to the right
    DrawFrontFace(-10, 5);
    glLoadIdentity();
    EXPECT_EQ(Pick(*engine), -1);   // same depth, but unprojected without the camera move
    glTranslatef(-5, 0, 0);
    EXPECT_EQ(Pick(*engine), 0);
}

TEST_F(PickingGl, KeyCFocusesThePickedObject) {
    AddCube(*engine, 4, 0, 0, -10);
    OnKey(*engine, kKeyC, true);
    EXPECT_EQ(engine->focus, -1);   // nothing drawn yet
    DrawFrontFace(-10);
    OnKey(*engine, kKeyC, true);
    EXPECT_EQ(engine->focus, 4);
    OnKey(*engine, kKeyC, true);
    EXPECT_EQ(engine->focus, -2);
    OnKey(*engine, kKeyC, true);
    EXPECT_EQ(engine->focus, -1);
}

TEST(Picking, NoContextPicksNothing) {
    Engine engine;
    AddCube(engine, 0, 0, 0, 0);
    EXPECT_EQ(Pick(engine), -1);
}

TEST(Collision, EachAxisIsUndoneOnlyWhenItAloneWouldEnterTheBox) {
    // The cube spans x, y -1..1 and z -11..-9; grown by one unit: x, y -2..2, z -12..-8.
    // Positions are world points; the camera stores them negated.
    struct Case {
        const char* what;
        float from[3], to[3], expected[3];
    };
    const Case cases[] = {
        {"head on along z", {0, 0, -5}, {0, 0, -10}, {0, 0, -5}},
        {"slides along x", {0.5f, 0, -5}, {1.5f, 0, -10}, {1.5f, 0, -5}},
        {"blocked along x", {-5, 0, -10}, {0, 0, -10}, {-5, 0, -10}},
        {"blocked along y from above", {0, 5, -10}, {0, 1, -10}, {0, 5, -10}},
        {"outside the grown box", {0, 0, -5}, {0, 0, -7.9f}, {0, 0, -7.9f}},
        {"border of the grown box is outside", {-5, 0, -10}, {-2, 0, -10}, {-2, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        AddCube(engine, 3, 0, 0, -10);
        float previous[3];
        for (int axis = 0; axis < 3; ++axis) {
            previous[axis] = -c.from[axis];
            engine.cameraPosition[axis] = -c.to[axis];
        }
        CollisionStep(engine, previous);
        for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(-engine.cameraPosition[axis], c.expected[axis]);
    }
}

TEST(Collision, OnlyShownObjectsAndGroupsBlock) {
    struct Case {
        bool active, visible, groupVisible, blocks;
    };
    const Case cases[] = {
        {true, true, true, true}, {false, true, true, false}, {true, false, true, false}, {true, true, false, false}};
    for (const Case& c : cases) {
        Engine engine;
        SceneObject& cube = AddCube(engine, 0, 0, 0, -10);
        cube.active = c.active;
        cube.visible = c.visible;
        cube.meshGroups[0].visible = c.groupVisible;
        const float previous[3] = {0, 0, 5};
        engine.cameraPosition[2] = 10;
        CollisionStep(engine, previous);
        EXPECT_EQ(engine.cameraPosition[2], c.blocks ? 5.0f : 10.0f);
    }
}

TEST(Collision, UpKeyWalksIntoABoxOnlyWithCollideOff) {
    for (int collide : {1, 0}) {
        SCOPED_TRACE(collide);
        auto engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AddCube(*engine, 0, 0, 0, -10);
        RunCommand(*engine, kClassScene, "collide", {float(collide)});
        EXPECT_EQ(engine->collide, collide);
        engine->moveSpeed = 5;
        engine->cameraPosition[2] = 5;   // world z -5, looking down -z
        OnKey(*engine, kKeyUp, true);
        EXPECT_FLOAT_EQ(engine->cameraPosition[2], collide ? 5.0f : 10.0f);
    }
}

TEST(TurnObject, AddsToTheRotationAndRebuildsTheMatrix) {
    Engine engine;
    SceneObject& cube = AddCube(engine, 0, 0, 0, 0);
    cube.changed = false;
    TurnObject(engine, 0, 0, 90);
    EXPECT_EQ(cube.rotation[1], 90.0f);
    EXPECT_NEAR(cube.modelMatrix[8], 1.0f, 1e-6f);
    EXPECT_TRUE(cube.changed);
    TurnObject(engine, 0, 10, 0);
    EXPECT_EQ(cube.rotation[0], 10.0f);
    cube.changed = false;
    TurnObject(engine, 0, 0, 0);
    EXPECT_FALSE(cube.changed);
    for (int slot : {1, -1, 999, 100000}) TurnObject(engine, slot, 5, 5);
}

// An object made ready while switched off, then left alone while nothing moves, is drawn and
// pickable in the frame after "active" switches it on; the same holds when "test" switches the
// view test off for an object the last test had found outside the view.
TEST(PickingAfterSwitching, AnObjectSwitchedOnAfterStillFramesIsDrawnAndPicked) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    MeshGroup square = SquareGroup(-4, 4);
    for (float& c : square.faceGroups[0].diffuse) c = 1;
    SceneObject& object = PutObject(engine, 5, std::move(square), 0, 0, -10);
    object.active = false;
    for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(run.Frame());
    std::uint8_t before[4];
    ReadPixel(600, 400, before);
    EXPECT_EQ(before[0], 0) << "nothing is drawn while the object is off";

    EXPECT_EQ(RunCommand(engine, kClassObject, "active", {5, 1}), 0);
    ASSERT_TRUE(BeginFrame(engine));
    DrawScene(engine);
    std::uint8_t after[4];
    ReadPixel(600, 400, after);
    EndFrame(engine);
    EXPECT_GT(after[0], 200) << "the object is drawn in the next frame";
    int selected = -9;
    RunCommand(engine, kClassStatus, "selection", {}, &selected);
    EXPECT_EQ(selected, 5);

    // Behind the camera the view test hides it; switching the test off shows it at once.
    object.position[2] = 10;
    object.RebuildMatrix();
    object.changed = true;
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(object.visible, 0);
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(run.Frame());
    EXPECT_EQ(RunCommand(engine, kClassObject, "test", {5, 0}), 0);
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(object.visible, 1);
}
