#include "animation/deformers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/script_poster.h"

namespace {
constexpr int kObject = 2;

// Two mesh groups: a triangle with two face groups of different colours, and a second triangle
// with one more. Vertex 1 of the first group sits at (2, 3, 4).
MeshGroup Group(float r) {
    MeshGroup group;
    group.vertices = {0, 0, 0, 2, 3, 4, 0, 1, 0};
    group.texCoords.assign(6, 0.0f);
    group.vertexCount = group.texCoordCount = 3;
    group.faceGroups.resize(2);
    for (FaceGroup& faces : group.faceGroups) {
        faces.indices = {0, 1, 2};
        faces.faceCount = 1;
        faces.diffuse[0] = r;
        faces.diffuse[1] = 0.5f;
        faces.diffuse[2] = 0.25f;
        faces.diffuse[3] = 1.0f;
        r += 0.1f;
    }
    group.faceGroupCount = 2;
    return group;
}

struct Deformers : ::testing::Test {
    Engine engine;
    SceneObject* object = nullptr;
    int slot = -1;

    void SetUp() override {
        engine.frameTick = 70000;
        AddObject(true);
        int result = -9;
        ASSERT_EQ(RunCommand(engine, kClassNew, "cDeform", {float(kObject)}, &result), 0);
        slot = result;
        ASSERT_NE(engine.deforms.At(slot), nullptr);
    }

    void AddObject(bool withMesh) {
        auto made = std::make_unique<SceneObject>(engine);
        if (withMesh) {
            made->meshGroups.push_back(Group(0.1f));
            made->meshGroups.push_back(Group(0.6f));
            made->meshGroupCount = 2;
        }
        ComputeBounds(*made);
        made->RebuildMatrix();
        ComputeNormals(*made);
        made->active = true;
        object = made.get();
        engine.objects.Put(kObject, std::move(made));
    }

    Deformer& deformer() { return *engine.deforms.At(slot); }

    int Run(const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(engine, kClassDeform, name, args);
    }

    // Steps `count` times, each call `ms` after the previous one.
    void Step(int count = 1, std::uint32_t ms = 10) {
        for (int i = 0; i < count; ++i) {
            engine.frameTick += ms;
            UpdateDeformers(engine);
        }
    }

    const float* Vertex1() const { return &object->meshGroups[0].vertices[3]; }
};
}

TEST_F(Deformers, EachEffectAsItsTableSays) {
    struct Case {
        const char* name;
        std::vector<float> rates;
        int steps;
        float vertex[3];     // vertex 1 of the first group afterwards
        float position[3];   // engine coordinates
        float rotation[3];
    };
    const Case cases[] = {
        // Factors grow before they apply: x 1.01, then x 1.01 x 1.02.
        {"scale", {1, 1, 1, 0.01f}, 1, {2 * 1.01f, 3 * 1.01f, 4 * 1.01f}, {0, 0, 0}, {0, 0, 0}},
        {"scale", {1, 1, 1, 0.01f}, 2, {2 * 1.01f * 1.02f, 3 * 1.01f * 1.02f, 4 * 1.01f * 1.02f}, {0, 0, 0}, {0, 0, 0}},
        {"scale", {1.01f, 1, 1, 0}, 3, {2 * 1.01f * 1.01f * 1.01f, 3, 4}, {0, 0, 0}, {0, 0, 0}},
        // A zero factor is never stepped and flattens the object along its axis.
        {"scale", {0, 1, 1, 0.5f}, 2, {0, 3 * 1.5f * 2.0f, 4 * 1.5f * 2.0f}, {0, 0, 0}, {0, 0, 0}},
        {"spin", {1, 2, 3}, 2, {2, 3, 4}, {0, 0, 0}, {2, 4, -6}},
        {"position", {1, 2, 3}, 3, {2, 3, 4}, {3, 6, -9}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " x" << c.steps);
        AddObject(true);
        Run("setobject", {float(kObject), 10});
        EXPECT_EQ(Run(c.name, c.rates), 0);
        Run("active", {1});
        object->changed = false;
        Step(c.steps);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(Vertex1()[axis], c.vertex[axis]) << "vertex " << axis;
            EXPECT_FLOAT_EQ(object->position[axis], c.position[axis]) << "position " << axis;
            EXPECT_FLOAT_EQ(object->rotation[axis], c.rotation[axis]) << "rotation " << axis;
        }
        EXPECT_FLOAT_EQ(object->modelMatrix[12], c.position[0]);
        EXPECT_FLOAT_EQ(object->modelMatrix[14], c.position[2]);
        EXPECT_TRUE(object->changed);
        RunCommand(engine, kClassDelete, "cDeform", {float(slot)});
        RunCommand(engine, kClassNew, "cDeform", {float(kObject)});
    }
}

