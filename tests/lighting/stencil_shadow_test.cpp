#include "lighting/stencil_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lighting/lights.h"
#include "stencil_scene.h"

namespace {
// A grey floor 20 x 20 at y = 0 (slot 0) and a box of half-size 1 standing on air at y = 2
// (slot 1). Light 0 at (3, 8, 0) throws the box's shadow to the left, onto the floor beside the
// box as seen from above: (-2.4, 0, 0) lies in it, (2.4, 0, 0) and (-2.4, 0, 3.5) beside it.
class ShadowScene : public StencilScene {
protected:
    static constexpr float kShadowed[3] = {-2.4f, 0, 0};
    static constexpr float kBeside[3] = {-2.4f, 0, 3.5f};
    static constexpr float kFar[3] = {-7, 0, -7};

    void SetUp() override {
        StencilScene::SetUp();
        if (HasFatalFailure()) return;
        AddMesh(0, FlatSquare(10), {0.8f, 0.8f, 0.8f, 1}, 0, 0, 0);
        AddMesh(1, Box(1), {0.2f, 0.4f, 0.9f, 1}, 0, 2, 0);
    }

    // The floor lit by light 0 above it.
    void LightTheFloor() {
        AddLight(3, 8, 0);
        Command(kClassLight, 0, "ambient", {0.3f, 0.3f, 0.3f});
        Command(kClassObject, 0, "lighted", {1});
    }

    int NewShadow(float transform, float mesh) { return New("cShadow", {transform, mesh}); }
    Shadow& ShadowAt(int slot) { return *engine->shadows.At(slot); }

    Rgba Shadowed() { return At(kShadowed[0], kShadowed[1], kShadowed[2]); }
    Rgba Beside() { return At(kBeside[0], kBeside[1], kBeside[2]); }
    bool Darkened() { return Brightness(Beside()) - Brightness(Shadowed()) > 3 * 30; }
};

TEST_F(ShadowScene, BoxOverALitFloorCastsItsShadow) {
    LightTheFloor();
    DrawFrame();
    const Rgba farBefore = At(kFar[0], kFar[1], kFar[2]);
    const Rgba shadowedBefore = Shadowed();
    EXPECT_FALSE(Darkened());
    FinishFrame();

    const int shadow = NewShadow(1, 1);
    ASSERT_EQ(shadow, 0);
    EXPECT_EQ(Command(kClassShadow, shadow, "active"), 0);
    Command(kClassObject, 1, "update");   // the volume is built in a frame where the box changed
    DrawFrame();
    const Rgba shadowed = Shadowed(), beside = Beside();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GT(beside[c] - shadowed[c], 30);
        EXPECT_LT(shadowed[c], shadowedBefore[c]);
    }
    EXPECT_EQ(At(kFar[0], kFar[1], kFar[2]), farBefore);
    // The default colour is black at 0.6: the floor keeps 0.4 of its light.
    EXPECT_NEAR(shadowed[0], 0.4 * shadowedBefore[0], 3);
}

TEST_F(ShadowScene, ActiveShowsNothingUntilTheTransformObjectChanges) {
    LightTheFloor();
    Frame();   // the load frame: every object is still marked changed
    const int shadow = NewShadow(1, 1);
    Command(kClassShadow, shadow, "active");
    DrawFrame();
    EXPECT_FALSE(Darkened());
    EXPECT_EQ(ShadowAt(shadow).volumeList, 0u);
    FinishFrame();
    Command(kClassShadow, shadow, "defobj", {1, 1});   // builds at once for an active shadow
    EXPECT_NE(ShadowAt(shadow).volumeList, 0u);
    DrawFrame();
    EXPECT_TRUE(Darkened());
}

