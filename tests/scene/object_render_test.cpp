#include "scene/object_render.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/gpu_programs.h"
#include "lighting/lights.h"
#include "platform/gl_extensions.h"
#include "platform/heap.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/frame_state.h"
#include "support/test_meshes.h"
#include "support/gl_context.h"
#include "support/script_poster.h"

namespace {
using Rgba = std::array<int, 4>;
using Colour = std::array<float, 4>;

// A 64 x 64 view with the camera at the origin looking down -z; objects are squares built in
// code and drawn through the frame's scene pass (or Draw directly), then read back before any
// swap.
class ObjectRender : public ::testing::Test {
protected:
    GlContext gl;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        ASSERT_TRUE(gl.Create(64, 64)) << "no GL context (is Xvfb running?)";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AttachToWindow(*engine, gl, 64, 64, true);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override { DetachAndDrop(engine); }

    // The frame as the loop runs it up to the swap: clear, view, lights, objects, both passes.
    void DrawFrame() {
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        ExpectStateAfterScenePasses();
    }

    // What every object draw leaves for the next (a whole frame leaves more: see frame_state.h).
    void ExpectFrameState() {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint value = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
        EXPECT_EQ(value, 1);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    }

    Rgba Pixel(int x = 32, int y = 32) {
        std::uint8_t rgba[4] = {};
        ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // A square of half-size `half` in its own z = 0 plane, facing +z (counter-clockwise seen
    // from the camera unless `clockwise`), placed at depth z with one face group in `colour`.
    SceneObject& AddSquare(int slot, float z, Colour colour, float half = 1.0f, bool clockwise = false) {
        MeshGroup group = SquareGroup(-half, half, clockwise);
        FaceGroup& face = group.faceGroups[0];
        for (int i = 0; i < 4; ++i) face.diffuse[i] = face.ambient[i] = colour[i];
        return PutObject(*engine, slot, std::move(group), 0, 0, z);
    }

    // A 4 x 4 image of one colour in texture-table entry `index`.
    void AddTexture(int index, Rgba colour, GLenum format = GL_RGBA) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 4; ++c) pixels.push_back(std::uint8_t(colour[c]));
        glTexImage2D(GL_TEXTURE_2D, 0, format, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        Register(index, name, format == GL_RGBA ? 4 : 3);
    }

    // A cube map whose six 1 x 1 faces all have one colour.
    void AddCubeMap(int index, Rgba colour) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        const std::uint8_t pixel[4] = {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]), 255};
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        Register(index, name, 4);
    }

    void Register(int index, GLuint name, int components) {
        TextureEntry& entry = engine->textures.entries[index];
        entry.glName = name;
        entry.inUse = true;
        entry.components = std::uint8_t(components);
        std::snprintf(entry.name, sizeof entry.name, "test%d", index);
    }

    // Light 0 (or `slot`) on, white, without ambient, at (x, y, z) in world space.
    void AddLight(int slot, float x, float y, float z) {
        auto light = std::make_unique<Light>();
        light->engine = engine.get();
        light->slot = slot;
        light->glLight = GL_LIGHT0 + slot;
        light->active = true;
        const float where[4] = {x, y, z, 1};
        for (int i = 0; i < 3; ++i) light->position[i] = where[i];
        for (int i = 0; i < 4; ++i) light->glPosition[i] = where[i];
        const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0 + slot, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0 + slot, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0 + slot, GL_SPECULAR, black);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();   // the camera stays at the origin in these tests
        glLightfv(GL_LIGHT0 + slot, GL_POSITION, where);
        glPopMatrix();
        glEnable(GL_LIGHT0 + slot);
        engine->lights.Put(slot, std::move(light));
    }

    void DeleteLight(int slot) {
        std::unique_ptr<Light> light = engine->lights.Take(slot);
        if (light) light->Release(*engine);
    }
};

void ExpectColour(const Rgba& actual, const Rgba& expected, int tolerance = 3) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

