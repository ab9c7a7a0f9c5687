#include "lighting/csg.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "assets/texture_table.h"
#include "lighting/stencil_shadow.h"
#include "stencil_scene.h"

namespace {
constexpr std::array<float, 4> kRed = {1, 0, 0, 1}, kGreen = {0, 1, 0, 1};

bool IsRed(const Rgba& c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }
bool IsGreen(const Rgba& c) { return c[1] > 200 && c[0] < 60 && c[2] < 60; }
bool IsBackground(const Rgba& c) { return Brightness(c) < 30; }

// Seen from above: a red sphere A of radius `r` and a green sphere B of radius 0.6 r centred on
// A's top, the point of A nearest the eye. Through the middle the eye meets B's top first, then
// A's top (inside B), then B's bottom (inside A).
class CsgScene : public StencilScene {
protected:
    struct Pair {
        int a, b, csg;
        float x, r;
    };

    Pair AddPair(int slotA, float x, float r, bool intersect) {
        AddMesh(slotA, Sphere(r), kRed, x, 0, 0);
        AddMesh(slotA + 1, Sphere(0.6f * r), kGreen, x, r, 0);
        const int csg = New("cCSG", {float(slotA), float(slotA + 1)});
        Command(kClassCsg, csg, "opmode", {intersect ? 1.0f : 0.0f});
        Command(kClassCsg, csg, "active");
        return {slotA, slotA + 1, csg, x, r};
    }

    Rgba Middle(const Pair& p) { return At(p.x, 0, 0); }
    // B stands higher than A, so off the middle of the view it appears shifted outward: A alone
    // is looked for on the side toward the middle, empty space on the side away from it.
    static float Outward(const Pair& p) { return p.x < 0 ? -1.0f : 1.0f; }
    Rgba OnlyA(const Pair& p) { return At(p.x - 0.85f * p.r * Outward(p), 0, 0); }
    Rgba Outside(const Pair& p) { return At(p.x + 1.6f * p.r * Outward(p), 0, 0); }
    SceneObject& Object(int slot) { return *engine->ObjectAt(slot); }
    // Pixels of the whole view that `is` accepts.
    int Count(bool (*is)(const Rgba&)) {
        int count = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) count += is(Pixel(x, y)) ? 1 : 0;
        return count;
    }
};

TEST_F(CsgScene, IntersectionShowsOnlyTheCommonPart) {
    const Pair p = AddPair(0, 0, 2, true);
    DrawFrame();
    EXPECT_TRUE(IsRed(Middle(p))) << "A's top, inside B";
    EXPECT_TRUE(IsBackground(OnlyA(p)));
    EXPECT_TRUE(IsBackground(Outside(p)));
    EXPECT_TRUE(IsBackground(At(p.x, 0, 0.8f * p.r))) << "A only, the other way";
}

TEST_F(CsgScene, DifferenceCutsBOutOfA) {
    const Pair p = AddPair(0, 0, 2, false);
    DrawFrame();
    EXPECT_TRUE(IsGreen(Middle(p))) << "B's inner surface, inside A";
    EXPECT_TRUE(IsRed(OnlyA(p)));
    EXPECT_TRUE(IsBackground(Outside(p)));
}

TEST_F(CsgScene, OperandsLeaveTheNormalPassesAndTheirFieldsComeBack) {
    const Pair p = AddPair(0, 0, 2, false);
    Object(p.a).frontFace = kNoCulling;
    Object(p.b).depthWrite = false;
    DrawFrame();
    EXPECT_TRUE(Object(p.a).csgOwned);
    EXPECT_TRUE(Object(p.b).csgOwned);
    EXPECT_EQ(Object(p.a).frontFace, kNoCulling);
    EXPECT_FALSE(Object(p.b).depthWrite);
    EXPECT_TRUE(Object(p.a).frustumTest);
    EXPECT_TRUE(Object(p.a).active);
    EXPECT_FALSE(Object(p.b).active) << "B is hidden from every other pass";
}