TEST_F(ShadowScene, ColourTintsAndTheHighestOccupiedSlotsColourIsUsed) {
    AddLight(3, 8, 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(NewShadow(1, 1), i);
    Command(kClassShadow, 0, "active");
    Command(kClassShadow, 0, "color", {0.5f, 0, 0, 0.6f});
    Command(kClassShadow, 3, "color", {0, 0, 1, 0.6f});   // slot 3 stays inactive
    RunCommand(*engine, kClassDelete, "cShadow", {1});
    RunCommand(*engine, kClassDelete, "cShadow", {2});
    ASSERT_EQ(engine->shadows.count, 4);
    DrawFrame();
    Rgba tint = Shadowed();
    EXPECT_GT(tint[2], tint[0] + 60) << "the colour of slot 3, active or not";
    FinishFrame();

    RunCommand(*engine, kClassDelete, "cShadow", {3});
    ASSERT_EQ(engine->shadows.count, 1);
    Command(kClassObject, 1, "update");
    DrawFrame();
    tint = Shadowed();
    EXPECT_GT(tint[0], tint[2] + 60) << "now the colour of slot 0";
    EXPECT_GT(tint[0], tint[1] + 60);
}

TEST_F(ShadowScene, OverlappingVolumesAreDarkenedOnce) {
    AddLight(3, 8, 0);
    for (int i = 0; i < 2; ++i) {
        NewShadow(1, 1);
        Command(kClassShadow, i, "active");
    }
    DrawFrame();
    const Rgba twice = Shadowed();
    FinishFrame();
    RunCommand(*engine, kClassDelete, "cShadow", {1});
    Command(kClassObject, 1, "update");
    DrawFrame();
    EXPECT_EQ(Shadowed(), twice);
}

TEST_F(ShadowScene, TwoLightsCastTwoShadowsFromOneList) {
    AddLight(3, 8, 0);
    AddLight(-3, 8, 0);   // throws the shadow to the right
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    DrawFrame();
    EXPECT_TRUE(Darkened());
    EXPECT_LT(Brightness(At(2.4f, 0, 0)), Brightness(Beside()) - 90);
}

TEST_F(ShadowScene, SetlenZeroFlattensTheVolumeAndOddLengthsAreHarmless) {
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    struct Case {
        float length;
        bool darkened;
    };
    const Case cases[] = {{0, false}, {100, true}, {-5, false}, {std::numeric_limits<float>::quiet_NaN(), false},
                          {1e9f, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Command(kClassShadow, 0, "setlen", {c.length});
        Command(kClassObject, 1, "update");
        DrawFrame();
        // Overflowing lengths are kept as truncation gives them and only flatten or invert it.
        if (c.darkened) {
            EXPECT_TRUE(Darkened());
        } else if (c.length == 0) {
            EXPECT_FALSE(Darkened());
        }
        FinishFrame();
    }
    EXPECT_EQ(ShadowAt(0).extrudeLength, 2);
}

TEST_F(ShadowScene, NolightCastsFromLightsThatAreOff) {
    AddLight(3, 8, 0);
    Command(kClassLight, 0, "active", {0});   // the floor is unlit: its colour stays the same
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");   // a light exists, so this is accepted
    ASSERT_TRUE(ShadowAt(0).active);
    DrawFrame();
    EXPECT_FALSE(Darkened());
    FinishFrame();
    Command(kClassShadow, 0, "nolight", {1});
    Command(kClassObject, 1, "update");
    DrawFrame();
    EXPECT_TRUE(Darkened());
}

// A single square has only open edges: seen from a light it faces, all four are silhouette.
TEST_F(ShadowScene, AnOpenCasterCastsWhenItFacesTheLight) {
    AddLight(3, 8, 0);
    RunCommand(*engine, kClassDelete, "cObject", {1});
    AddMesh(1, FlatSquare(1, true), {0.2f, 0.4f, 0.9f, 1}, 0, 3, 0);
    AddMesh(2, FlatSquare(1, false), {0.2f, 0.4f, 0.9f, 1}, 0, 3, 5);
    NewShadow(1, 1);
    NewShadow(2, 2);
    Command(kClassShadow, 0, "active");
    Command(kClassShadow, 1, "active");
    DrawFrame();
    EXPECT_TRUE(Darkened());
    // The square facing away from the light casts nothing: no triangle of it faces the light.
    EXPECT_EQ(At(-2.4f, 0, 4.5f), At(-2.4f, 0, 3.5f));
}

// "volume" leaves out the counting down: every pixel behind a front face of the volume
// darkens, also where a view passes through the volume in the air and the floor behind is lit.
TEST_F(ShadowScene, VolumeShowsTheWholeVolume) {
    // Seen from the side, with a wall far behind: views through the volume between the box and
    // the floor cross a front and a back face of it and end on the lit wall.
    engine->cameraRotation[0] = 0;
    engine->cameraPosition[1] = -2;
    engine->cameraPosition[2] = -15;
    engine->InvalidateView();
    AddMesh(2, UprightSquare(40), {0.8f, 0.8f, 0.8f, 1}, 0, 0, -20);
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    auto picture = [&] {
        DrawFrame();
        std::vector<int> brightness;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) brightness.push_back(Brightness(Pixel(x, y)));
        FinishFrame();
        return brightness;
    };
    const std::vector<int> plain = picture();
    Command(kClassShadow, 0, "active");
    Command(kClassObject, 1, "update");
    const std::vector<int> shadow = picture();
    Command(kClassShadow, 0, "volume", {1});
    const std::vector<int> volume = picture();
    int shadowCount = 0, volumeCount = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool inShadow = plain[i] - shadow[i] > 90, inVolume = plain[i] - volume[i] > 90;
        shadowCount += inShadow;
        volumeCount += inVolume;
        if (inShadow) {
            EXPECT_TRUE(inVolume) << "pixel " << i % kSize << ", " << i / kSize;
        }
    }
    EXPECT_GT(shadowCount, 50);
    EXPECT_GT(volumeCount, 2 * shadowCount);
}