TEST_F(Deformers, ScalingRebuildsBoundsAndNormals) {
    Run("scale", {1, 1, 0, 1});
    Run("active", {1});
    Step();
    // Flattened in z: every vertex has z 0, so the face normal is the plane's.
    EXPECT_EQ(object->meshGroups[0].vertices[5], 0.0f);
    EXPECT_FLOAT_EQ(object->localBox[0][1], 6.0f);   // max y: 3 x 2
    EXPECT_FLOAT_EQ(object->worldBox[0][2], 0.0f);
    EXPECT_FLOAT_EQ(std::abs(object->meshGroups[0].faceGroups[0].faceNormals[2]), 1.0f);
}

TEST_F(Deformers, BlendGivesEveryMaterialTheFirstOnesColour) {
    Run("blend", {0.1f, -0.2f, 0.25f, -0.25f});
    Run("active", {1});
    Step();
    const float expected[4] = {0.2f, 0.3f, 0.5f, 0.75f};
    for (const MeshGroup& group : object->meshGroups) {
        for (const FaceGroup& faces : group.faceGroups) {
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(faces.diffuse[i], expected[i]) << i;
            EXPECT_TRUE(faces.transparent);
        }
    }
    EXPECT_TRUE(object->hasTransparency);
    // Not clamped: five more steps take alpha below 0 and blue above 1.
    Step(5);
    EXPECT_FLOAT_EQ(object->meshGroups[1].faceGroups[1].diffuse[3], -0.5f);
    EXPECT_FLOAT_EQ(object->meshGroups[1].faceGroups[1].diffuse[2], 1.75f);
}

TEST_F(Deformers, OpaqueBlendLeavesTheMaterialsInTheOpaquePass) {
    Run("blend", {0, 0, 0, 0});
    Run("active", {1});
    Step();
    EXPECT_FLOAT_EQ(object->meshGroups[1].faceGroups[0].diffuse[0], 0.1f);
    EXPECT_FALSE(object->meshGroups[1].faceGroups[0].transparent);
    EXPECT_FALSE(object->hasTransparency);
}