TEST_F(CsgScene, AfterDeleteBStaysHidden) {
    const Pair p = AddPair(0, 0, 2, false);
    Frame();
    int result = 0;
    RunCommand(*engine, kClassDelete, "cCSG", {float(p.csg)}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(Object(p.a).csgOwned);
    EXPECT_FALSE(Object(p.b).csgOwned);
    DrawFrame();
    EXPECT_TRUE(IsRed(Middle(p))) << "A whole again, without B's top over it";
    EXPECT_TRUE(IsRed(OnlyA(p)));
    RunCommand(*engine, kClassStatus, "cObject", {float(p.b)}, &result);
    EXPECT_EQ(result, 0);
}

// A cutter with a lightmap is drawn in two passes by the object renderer; counted that way,
// each of its faces would count twice and nothing would ever be cut.
TEST_F(CsgScene, ACutterWithALightmapStillCuts) {
    const Pair p = AddPair(0, 0, 2, false);
    engine->textures.entries[0].inUse = true;   // entry 0 means "none" on a face group
    const std::vector<std::uint8_t> white(4 * 4 * 3, 255);
    const int texture = CreateTexture(*engine, white.data(), 4, 4, GL_REPEAT);
    ASSERT_GT(texture, 0);
    FaceGroup& face = Object(p.b).meshGroups[0].faceGroups[0];
    face.lightmapTexture = std::int16_t(texture);
    face.lightmapCoords.assign(12 * std::size_t(face.faceCount), 0);
    for (std::size_t corner = 3; corner < face.lightmapCoords.size(); corner += 4) face.lightmapCoords[corner] = 1;
    DrawFrame();
    EXPECT_FALSE(IsRed(Middle(p)));
    EXPECT_TRUE(IsGreen(Middle(p)));
    EXPECT_TRUE(IsRed(OnlyA(p)));
}

TEST_F(CsgScene, TwoPairsInOneFrame) {
    const Pair cut = AddPair(0, -2.6f, 1.3f, false);
    const Pair common = AddPair(2, 2.6f, 1.3f, true);
    DrawFrame();
    EXPECT_TRUE(IsGreen(Middle(cut)));
    EXPECT_TRUE(IsRed(OnlyA(cut)));
    EXPECT_TRUE(IsRed(Middle(common)));
    EXPECT_TRUE(IsBackground(OnlyA(common)));
    EXPECT_TRUE(IsBackground(Outside(common)));
}

// Switched on in a frame where nothing moved: the cutter, never drawn before, still counts.
TEST_F(CsgScene, APairSwitchedOnInAQuietFrameCuts) {
    AddMesh(0, Sphere(2), kRed, 0, 0, 0);
    AddMesh(1, Sphere(1.2f), kGreen, 0, 2, 0);
    Object(1).active = false;
    Frame();
    Frame();
    const int csg = New("cCSG", {0, 1});
    Command(kClassCsg, csg, "opmode", {0});
    Command(kClassCsg, csg, "active");
    DrawFrame();
    EXPECT_TRUE(IsGreen(At(0, 0, 0)));
}

TEST_F(CsgScene, OperandsAreNotDrawnInTheBlendedPass) {
    const Pair p = AddPair(0, 0, 2, false);
    Object(p.a).hasTransparency = true;
    Object(p.a).meshGroups[0].faceGroups[0].transparent = true;
    DrawFrame();
    EXPECT_TRUE(IsBackground(OnlyA(p)));
}

TEST_F(CsgScene, SwitchedOffShadowsDrawNoPairs) {
    const Pair p = AddPair(0, 0, 2, false);
    engine->shadowsEnabled = 0;
    DrawFrame();
    EXPECT_TRUE(IsBackground(Middle(p)));
    EXPECT_TRUE(IsBackground(OnlyA(p)));
}

// A shadow and a pair in one frame: the pair counts on top of what the volumes left in the
// stencil, where the shadow does not fall its parity is untouched.
TEST_F(CsgScene, AShadowAndAPairShareTheStencil) {
    AddMesh(0, FlatSquare(10), {0.8f, 0.8f, 0.8f, 1}, 0, -3, 0);
    AddMesh(1, Box(0.7f), {0.2f, 0.4f, 0.9f, 1}, -3, -1, 0);
    const Pair p = AddPair(2, 3, 1.5f, false);
    AddLight(2, 8, 0);
    New("cShadow", {1, 1});
    Command(kClassShadow, 0, "active");
    DrawFrame();
    EXPECT_LT(Brightness(At(-5.1f, -3, 0)), Brightness(At(-5.1f, -3, 2.5f)) - 90) << "the shadow";
    EXPECT_TRUE(IsGreen(Middle(p)));
    EXPECT_TRUE(IsRed(OnlyA(p)));
}

// The shadows example up close: a block standing on a floor (its bottom face in the floor's
// plane) with a ball cut out of its top front corner, seen from the front and above, from far
// away, close by, with the near plane cutting the ball and with the eye inside the ball. The
// lower front of the block is block wherever the eye is; the cut shows the ball's inner surface;
// and where the eye is inside the ball, the part of the block inside the ball stays cut away.
TEST_F(CsgScene, ACutBlockOnAFloorDrawsWholeAtEveryDistance) {
    constexpr std::array<float, 4> kGrey = {0.5f, 0.5f, 0.5f, 1};
    AddMesh(0, FlatSquare(40), kGrey, 0, 0, 0);
    AddMesh(1, Box(1.5f), kRed, 0, 1.5f, 0);          // the block: y from 0 to 3, front face at z = 1.5
    AddMesh(2, Sphere(2.0f, 48, 24), kGreen, 1.5f, 3, 1.5f);   // the ball on its top front right corner
    const int csg = New("cCSG", {1, 2});
    Command(kClassCsg, csg, "opmode", {0});
    Command(kClassCsg, csg, "active");
    // Looking down at 45 degrees towards -z: the eye is `distance` back from the point it looks at.
    const float pitch = 45.0f, s = std::sin(pitch * 3.14159265f / 180.0f), c = std::cos(pitch * 3.14159265f / 180.0f);
    const auto lookAt = [&](float x, float y, float z, float distance) {
        engine->cameraRotation[0] = pitch;
        engine->cameraRotation[1] = engine->cameraRotation[2] = 0;
        engine->cameraPosition[0] = -x;
        engine->cameraPosition[1] = -(y + distance * s);
        engine->cameraPosition[2] = -(z + distance * c);
        engine->InvalidateView();
    };
    struct Case {
        const char* label;
        float distance;
    };
    const Case views[] = {{"far away", 40}, {"as in the example", 16}, {"one step closer", 11}, {"close", 5}};
    for (const Case& view : views) {
        SCOPED_TRACE(view.label);
        lookAt(-0.8f, 0.6f, 1.5f, view.distance);
        DrawFrame();
        for (float x : {-1.2f, -0.6f, 0.0f})
            for (float y : {0.1f, 0.4f, 0.8f, 1.2f}) EXPECT_TRUE(IsRed(At(x, y, 1.5f))) << "the block's front at " << x << ", " << y;
        EXPECT_GT(Count(IsGreen), 10) << "the ball's inside, where the corner was cut";
        FinishFrame();
    }
    // The eye at 2.4 from the ball's centre (the near plane, 1 ahead of it, cuts the ball), then at
    // 1.3 (inside the ball): a point of the block's front inside the ball stays cut, a point of it
    // outside the ball is block.
    for (float fromCentre : {2.4f, 1.3f}) {
        SCOPED_TRACE(fromCentre);
        const float target[3] = {0.9f, 2.2f, 1.5f};   // on the front face, 1.0 from the ball's centre
        const float eye[3] = {1.5f, 3.0f + fromCentre * s, 1.5f + fromCentre * c};
        const float dx = eye[0] - target[0], dy = eye[1] - target[1], dz = eye[2] - target[2];
        // The same 45-degree view, from above and in front of the ball's centre.
        engine->cameraRotation[0] = pitch;
        engine->cameraRotation[1] = engine->cameraRotation[2] = 0;
        engine->cameraPosition[0] = -eye[0];
        engine->cameraPosition[1] = -eye[1];
        engine->cameraPosition[2] = -eye[2];
        engine->InvalidateView();
        DrawFrame();
        ASSERT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), engine->nearClip);
        EXPECT_FALSE(IsRed(At(target[0], target[1], target[2]))) << "the block's front inside the ball is cut";
        EXPECT_TRUE(IsGreen(At(target[0], target[1], target[2]))) << "the ball's inside seen through the cut";
        EXPECT_GT(Count(IsRed), 300) << "the block's front outside the ball";
        FinishFrame();
    }
}

