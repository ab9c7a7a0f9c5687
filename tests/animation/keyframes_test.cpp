#include "animation/keyframes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/script_poster.h"

namespace {
constexpr int kObject = 4;

// An engine without a window, one small object in slot kObject and a framer made the way a
// script makes it; the tests step it by moving frameTick and calling UpdateFramers.
struct Framers : ::testing::Test {
    Engine engine;
    SceneObject* object = nullptr;
    Framer* framer = nullptr;
    int slot = -1;

    void SetUp() override {
        auto made = std::make_unique<SceneObject>(engine);
        MeshGroup group;
        group.vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0};
        group.texCoords.assign(6, 0.0f);
        group.vertexCount = group.texCoordCount = 3;
        made->meshGroups.push_back(group);
        made->meshGroupCount = 1;
        ComputeBounds(*made);
        made->RebuildMatrix();
        made->active = true;
        object = made.get();
        engine.objects.Put(kObject, std::move(made));
        engine.frameTick = 50000;
    }

    void New(float target) {
        int result = -9;
        ASSERT_EQ(RunCommand(engine, kClassNew, "cFramer", {target}, &result), 0);
        slot = result;
        framer = engine.framers.At(slot);
        ASSERT_NE(framer, nullptr);
    }

    int Run(const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(engine, kClassFramer, name, args);
    }

    // One call of the per-frame update, `ms` after the previous one.
    void Step(std::uint32_t ms = 10) {
        engine.frameTick += ms;
        UpdateFramers(engine);
    }

    std::vector<int> Frames() const {
        std::vector<int> frames;
        for (const Keyframe& key : framer->keys) frames.push_back(key.frame);
        return frames;
    }
};

// The cubic Hermite blend with the tangents "start" gives a two-key path: the first key's
// tangent is its own value, the key before the closing key keeps a zero tangent.
float TwoKeyValue(float s, float first, float second) {
    const float h00 = 1 - 3 * s * s + 2 * s * s * s, h01 = 3 * s * s - 2 * s * s * s;
    const float h10 = s - 2 * s * s + s * s * s;
    return h00 * first + h01 * second + h10 * first;
}
}