TEST_F(Deformers, AllFourRunInOneStep) {
    Run("scale", {2, 1, 1, 0});
    Run("blend", {0, 0, 0, -0.5f});
    Run("spin", {0, 90, 0});
    Run("position", {5, 0, 0});
    Run("active", {1});
    Step();
    EXPECT_FLOAT_EQ(Vertex1()[0], 4.0f);
    EXPECT_FLOAT_EQ(object->meshGroups[0].faceGroups[1].diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(object->rotation[1], 90.0f);
    EXPECT_FLOAT_EQ(object->position[0], 5.0f);
    // The world box holds the scaled mesh turned and moved: x 0..4 along -z, shifted by 5 in x.
    float minZ = 1e9f, maxX = -1e9f;
    for (const auto& corner : object->worldBox) {
        minZ = std::min(minZ, corner[2]);
        maxX = std::max(maxX, corner[0]);
    }
    EXPECT_NEAR(minZ, -4.0f, 1e-4f);
    EXPECT_NEAR(maxX, 9.0f, 1e-4f);   // z 0..4 turned onto x
}

TEST_F(Deformers, AnObjectWithoutMeshGroupsOnlyMoves) {
    AddObject(false);
    Run("scale", {2, 2, 2, 1});
    Run("blend", {0, 0, 0, -0.5f});
    Run("spin", {1, 0, 0});
    Run("position", {0, 1, 0});
    Run("active", {1});
    Step(3);
    EXPECT_TRUE(object->meshGroups.empty());
    EXPECT_FALSE(object->hasTransparency);
    EXPECT_FLOAT_EQ(object->rotation[0], 3.0f);
    EXPECT_FLOAT_EQ(object->position[1], 3.0f);
}

TEST_F(Deformers, NothingHappensWithoutAnActiveObject) {
    struct Case {
        const char* what;
        float object;   // the deformer's object index
        bool objectActive;
    };
    const Case cases[] = {{"inactive object", kObject, false}, {"empty slot", 5, true}, {"negative", -1, true},
                          {"past the table", 999, true}, {"negative in 16 bits", 40000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddObject(true);
        object->active = c.objectActive;
        Run("setobject", {c.object, 10});
        Run("position", {1, 0, 0});
        Run("active", {1});
        const std::uint32_t due = deformer().nextTick;
        Step(3);
        EXPECT_EQ(object->position[0], 0.0f);
        EXPECT_EQ(deformer().nextTick, due);
    }
    // 65538 is 2 once cut to 16 bits: that one is the object.
    Run("setobject", {65538, 10});
    EXPECT_EQ(deformer().object, kObject);
    Step();
    EXPECT_EQ(object->position[0], 1.0f);
    Run("active", {0});
    Step();
    EXPECT_EQ(object->position[0], 1.0f);
}

TEST_F(Deformers, PacingFollowsTheIntervalAndTheFrames) {
    Run("position", {1, 0, 0});
    Run("active", {1});
    // Created at 70000 with its first step due at 70010.
    Step(1, 5);
    EXPECT_EQ(object->position[0], 0.0f);
    Step(1, 5);
    EXPECT_EQ(object->position[0], 1.0f);
    // Interval 10 at 50 frames a second: one step per frame, 50 a second, not 100.
    Step(50, 20);
    EXPECT_EQ(object->position[0], 51.0f);
    // "object" without an interval: 0, a step at every call, even within one tick.
    Run("objects", {kObject});
    EXPECT_EQ(deformer().interval, 0);
    Step(1, 10);
    Step(3, 0);
    EXPECT_EQ(object->position[0], 55.0f);
    Run("speed", {100000});   // 16 bits: -31072, so every call is due
    EXPECT_EQ(deformer().interval, -31072);
    Step(2, 1);
    EXPECT_EQ(object->position[0], 57.0f);
}

TEST_F(Deformers, CommandsInTableOrder) {
    struct Case { const char* name; int answer; };
    const Case cases[] = {{"active", 0}, {"setobject", 0}, {"speed", 0}, {"spin", 0}, {"position", 0},
                          {"blend", 0}, {"scale", 0}, {"rotation", 1}, {"color", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.name, {kObject, 1, 1, 1}), c.answer);
    }
    EXPECT_TRUE(deformer().spinOn && deformer().moveOn && deformer().blendOn && deformer().scaleOn);
    EXPECT_FLOAT_EQ(deformer().scaleStep, 1.0f);
    EXPECT_FLOAT_EQ(deformer().scale[0], float(kObject));
    EXPECT_FLOAT_EQ(deformer().blendRate[3], 1.0f);
    // "spinscale" is "spin": the first row found wins.
    Run("spinscale", {7, 8, 9, 10});
    EXPECT_FLOAT_EQ(deformer().spinRate[2], 9.0f);
    EXPECT_FLOAT_EQ(deformer().scaleStep, 1.0f);
}