TEST_F(ShadowScene, TheVolumeIsRebuiltOnlyInFramesWhereItsObjectChanged) {
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    Frame();   // built: the objects are new
    const unsigned list = ShadowAt(0).volumeList;
    ASSERT_NE(list, 0u);
    Frame();
    const int plain = engine->triangleCount;
    EXPECT_EQ(plain, 2 + 12);   // floor and box, no volume
    Command(kClassObject, 1, "position", {0.5f, 2, 0});
    Frame();
    const int rebuilt = engine->triangleCount;
    EXPECT_GT(rebuilt, plain);
    EXPECT_EQ((rebuilt - plain) % 2, 0);   // two triangles per quad
    Frame();
    EXPECT_EQ(engine->triangleCount, plain);
    // A light that moves changes every object.
    Command(kClassLight, 0, "position", {3, 8.5f, 0});
    Frame();
    EXPECT_EQ(engine->triangleCount, rebuilt);
    // Moving the floor does not touch the box's volume.
    Command(kClassObject, 0, "position", {0, -0.1f, 0});
    Frame();
    EXPECT_EQ(engine->triangleCount, plain);
    EXPECT_EQ(ShadowAt(0).volumeList, list);
}

TEST_F(ShadowScene, DeleteFreesTheListAndLeavesTheTableWithTheMesh) {
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    Frame();
    const unsigned list = ShadowAt(0).volumeList;
    ASSERT_TRUE(glIsList(list));
    int result = 0;
    RunCommand(*engine, kClassDelete, "cShadow", {0}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(engine->shadows.count, 0);
    const FaceGroup& face = engine->ObjectAt(1)->meshGroups[0].faceGroups[0];
    ASSERT_EQ(face.neighbours.size(), 12u);
    for (const TriangleNeighbours& entry : face.neighbours)
        for (std::int32_t n : entry.neighbours) EXPECT_GE(n, 0);   // a closed box
    DrawFrame();
    EXPECT_FALSE(Darkened());
}

// The mesh object is deleted and another model takes its slot: the new mesh has no table yet;
// moving it builds one and casts the new shape.
TEST_F(ShadowScene, ANewMeshInTheSlotCastsItsOwnShape) {
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    Frame();
    RunCommand(*engine, kClassDelete, "cObject", {1});
    Frame();   // the shadow skips while its object is missing
    AddMesh(1, FlatSquare(3), {0.2f, 0.4f, 0.9f, 1}, 0, 2, 0);
    Command(kClassObject, 1, "position", {0, 2, 0});
    DrawFrame();
    EXPECT_EQ(engine->ObjectAt(1)->meshGroups[0].faceGroups[0].neighbours.size(), 2u);
    // The wide square's shadow reaches where the box's never did.
    EXPECT_LT(Brightness(At(-4.5f, 0, 0)), Brightness(At(-4.5f, 0, 5)) - 90);
}

TEST_F(ShadowScene, ShadowsSwitchedOffDrawNothing) {
    AddLight(3, 8, 0);
    NewShadow(1, 1);
    Command(kClassShadow, 0, "active");
    engine->shadowsEnabled = 0;
    DrawFrame();
    EXPECT_FALSE(Darkened());
}

// --- commands, without drawing ------------------------------------------------------------------

class ShadowCommands : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();

    void AddObject(int slot) { engine->objects.Put(slot, std::make_unique<SceneObject>(*engine)); }
    int New(std::vector<float> args) {
        int result = -9;
        RunCommand(*engine, kClassNew, "cShadow", args, &result);
        return result;
    }
    int Run(int slot, const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassShadow, name, args);
    }
    int Status(int slot) {
        int result = -9;
        RunCommand(*engine, kClassStatus, "cShadow", {float(slot)}, &result);
        return result;
    }
};