TEST_F(Framers, KeysFollowTotalAddkeyStartAndFrames) {
    New(kObject);
    Run("totalkeys", {3, 50});
    EXPECT_EQ(Frames(), (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(framer->keyCount, 3);
    EXPECT_EQ(framer->lastFrame, 100);
    Run("addkey", {20});
    EXPECT_EQ(Frames(), (std::vector<int>{0, 50, 100, 120}));

    Run("position", {3, 7, 8, 9});
    Run("rotation", {3, 10, 20, 30});
    Run("start");
    EXPECT_EQ(Frames(), (std::vector<int>{0, 50, 100, 120, 121}));
    EXPECT_EQ(framer->lastFrame, 121);
    EXPECT_EQ(framer->keyCount, 5);
    const Keyframe& closing = framer->keys.back();
    EXPECT_EQ(closing.position[0], 7.0f);
    EXPECT_EQ(closing.position[2], 9.0f);
    EXPECT_EQ(closing.rotation[1], 20.0f);
    EXPECT_TRUE(framer->prepared);
    EXPECT_TRUE(framer->active);
    EXPECT_EQ(framer->currentFrame, 0);

    // The closing key comes once; keys appended later come after it.
    Run("restart");
    Run("addkey", {10});
    Run("start");
    EXPECT_EQ(Frames(), (std::vector<int>{0, 50, 100, 120, 121, 131}));

    // "frames" moves a key but not the end of the animation.
    Run("frames", {1, 60});
    EXPECT_EQ(framer->keys[1].frame, 60);
    EXPECT_EQ(framer->lastFrame, 131);
    Run("frames", {6, 5});
    Run("frames", {-1, 5});
    Run("position", {6, 1, 1, 1});
    EXPECT_EQ(Frames(), (std::vector<int>{0, 60, 100, 120, 121, 131}));
}

TEST_F(Framers, TotalAndTotalkeysAreTheSameCommand) {
    for (const char* name : {"total", "totalkeys", "mytotals"}) {
        SCOPED_TRACE(name);
        New(kObject);
        EXPECT_EQ(Run(name, {2, 7}), 0);
        EXPECT_EQ(Frames(), (std::vector<int>{0, 7}));
        RunCommand(engine, kClassDelete, "cFramer", {float(slot)});
    }
}

TEST_F(Framers, TangentsOfStart) {
    New(kObject);
    Run("totalkeys", {5, 10});
    const float xs[5] = {1, 3, 7, 15, 31};
    for (int i = 0; i < 5; ++i) Run("position", {float(i), xs[i], 0, 0});
    Run("rotation", {2, 0, 40, 0});
    Run("trimpos", {0.5f});
    Run("trimangle", {0.25f});
    Run("start");
    // Keys 0..4 and the closing key 5 (x 31): first and last tangents are the values, keys 1 to
    // 3 the scaled neighbour difference, key 4 (count - 2) keeps zero.
    const float expected[6] = {1, (7 - 1) * 0.5f, (15 - 3) * 0.5f, (31 - 7) * 0.5f, 0, 31};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(framer->keys[i].positionTangent[0], expected[i]) << i;
    EXPECT_FLOAT_EQ(framer->keys[1].rotationTangent[1], 40 * 0.25f);
    EXPECT_FLOAT_EQ(framer->keys[3].rotationTangent[1], -40 * 0.25f);
    EXPECT_FLOAT_EQ(framer->keys[4].rotationTangent[1], 0.0f);
}

TEST_F(Framers, TwoKeyPathOnAnObjectEndsExactlyOnTheLastKey) {
    New(kObject);
    Run("totalkeys", {2, 100});
    Run("position", {0, 2, 4, -6});
    Run("position", {1, 10, -2, 8});
    Run("rotation", {0, 10, 20, 30});
    Run("rotation", {1, 50, -40, 90});
    Run("start");
    std::vector<std::array<float, 6>> poses;   // engine position and rotation after each step
    for (int call = 0; call < 105 && framer->active; ++call) {
        Step();
        if (framer->active)
            poses.push_back({object->position[0], object->position[1], object->position[2], object->rotation[0],
                             object->rotation[1], object->rotation[2]});
    }
    // Frames 0 to 100, then the step after frame 100 switches it off and writes nothing.
    ASSERT_EQ(poses.size(), 101u);
    EXPECT_FALSE(framer->active);
    for (int frame : {0, 25, 50, 100}) {
        SCOPED_TRACE(frame);
        const float s = frame / 100.0f;
        const auto& pose = poses[std::size_t(frame)];
        EXPECT_NEAR(pose[0], TwoKeyValue(s, 2, 10), 1e-4f);
        EXPECT_NEAR(pose[1], TwoKeyValue(s, 4, -2), 1e-4f);
        EXPECT_NEAR(pose[2], -TwoKeyValue(s, -6, 8), 1e-4f);
        EXPECT_NEAR(pose[3], TwoKeyValue(s, 10, 50), 1e-3f);
        EXPECT_NEAR(pose[5], -TwoKeyValue(s, 30, 90), 1e-3f);
    }
    // Half way: h00 = h01 = 0.5, h10 = 0.125 on the first key's own value.
    EXPECT_FLOAT_EQ(poses[50][0], 0.5f * 2 + 0.5f * 10 + 0.125f * 2);
    const auto& last = poses.back();
    EXPECT_EQ(last[0], 10.0f);
    EXPECT_EQ(last[1], -2.0f);
    EXPECT_EQ(last[2], -8.0f);
    EXPECT_EQ(last[4], -40.0f);
    EXPECT_EQ(object->modelMatrix[12], 10.0f);
    EXPECT_EQ(object->modelMatrix[13], -2.0f);
    EXPECT_EQ(object->modelMatrix[14], -8.0f);
}

TEST_F(Framers, CameraTargetTakesTheCameraSignsAndInvalidatesTheView) {
    New(-1);
    Run("totalkeys", {2, 10});
    Run("position", {0, 1, 2, 3});
    Run("rotation", {0, 4, 5, 6});
    Run("start");
    engine.matricesDirty = 0;
    object->changed = false;
    Step();
    EXPECT_EQ(engine.cameraPosition[0], -1.0f);
    EXPECT_EQ(engine.cameraPosition[1], -2.0f);
    EXPECT_EQ(engine.cameraPosition[2], 3.0f);
    EXPECT_EQ(engine.cameraRotation[0], -4.0f);
    EXPECT_EQ(engine.cameraRotation[1], 5.0f);
    EXPECT_EQ(engine.cameraRotation[2], 6.0f);
    EXPECT_EQ(engine.matricesDirty, 1);
    EXPECT_TRUE(object->changed);
    EXPECT_EQ(object->position[0], 0.0f);   // the object is not the target
}

TEST_F(Framers, ObjectTargetRebuildsTheMatrixAndMarksItChanged) {
    New(kObject);
    Run("totalkeys", {2, 10});
    Run("position", {0, 1, 2, 3});
    Run("rotation", {0, 0, 90, 0});
    Run("start");
    object->changed = false;
    engine.matricesDirty = 0;
    Step();
    EXPECT_EQ(object->position[0], 1.0f);
    EXPECT_EQ(object->position[1], 2.0f);
    EXPECT_EQ(object->position[2], -3.0f);
    EXPECT_EQ(object->rotation[1], 90.0f);
    EXPECT_EQ(object->modelMatrix[14], -3.0f);
    // Turned a quarter about y, the box's x extent now lies along z.
    EXPECT_NEAR(object->worldBox[0][2] - object->worldBox[1][2], 2.0f, 1e-3f);
    EXPECT_TRUE(object->changed);
    EXPECT_EQ(engine.matricesDirty, 0);
    EXPECT_EQ(engine.cameraPosition[0], 0.0f);
}

TEST_F(Framers, FreeAngleDrivesThePositionOnly) {
    for (float target : {float(kObject), -1.0f}) {
        SCOPED_TRACE(target);
        New(target);
        object->rotation[0] = 11;
        engine.cameraRotation[1] = 22;
        Run("totalkeys", {2, 10});
        Run("position", {0, 1, 2, 3});
        Run("rotation", {0, 40, 50, 60});
        Run("freeangle", {1});
        Run("start");
        Step();
        EXPECT_EQ(object->rotation[0], 11.0f);
        EXPECT_EQ(engine.cameraRotation[1], 22.0f);
        EXPECT_EQ(target < 0 ? engine.cameraPosition[1] : object->position[1], target < 0 ? -2.0f : 2.0f);
        RunCommand(engine, kClassDelete, "cFramer", {float(slot)});
    }
}

TEST_F(Framers, MissingTargetWritesNothingWhileTheFramesAdvance) {
    const float targets[] = {5, 998, 999, 40000};
    for (float target : targets) {
        SCOPED_TRACE(target);
        New(kObject);
        Run("setobject", {target});
        EXPECT_EQ(framer->target, int(target));
        Run("totalkeys", {2, 10});
        Run("position", {0, 5, 5, 5});
        Run("start");
        Step();
        Step();
        EXPECT_EQ(framer->currentFrame, 2);
        EXPECT_EQ(object->position[0], 0.0f);
        EXPECT_EQ(engine.cameraPosition[0], 0.0f);
        RunCommand(engine, kClassDelete, "cFramer", {float(slot)});
    }
}

TEST_F(Framers, OneFramePerIntervalAndNeverTwoPerCall) {
    New(kObject);
    Run("totalkeys", {2, 100});
    Run("speed", {10});
    Run("start");
    std::vector<int> frames;
    for (int call = 0; call < 8; ++call) {
        Step(5);
        frames.push_back(framer->currentFrame);
    }
    // The creation tick made the first step due at once; then every second call at +5 ms.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    Step(1000);
    EXPECT_EQ(framer->currentFrame, 5);
}

TEST_F(Framers, ActiveStartsAtTheFirstStepAndLoopRestarts) {
    New(kObject);
    Run("totalkeys", {2, 3});
    Run("position", {1, 9, 0, 0});
    Run("objects", {kObject});
    Run("loop", {1});
    Run("active", {1});
    EXPECT_FALSE(framer->prepared);
    std::vector<float> xs;
    for (int call = 0; call < 10; ++call) {
        Step();
        xs.push_back(object->position[0]);
    }
    EXPECT_TRUE(framer->prepared);
    EXPECT_TRUE(framer->active);
    // Frames 0..3, then frame 0 again: a loop of four poses starting at the first key.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(xs[std::size_t(i)], xs[std::size_t(i + 4)]) << i;
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[3], 9.0f);
}

// "loop" and "freeangle" test the value itself, "active" its truncation: 0.5 switches the first
// two on and the last off.
TEST_F(Framers, LoopAndFreeAngleAreOnForAnyNonZeroValue) {
    New(kObject);
    struct Case {
        float value;
        bool on;
    };
    const Case cases[] = {{0.0f, false}, {0.5f, true}, {-0.25f, true}, {1.0f, true}, {2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Run("loop", {c.value});
        EXPECT_EQ(framer->loop, c.on);
        Run("freeangle", {c.value});
        EXPECT_EQ(framer->freeAngle, c.on);
    }
    Run("active", {0.5f});
    EXPECT_FALSE(framer->active);
}

TEST_F(Framers, TooFewKeysSwitchItselfOff) {
    for (int keys : {0, 1}) {
        New(kObject);
        Run("totalkeys", {float(keys), 10});
        Run("start");
        EXPECT_FALSE(framer->active);
        Run("active", {1});
        Step();
        EXPECT_FALSE(framer->active);
        EXPECT_FALSE(framer->prepared);
        EXPECT_EQ(object->position[0], 0.0f);
        RunCommand(engine, kClassDelete, "cFramer", {float(slot)});
    }
}

TEST_F(Framers, KeysOnTheSameFrameWriteTheUndefinedPose) {
    New(kObject);
    Run("totalkeys", {2, 0});
    Run("position", {1, 4, 4, 4});
    Run("start");
    Step();
    EXPECT_TRUE(std::isnan(object->position[0]));
    EXPECT_EQ(framer->currentFrame, 1);
}

TEST_F(Framers, KeysStopAt32767AndTheArrayIsSizedOnce) {
    New(kObject);
    Run("totalkeys", {40000, 1});
    EXPECT_EQ(framer->keyCount, kMaxKeys);
    EXPECT_EQ(framer->keys.size(), std::size_t(kMaxKeys));
    EXPECT_EQ(framer->keys.capacity(), std::size_t(kMaxKeys));
    EXPECT_EQ(framer->lastFrame, 32766);
    Run("addkey", {1});
    EXPECT_EQ(framer->keyCount, kMaxKeys);
    // No room for the closing key: the path ends on the frame before the last key.
    Run("start");
    EXPECT_EQ(framer->keyCount, kMaxKeys);
    EXPECT_TRUE(framer->prepared);
    EXPECT_TRUE(framer->active);
}

TEST_F(Framers, FrameNumbersWrapAsSixteenBitValues) {
    New(kObject);
    Run("totalkeys", {3, 20000});
    EXPECT_EQ(Frames(), (std::vector<int>{0, 20000, -25536}));
    Run("addkey", {70000});   // -25536 + 70000 = 44464, which 16 bits hold as -21072
    EXPECT_EQ(framer->lastFrame, -21072);
    Run("frames", {0, 65537});
    EXPECT_EQ(framer->keys[0].frame, 1);
    // The end lies before frame 0: the first step ends the animation.
    Run("start");
    Step();
    EXPECT_FALSE(framer->active);
}

TEST_F(Framers, NamesAreMatchedInTableOrder) {
    New(kObject);
    struct Case { const char* name; int answer; };
    const Case cases[] = {{"active", 0}, {"setobject", 0}, {"speed", 0}, {"loop", 0}, {"start", 0},
                          {"addkey", 0}, {"frames", 0}, {"position", 0}, {"rotation", 0}, {"trimangle", 0},
                          {"trimpos", 0}, {"freeangle", 0}, {"play", 1}, {"object", 0}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.name, {0}), c.answer);
    }
    // "speedloop" is "speed": the first row found wins.
    Run("speedloop", {25});
    EXPECT_EQ(framer->interval, 25);
    EXPECT_FALSE(framer->loop);
    // Commands to an empty slot answer 0 whatever the name.
    slot = 77;
    EXPECT_EQ(Run("play"), 0);
}