// --- commands, without drawing ------------------------------------------------------------------

class CsgCommands : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();

    void AddObject(int slot) { engine->objects.Put(slot, std::make_unique<SceneObject>(*engine)); }
    int New(std::vector<float> args) {
        int result = -9;
        RunCommand(*engine, kClassNew, "cCSG", args, &result);
        return result;
    }
    int Run(int slot, const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassCsg, name, args);
    }
    const Csg& At(int slot) { return *engine->csgs.At(slot); }
};

TEST_F(CsgCommands, CreationAndSettings) {
    const int one = New({4});
    EXPECT_EQ(At(one).objectA, 4);
    EXPECT_EQ(At(one).objectB, 0) << "one argument: B is object 0";
    EXPECT_TRUE(At(one).intersect);
    EXPECT_FALSE(At(one).active);
    const int wrapped = New({65536 + 3, 70000});
    EXPECT_EQ(At(wrapped).objectA, 3) << "A is taken in 16 bits";
    EXPECT_EQ(At(wrapped).objectB, 70000);

    EXPECT_EQ(Run(one, "settings", {65535, 9, 0.5f}), 0);
    EXPECT_EQ(At(one).objectA, -1);
    EXPECT_EQ(At(one).objectB, 9);
    EXPECT_TRUE(At(one).intersect);
    EXPECT_EQ(Run(one, "opmode", {0}), 0);
    EXPECT_FALSE(At(one).intersect);
    EXPECT_EQ(Run(one, "object1", {70000}), 0);
    EXPECT_EQ(At(one).objectA, 70000) << "only creation and settings take 16 bits";
    EXPECT_EQ(Run(one, "object2", {-2.9f}), 0);
    EXPECT_EQ(At(one).objectB, -2);
    EXPECT_EQ(Run(one, "difference"), 1);
    EXPECT_EQ(Run(500, "difference"), 0) << "an empty slot answers 0";
    EXPECT_EQ(Run(-1, "active"), 0);
}