TEST_F(ShadowCommands, CreationPicksTheObjects) {
    struct Case {
        std::vector<float> args;
        int transform, mesh;
    };
    const Case cases[] = {
        {{5}, 5, 0},          // one argument: the mesh comes from object 0
        {{5, 7}, 5, 7},
        {{5, -1}, 5, 5},      // negative: the transform object's own mesh
        {{5, 65535}, 5, 5},   // taken in 16 bits: -1
        {{5, 65536 + 9}, 5, 9},
    };
    for (const Case& c : cases) {
        const int slot = New(c.args);
        ASSERT_GE(slot, 0);
        const Shadow& shadow = *engine->shadows.At(slot);
        EXPECT_EQ(shadow.transformObject, c.transform);
        EXPECT_EQ(shadow.meshObject, c.mesh);
        EXPECT_FALSE(shadow.active);
        EXPECT_EQ(shadow.extrudeLength, 100);
        EXPECT_EQ(shadow.volumeList, 0u);
    }
    Run(0, "defobj", {4, -1});
    EXPECT_EQ(engine->shadows.At(0)->transformObject, 4);
    EXPECT_EQ(engine->shadows.At(0)->meshObject, 4);
}

TEST_F(ShadowCommands, ActiveNeedsLightStencilAndAnExistingMeshObject) {
    AddObject(2);
    const int shadow = New({2, 2});
    EXPECT_EQ(Run(shadow, "active"), 0);
    EXPECT_EQ(Status(shadow), 0) << "no light yet";
    int light = -1;
    RunCommand(*engine, kClassNew, "cLight", {-1}, &light);
    engine->shadowsEnabled = 0;
    Run(shadow, "active");
    EXPECT_EQ(Status(shadow), 0) << "no stencil";
    engine->shadowsEnabled = 1;
    Run(shadow, "defobj", {2, 3});   // object 3 does not exist
    Run(shadow, "active");
    EXPECT_EQ(Status(shadow), 0);
    Run(shadow, "defobj", {2, 5000});   // nor does 5000
    Run(shadow, "active");
    EXPECT_EQ(Status(shadow), 0);
    Run(shadow, "defobj", {-7, 2});   // a missing transform object does not stop "active"...
    Run(shadow, "active");
    EXPECT_EQ(Status(shadow), 1);
    Run(shadow, "active");
    EXPECT_EQ(Status(shadow), 1);
}

TEST_F(ShadowCommands, SettingsAndAnswers) {
    const int shadow = New({0, 0});
    EXPECT_EQ(Run(shadow, "color", {0.1f, 0.2f, 0.3f, 0.4f}), 0);
    EXPECT_EQ(Run(shadow, "nolight", {0.5f}), 0);
    EXPECT_EQ(Run(shadow, "showvolume", {2}), 0);
    EXPECT_EQ(Run(shadow, "setlen", {-3.7f}), 0);
    const Shadow& s = *engine->shadows.At(shadow);
    EXPECT_FLOAT_EQ(s.color[2], 0.3f);
    EXPECT_FLOAT_EQ(s.color[3], 0.4f);
    EXPECT_TRUE(s.allLights);
    EXPECT_TRUE(s.showVolume);
    EXPECT_EQ(s.extrudeLength, -3);
    Run(shadow, "setlen", {std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(s.extrudeLength, INT32_MIN);
    EXPECT_EQ(Run(shadow, "switchoff"), 1);
    EXPECT_EQ(Run(shadow, "mycolor", {1, 1, 1, 1}), 0);   // matched inside the name
    EXPECT_EQ(Run(77, "whatever"), 0) << "an empty slot answers 0";
    EXPECT_EQ(Run(-1, "active"), 0);
    EXPECT_EQ(Run(1000, "active"), 0);
    EXPECT_EQ(Status(77), 0);
}

TEST_F(ShadowCommands, AFullTableAnswersMinusOne) {
    for (int i = 0; i < kEntitySlots; ++i) ASSERT_EQ(New({0, 0}), i);
    EXPECT_EQ(New({0, 0}), -1);
    RunCommand(*engine, kClassDelete, "cShadow", {500});
    EXPECT_EQ(New({0, 0}), 500);
}
}