TEST_F(ObjectRender, UnlitObjectDrawsItsDiffuseColourAtTheCentre) {
    AddSquare(0, -5, {1, 0, 0, 1});
    DrawFrame();
    ExpectColour(Pixel(), {255, 0, 0});
    ExpectColour(Pixel(1, 1), {0, 0, 0});   // the square covers only the middle of the view
    EXPECT_EQ(engine->triangleCount, 2);
    EXPECT_EQ(engine->ObjectAt(0)->visible, 1);
}

TEST_F(ObjectRender, BaseTextureModulatesTheDiffuseColour) {
    AddTexture(3, {0, 200, 100, 255});
    SceneObject& object = AddSquare(0, -5, {1, 0.5f, 1, 1});
    object.meshGroups[0].faceGroups[0].baseTexture = 3;
    DrawFrame();
    ExpectColour(Pixel(), {0, 100, 100});
}

TEST_F(ObjectRender, InactiveHiddenAndTransparentToZeroObjectsDrawNothing) {
    struct Case {
        const char* what;
        bool active;
        float z;
        float alpha;
    };
    const Case cases[] = {{"inactive", false, -5, 1}, {"behind the camera", true, 5, 1}, {"zero alpha", true, -5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& object = AddSquare(0, c.z, {1, 1, 1, c.alpha});
        object.active = c.active;
        DrawFrame();
        ExpectColour(Pixel(), {0, 0, 0});
        EXPECT_EQ(engine->triangleCount, 0);
    }
}

TEST_F(ObjectRender, DrawReportsWhetherTheObjectWasDrawn) {
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    ASSERT_TRUE(BeginFrame(*engine));
    ApplyView(*engine);
    UpdateFrustum(*engine);
    EXPECT_TRUE(Draw(*engine, object, 0));
    object.position[2] = 5;   // behind the camera
    object.RebuildMatrix();
    object.changed = true;
    EXPECT_FALSE(Draw(*engine, object, 0));
    object.active = false;
    EXPECT_FALSE(Draw(*engine, object, 1));
    ExpectFrameState();
}

TEST_F(ObjectRender, LightingFollowsTheLightsAndStaysOffOnceTheLastLightIsGone) {
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.unlit = false;
    AddLight(0, 0, 0, -10);   // behind the square: only the global ambient (0.2) lights it
    DrawFrame();
    ExpectColour(Pixel(), {51, 51, 51}, 4);
    DeleteLight(0);
    EXPECT_EQ(engine->lights.count, 0);
    DrawFrame();
    ExpectColour(Pixel(), {255, 255, 255});
}

TEST_F(ObjectRender, BlendModeSixAddsAnOpaqueGroupInTheFirstPass) {
    AddSquare(0, -6, {0.5f, 0, 0, 1}, 2);
    SceneObject& front = AddSquare(1, -5, {0, 0.5f, 0, 1});
    front.meshGroups[0].blendMode = 6;
    DrawFrame();
    ExpectColour(Pixel(), {128, 128, 0});
}

TEST_F(ObjectRender, EveryBlendModeCombinesAsItsTableSays) {
    const float d[3] = {0.4f, 0.2f, 0.6f};   // the background
    const float s[3] = {0.5f, 0.8f, 0.25f};  // the square, at alpha a
    const float a = 0.5f;
    SetClearColor(*engine, d[0], d[1], d[2], 1);
    struct Case {
        int mode;
        float (*blend)(float s, float d, float a);
    };
    const Case cases[] = {
        {2, [](float s, float d, float) { return s * d + d * s; }},
        {3, [](float s, float d, float) { return s * d + d; }},
        {4, [](float s, float d, float a) { return s * a + d * d; }},
        {5, [](float s, float d, float a) { return s * a + d; }},
        {6, [](float s, float d, float) { return s + d; }},
        {7, [](float s, float d, float) { return s * s + d * d; }},
        {8, [](float s, float d, float a) { return s * d + d * a; }},
        {10, [](float s, float, float) { return s * s; }},
        {1, [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {9, [](float s, float d, float a) { return s * a + d * (1 - a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SceneObject& object = AddSquare(0, -5, {s[0], s[1], s[2], a});
        object.meshGroups[0].blendMode = c.mode;
        DrawFrame();
        Rgba expected = {0, 0, 0, 255};
        for (int k = 0; k < 3; ++k) expected[k] = int(std::min(1.0f, c.blend(s[k], d[k], a)) * 255.0f + 0.5f);
        ExpectColour(Pixel(), expected);
    }
}

TEST_F(ObjectRender, TransparentGroupWaitsForTheBlendedPass) {
    SetClearColor(*engine, 1, 0, 0, 1);
    AddTexture(5, {255, 255, 255, 128});
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    FaceGroup& face = object.meshGroups[0].faceGroups[0];
    face.baseTexture = 5;
    face.transparent = true;
    DrawFrame();   // not marked for the second draw: the first pass skips the group
    ExpectColour(Pixel(), {255, 0, 0});
    object.hasTransparency = true;
    DrawFrame();
    ExpectColour(Pixel(), {255, 128, 128});
}

TEST_F(ObjectRender, CullModeDecidesWhetherABackFacingSquareShows) {
    struct Case {
        int frontFace;
        bool shown;
    };
    const Case cases[] = {{kFrontCcw, false}, {kFrontCw, true}, {kNoCulling, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frontFace);
        SceneObject& object = AddSquare(0, -5, {0, 0, 1, 1}, 1, true);
        object.frontFace = c.frontFace;
        DrawFrame();
        ExpectColour(Pixel(), c.shown ? Rgba{0, 0, 255, 255} : Rgba{0, 0, 0, 255});
    }
}

TEST_F(ObjectRender, FixedObjectsFollowTheCamera) {
    struct Case {
        int fixed;
        float moveX;
        float turnY;
        bool atCentre;
    };
    const Case cases[] = {
        {0, 10, 0, false},   // a world object stays behind
        {1, 10, 0, true},    // keeps its distance to the camera
        {1, 0, 90, false},   // but turns with the view
        {2, 10, 90, true},   // fixed to the eye
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " move " << c.moveX << " turn " << c.turnY);
        SetCameraPosition(*engine, 0, 0, 0);
        SetCameraRotation(*engine, 0, 0, 0);
        SceneObject& object = AddSquare(0, -5, {0, 1, 0, 1});
        object.fixed = std::int16_t(c.fixed);
        DrawFrame();
        ExpectColour(Pixel(), {0, 255, 0});
        SetCameraPosition(*engine, c.moveX, 0, 0);
        SetCameraRotation(*engine, 0, c.turnY, 0);
        DrawFrame();
        ExpectColour(Pixel(), c.atCentre ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255});
        EXPECT_EQ(object.visible, c.atCentre ? 1 : 0);
    }
}

TEST_F(ObjectRender, ObjectTransformPlacesTheObjectForEachFixedMode) {
    SetCameraPosition(*engine, 3, 0, 0);   // stored negated: the view translates by -3 in x
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.position[0] = 1;
    struct Case {
        int fixed;
        float expectX;   // eye-space x of the object's origin
    };
    const Case cases[] = {{0, -2}, {1, 1}, {-1, 1}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        object.fixed = std::int16_t(c.fixed);
        ApplyView(*engine);
        GLfloat m[16];
        {
            const ObjectTransform placed(*engine, object);
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
        }
        EXPECT_NEAR(m[12], c.expectX, 1e-5);
        EXPECT_NEAR(m[14], -5, 1e-5);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ObjectRender, ObjectTransformRotatesAboutXThenYThenZ) {
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.rotation[0] = 30;
    object.rotation[1] = 90;
    object.rotation[2] = -20;
    object.RebuildMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLfloat m[16];
    {
        const ObjectTransform placed(*engine, object);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
    }
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], object.modelMatrix[i], 1e-5) << i;
}

TEST_F(ObjectRender, BoxInFrustumNeedsACornerInsideEveryPlane) {
    // The cube |x|, |y|, |z| < 1 as six planes.
    const float frustum[24] = {-1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0, 1, 0, 1, 0, 1, 0, 0, -1, 1, 0, 0, 1, 1};
    struct Case {
        const char* what;
        float min[3], max[3];
        int inside;
    };
    const Case cases[] = {
        {"inside", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1},
        {"straddling", {0.5f, -3, -3}, {3, 3, 3}, 1},
        {"beyond +x", {2, -0.5f, -0.5f}, {3, 0.5f, 0.5f}, 0},
        {"beyond -z", {-0.5f, -0.5f, -3}, {0.5f, 0.5f, -1}, 0},   // touching counts as outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float box[8][3];
        for (int corner = 0; corner < 8; ++corner) {
            box[corner][0] = (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? c.max[0] : c.min[0];
            box[corner][1] = (corner % 4 < 2) ? c.max[1] : c.min[1];
            box[corner][2] = corner < 4 ? c.max[2] : c.min[2];
        }
        EXPECT_EQ(BoxInFrustum(frustum, box), c.inside);
    }
}

TEST_F(ObjectRender, FrustumTestOffShowsEverythingAndAHiddenObjectKeepsItsGroups) {
    SceneObject& object = AddSquare(0, 5, {1, 1, 1, 1});   // behind the camera
    ApplyView(*engine);
    UpdateFrustum(*engine);
    object.meshGroups[0].visible = 7;
    FrustumTest(*engine, object);
    EXPECT_EQ(object.visible, 0);
    EXPECT_EQ(object.meshGroups[0].visible, 7);
    object.frustumTest = false;
    FrustumTest(*engine, object);
    EXPECT_EQ(object.visible, 1);
    EXPECT_EQ(object.meshGroups[0].visible, 1);
}

TEST_F(ObjectRender, StaticObjectIsTestedOnlyWhileChanged) {
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.changed = false;
    object.visible = 0;   // the last test said hidden; nothing asks again
    DrawFrame();
    ExpectColour(Pixel(), {0, 0, 0});
    object.changed = true;
    DrawFrame();
    ExpectColour(Pixel(), {255, 255, 255});
}

TEST_F(ObjectRender, CsgOperandsAreLeftToTheirPass) {
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.csgOwned = true;
    DrawFrame();
    ExpectColour(Pixel(), {0, 0, 0});
}

TEST_F(ObjectRender, SphereMapAddsToOrModulatesTheBase) {
    AddTexture(1, {255, 0, 0, 255});   // base
    AddTexture(2, {0, 255, 0, 255});   // environment
    struct Case {
        int base;
        bool envAdd;
        Rgba expected;
    };
    const Case cases[] = {
        {0, true, {0, 255, 0, 255}},     // without a base the map modulates the colour
        {1, true, {255, 255, 0, 255}},   // added to the base
        {1, false, {0, 0, 0, 255}},      // multiplied with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " add " << c.envAdd);
        SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
        object.envAdd = c.envAdd;
        object.meshGroups[0].faceGroups[0].baseTexture = std::int16_t(c.base);
        object.meshGroups[0].faceGroups[0].envTexture = 2;
        DrawFrame();
        ExpectColour(Pixel(), c.expected);
    }
    engine->envMaps = 0;   // switched off, the layer is skipped
    DrawFrame();
    ExpectColour(Pixel(), {255, 0, 0});
    engine->envMaps = 1;
    engine->ObjectAt(0)->meshGroups[0].faceGroups[0].baseTexture = 0;
    DrawFrame();
    ExpectColour(Pixel(), {0, 255, 0});
}

TEST_F(ObjectRender, CubeMapTakesOverFromTheSphereMap) {
    AddTexture(2, {0, 255, 0, 255});
    AddCubeMap(4, {0, 0, 255, 255});
    AddCubeMap(6, {255, 0, 255, 255});
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    object.meshGroups[0].faceGroups[0].envTexture = 2;
    engine->sceneCubeMap = 4;
    DrawFrame();
    ExpectColour(Pixel(), {0, 0, 255});
    object.cubeMap = 6;   // the object's own map comes first
    DrawFrame();
    ExpectColour(Pixel(), {255, 0, 255});
    GLint depth = 0;
    glExtensions.glActiveTextureARB(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    glExtensions.glActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(depth, 1);
}

TEST_F(ObjectRender, LightmapWithItsOwnCoordinatesIsDrawnFirstAndTheBaseBlendedOverIt) {
    AddTexture(1, {191, 128, 64, 255});    // base
    AddTexture(2, {128, 64, 255, 255});    // lightmap
    SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
    FaceGroup& face = object.meshGroups[0].faceGroups[0];
    face.baseTexture = 1;
    face.lightmapTexture = 2;
    // (u, v, 0, size) per corner: u / size, v / size after the division.
    const int corner[4][4] = {{0, 0, 0, 64}, {64, 0, 0, 64}, {64, 64, 0, 64}, {0, 64, 0, 64}};
    for (std::uint16_t index : face.indices)
        for (int i = 0; i < 4; ++i) face.lightmapCoords.push_back(corner[index][i]);
    DrawFrame();
    ExpectColour(Pixel(), {192, 64, 128}, 4);   // 2 x base x lightmap
    engine->lightmaps = 0;
    DrawFrame();
    ExpectColour(Pixel(), {191, 128, 64});
}

TEST_F(ObjectRender, LightmapLayerIsAddedToTheBaseOrModulatesIt) {
    AddTexture(1, {100, 0, 0, 255});
    AddTexture(2, {0, 100, 50, 255});
    struct Case {
        int base;
        bool modulate;
        Rgba expected;
    };
    const Case cases[] = {{1, false, {100, 100, 50, 255}}, {1, true, {0, 0, 0, 255}}, {0, false, {0, 100, 50, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " modulate " << c.modulate);
        SceneObject& object = AddSquare(0, -5, {1, 1, 1, 1});
        object.lightmapModulate = c.modulate;
        object.meshGroups[0].faceGroups[0].baseTexture = std::int16_t(c.base);
        object.meshGroups[0].faceGroups[0].lightmapTexture = 2;
        DrawFrame();
        ExpectColour(Pixel(), c.expected);
    }
}

TEST_F(ObjectRender, Dot3NormalMapNeedsLightZero) {
    ASSERT_TRUE(engine->dot3Bump) << "dot3 bump mapping should be usable on this driver";
    AddTexture(7, {128, 128, 255, 255});   // flat normal map: (0, 0, 1)
    SceneObject& object = AddSquare(0, -5, {0.5f, 0.2f, 0.2f, 1});
    DrawFrame();
    const Rgba plain = Pixel();
    ExpectColour(plain, {128, 51, 51});

    object.meshGroups[0].faceGroups[0].normalTexture = 7;
    object.needsTangents = true;
    ComputeTangents(object);
    AddLight(0, 0, 0, 0);   // at the eye
    DrawFrame();
    // N.L is worked out at the corners, 5 / sqrt(27) there, and interpolated: 0.962 in the middle.
    ExpectColour(Pixel(), {245, 245, 245}, 4);

    object.meshGroups[0].faceGroups[0].specularTexture = 7;   // the specular pass adds on top
    DrawFrame();
    const Rgba specular = Pixel();
    for (int c = 0; c < 3; ++c) EXPECT_GT(specular[c], 250) << c;

    engine->lights.At(0)->active = false;   // a normal-mapped group draws nothing without it
    DrawFrame();
    ExpectColour(Pixel(), {0, 0, 0});
}

TEST_F(ObjectRender, EmbossAddsTheShiftedBumpPairUnderTheBase) {
    AddTexture(8, {100, 100, 100, 255});   // height map at half intensity
    AddTexture(9, {20, 20, 20, 255});      // its inverse
    SceneObject& object = AddSquare(0, -5, {0.5f, 0.5f, 0.5f, 1});
    FaceGroup& face = object.meshGroups[0].faceGroups[0];
    face.bumpTexture = 8;
    face.bumpInvTexture = 9;
    DrawFrame();   // no light 0: plain drawing
    ExpectColour(Pixel(), {128, 128, 128});

    AddLight(0, 0, 0, 0);
    ASSERT_NE(engine->builtinPrograms[kOffsetProgram], -1);
    // (100/255 x 0.5 + 20/255), then doubled by the base pass of colour 0.5.
    const Rgba embossed = {70, 70, 70, 255};
    DrawFrame();
    ExpectColour(Pixel(), embossed, 4);
    const int offsetProgram = engine->builtinPrograms[kOffsetProgram];
    engine->builtinPrograms[kOffsetProgram] = -1;   // the same pass without the program
    DrawFrame();
    engine->builtinPrograms[kOffsetProgram] = offsetProgram;
    ExpectColour(Pixel(), embossed, 4);
}

TEST_F(ObjectRender, DrawLayerShowsOneLayerOrASilhouette) {
    SetClearColor(*engine, 1, 1, 1, 1);
    AddTexture(3, {0, 200, 0, 255});
    SceneObject& object = AddSquare(0, -5, {1, 0.5f, 1, 1});
    object.meshGroups[0].faceGroups[0].baseTexture = 3;
    struct Case {
        int layer, flat;
        Rgba expected;
    };
    const Case cases[] = {
        {-1, 1, {0, 0, 0, 255}},       // black silhouette
        {-1, 0, {255, 128, 255, 255}}, // silhouette in the diffuse colour
        {0, 0, {0, 100, 0, 255}},      // the base layer
        {2, 0, {0, 0, 0, 255}},      // no lightmap: black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " flat " << c.flat);
        ASSERT_TRUE(BeginFrame(*engine));
        ApplyView(*engine);
        UpdateFrustum(*engine);
        glFrontFace(GL_CCW);   // as the last frame's additive pass leaves it; layer -1 keeps it
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        EXPECT_TRUE(DrawLayer(*engine, object, c.layer, c.flat));
        ExpectColour(Pixel(), c.expected);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
        ExpectFrameState();
        glDisable(GL_BLEND);
    }
}

// The back buffer of the 64 x 64 view, RGBA, bottom row first.
std::vector<std::uint8_t> ReadFrame() {
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Unlit and lit objects, coloured and textured, drawn in turn so that each one starts from the
// state the one before left (an unlit object after lit ones included). Unlit objects show
// their diffuse colour, times the texture; lit ones 1.2 times it (the global ambient 0.2 plus a
// light straight ahead). The frame is drawn once with the C library's heap defaults and again
// after KeepFreedHeap, the start-up setting that makes large unlit meshes as cheap as lit
// ones: every pixel must be the same.
TEST_F(ObjectRender, UnlitAndLitObjectsKeepTheirColoursWhateverTheHeapSetting) {
    AddTexture(3, {200, 100, 50, 255});
    AddTexture(4, {100, 200, 250, 255});
    struct Case {
        const char* what;
        float x, y, z, half;
        Colour diffuse;
        int texture;
        bool lit;
        int px, py;   // a pixel inside the square
        Rgba expected;
    };
    const Case cases[] = {
        {"unlit coloured", -1.2f, 1.2f, -5, 0.6f, {0.2f, 0.6f, 0.9f, 1}, 0, false, 19, 45, {51, 153, 230}},
        {"lit coloured", 1.2f, 1.2f, -5, 0.6f, {0.5f, 0.25f, 0.75f, 1}, 0, true, 45, 45, {153, 77, 230}},
        {"unlit textured", -1.2f, -1.2f, -5, 0.6f, {1, 0.5f, 1, 1}, 3, false, 19, 19, {200, 50, 50}},
        {"lit textured", 1.2f, -1.2f, -5, 0.6f, {0.5f, 0.5f, 0.5f, 1}, 4, true, 45, 19, {60, 120, 150}},
        {"unlit after lit", 0, 0, -4, 0.3f, {0.1f, 0.9f, 0.3f, 1}, 0, false, 32, 32, {26, 230, 77}},
    };
    for (int slot = 0; slot < int(std::size(cases)); ++slot) {
        const Case& c = cases[slot];
        SceneObject& object = AddSquare(slot, c.z, c.diffuse, c.half);
        object.position[0] = c.x;
        object.position[1] = c.y;
        object.RebuildMatrix();
        object.unlit = !c.lit;
        object.meshGroups[0].faceGroups[0].baseTexture = std::int16_t(c.texture);
    }
    AddLight(0, 0, 0, 1000);

    DrawFrame();
    const std::vector<std::uint8_t> defaultHeap = ReadFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectColour(Pixel(c.px, c.py), c.expected);
    }
    ExpectColour(Pixel(2, 2), {0, 0, 0});
    EXPECT_EQ(engine->triangleCount, 10);

    KeepFreedHeap();
    DrawFrame();
    EXPECT_TRUE(ReadFrame() == defaultHeap) << "the frame changed with the heap setting";
}
}