TEST_F(CsgCommands, ActiveTakesBothObjectsOutOfTheNormalPasses) {
    AddObject(1);
    AddObject(2);
    const int csg = New({1, 2});
    Run(csg, "active");
    EXPECT_TRUE(At(csg).active);
    EXPECT_TRUE(engine->ObjectAt(1)->csgOwned);
    EXPECT_TRUE(engine->ObjectAt(2)->csgOwned);

    // "settings" switches the pair off and leaves the marks; "active" must follow.
    Run(csg, "settings", {2, 1, 1});
    EXPECT_FALSE(At(csg).active);
    EXPECT_TRUE(engine->ObjectAt(1)->csgOwned);
    Run(csg, "object1", {1});
    EXPECT_FALSE(At(csg).active);

    int result = 0;
    RunCommand(*engine, kClassStatus, "cCSG", {float(csg)}, &result);
    EXPECT_EQ(result, 0);
    Run(csg, "active");
    RunCommand(*engine, kClassStatus, "cCSG", {float(csg)}, &result);
    EXPECT_EQ(result, 1);
    RunCommand(*engine, kClassDelete, "cCSG", {float(csg)}, &result);
    EXPECT_FALSE(engine->ObjectAt(1)->csgOwned);
    // Object 2 was an operand before "settings" and "object1" replaced it: nothing gave it back.
    EXPECT_TRUE(engine->ObjectAt(2)->csgOwned);
}

TEST_F(CsgCommands, ARefusedActiveChangesNothing) {
    AddObject(1);
    AddObject(2);
    struct Case {
        const char* why;
        float a, b;
        bool shadows;
    };
    const Case cases[] = {
        {"B missing", 1, 3, true},     {"B far past the table", 1, 5000, true},
        {"A negative", -1, 2, true},   {"B out of range", 1, 999, true},
        {"no stencil", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->shadowsEnabled = c.shadows ? 1 : 0;
        const int csg = New({0, 0});
        Run(csg, "object1", {c.a});
        Run(csg, "object2", {c.b});
        EXPECT_EQ(Run(csg, "active"), 0);
        EXPECT_FALSE(At(csg).active);
        EXPECT_FALSE(engine->ObjectAt(1)->csgOwned);
        EXPECT_FALSE(engine->ObjectAt(2)->csgOwned);
    }
}

TEST_F(CsgCommands, AFullTableAnswersMinusOne) {
    for (int i = 0; i < kEntitySlots; ++i) ASSERT_EQ(New({0, 1}), i);
    EXPECT_EQ(New({0, 1}), -1);
}
}
