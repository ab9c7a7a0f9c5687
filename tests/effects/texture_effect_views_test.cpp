#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "effects/effects_gl.h"
#include "effects/surface_fixture.h"
#include "effects/texture_effects.h"
#include "platform/gl_extensions.h"

namespace {
// What every view must leave as it found it.
struct EngineView {
    float position[3], rotation[3], fov;
    int width, height, filter;
    std::int32_t viewport[4];

    explicit EngineView(const Engine& e) : fov(e.fov), width(e.width), height(e.height), filter(e.textureFilter) {
        for (int k = 0; k < 3; ++k) {
            position[k] = e.cameraPosition[k];
            rotation[k] = e.cameraRotation[k];
        }
        for (int k = 0; k < 4; ++k) viewport[k] = e.viewport[k];
    }

    void ExpectSame(const Engine& e) const {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(e.cameraPosition[k], position[k]);
            EXPECT_EQ(e.cameraRotation[k], rotation[k]);
        }
        EXPECT_EQ(e.fov, fov);
        EXPECT_EQ(e.width, width);
        EXPECT_EQ(e.height, height);
        EXPECT_EQ(e.textureFilter, filter);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(e.viewport[k], viewport[k]);
        EXPECT_EQ(e.offscreenPass, 0);
        GLint depth = -1;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

class TextureEffectViews : public EffectsGl {
protected:
    int Effect(const char* name, std::vector<float> args = {}) {
        return Send(*engine, kClassTexgfx, 0, name, std::move(args));
    }

    GLuint Name(int index) const { return engine->textures.entries[index].glName; }
    void CheckEnvironmentFaces();
};
}

// The single view looks along its own angle (here at a square beside the scene camera, outside
// the scene's view) and renders into a 256 x 256 table entry at most once per interval.
TEST_F(TextureEffectViews, SingleViewShowsTheSceneFromItsViewpointAndKeepsItsInterval) {
    Start(256, 256);
    SetClearColor(*engine, 0, 0, 0.5f, 1);
    AddSquare(0, {0, 0, -5}, {0, 0, 0}, {255, 0, 0});   // in front of the scene camera
    SceneObject& side = AddSquare(1, {5, 0, 0}, {0, 90, 0}, {0, 0, 255}, 2.0f);
    int target = 20;
    ASSERT_TRUE(RecreateSquareTarget(*engine, target, false));
    ASSERT_EQ(engine->textures.entries[20].width, 256);
    glBindTexture(GL_TEXTURE_2D, Name(20));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);   // as a loaded image has
    ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
    Effect("target", {1020});
    Effect("reflect", {30, 0, -1});
    Effect("angle", {0, 90, 0});   // stored camera rotation: looks along +x
    Effect("active", {1});
    const EngineView before(*engine);

    Frame();
    before.ExpectSame(*engine);
    ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(20), 128, 128), {0, 0, 255});
    ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(20), 2, 2), {0, 0, 128});
    ExpectColour(Pixel(128, 128), {255, 0, 0});   // the frame itself shows the scene camera's view
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);

    for (float& c : side.meshGroups[0].faceGroups[0].diffuse) c = 1.0f;   // now white
    Frame();
    Frame();
    ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(20), 128, 128), {0, 0, 255});
    Frame();   // 30 ms after the first view
    ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(20), 128, 128), {255, 255, 255});
    EXPECT_EQ(engine->textures.entries[20].width, 256);
}

// Entry 0 holds the font: a view whose material slot is empty renders but must neither rebuild
// it to the small window's size nor copy into it; unused entries stay unused.
TEST_F(TextureEffectViews, AnEmptySlotLeavesEntryZeroAndUnusedEntriesAlone) {
    Start(64, 64);
    AddTexture(0, 128, 128, {10, 200, 30});
    const GLuint font = Name(0);
    AddSquare(0, {0, 0, -5}, {0, 0, 0}, {255, 0, 0});
    ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
    Effect("reflect", {10, 0, 45});
    Effect("active", {1});
    for (float target : {0.0f, 1030.0f, 2.0f, 1300.0f}) {
        SCOPED_TRACE(target);
        Effect("target", {target});
        const EngineView before(*engine);
        Frame();
        before.ExpectSame(*engine);
        EXPECT_EQ(Name(0), font);
        EXPECT_EQ(engine->textures.entries[0].width, 128);
        ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, font, 64, 64), {10, 200, 30});
        ExpectColour(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, font, 1, 1), {10, 200, 30});
        EXPECT_FALSE(engine->textures.entries[30].inUse);
        EXPECT_EQ(Name(30), 0u);
    }
}

// Six squares, one on each axis, around a white box that encloses the reflecting object's own
// position. Each face of the cube map must show the square on its axis: the box is the object
// itself and stays out of its own view even though the view change reruns the frustum test.
TEST_F(TextureEffectViews, EnvironmentViewFacesShowTheirAxisAndNeverTheObjectItself) {
    Start(128, 128);
    CheckEnvironmentFaces();
}

// Without framebuffer objects the faces are drawn in the back buffer and copied.
TEST_F(TextureEffectViews, EnvironmentViewCopiesFromTheBackBufferWithoutFramebufferObjects) {
    Start(128, 128);
    glExtensions.framebufferObjects = false;
    CheckEnvironmentFaces();
}

// A one-channel image as the destination: drawn into directly where the driver can, copied
// where it cannot; either way its one channel holds the view.
TEST_F(TextureEffectViews, SingleViewFillsAOneChannelImage) {
    Start(64, 64);
    AddSquare(0, {0, 0, -5}, {0, 0, 0}, {255, 255, 255});
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const std::vector<std::uint8_t> black(64 * 64, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 64, 64, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, black.data());
    TextureEntry& entry = engine->textures.entries[9];
    entry.glName = name;
    entry.inUse = true;
    entry.components = 1;
    entry.width = entry.height = 64;
    ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
    Effect("target", {1009});
    Effect("reflect", {10, 0, -1});
    Effect("active", {1});
    Frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 32, 32)[0], 255);   // luminance reads back as red
    EXPECT_EQ(Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 1, 1)[0], 0);
}

void TextureEffectViews::CheckEnvironmentFaces() {
    SceneObject& box = AddBox(0, {0, 0, 0}, {255, 255, 255}, 2.0f);
    struct Side { std::array<float, 3> position, rotation; Rgb colour; };
    const Side sides[6] = {
        {{10, 0, 0}, {0, 90, 0}, {255, 0, 0}},    {{-10, 0, 0}, {0, 90, 0}, {0, 255, 0}},
        {{0, 10, 0}, {90, 0, 0}, {0, 0, 255}},    {{0, -10, 0}, {90, 0, 0}, {255, 255, 0}},
        {{0, 0, 10}, {0, 0, 0}, {255, 0, 255}},   {{0, 0, -10}, {0, 0, 0}, {0, 255, 255}},
    };
    for (int i = 0; i < 6; ++i) AddSquare(1 + i, sides[i].position, sides[i].rotation, sides[i].colour, 4.0f);
    int cube = 10;
    ASSERT_TRUE(RecreateSquareTarget(*engine, cube, true));
    box.cubeMap = cube;
    ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
    Effect("target", {999});
    ASSERT_EQ(engine->texgfx.At(0)->target, 999);
    Effect("reflect", {10, 0, -1});
    Effect("active", {1});
    const EngineView before(*engine);

    Frame();
    before.ExpectSame(*engine);
    EXPECT_EQ(box.visible, 1);
    EXPECT_FALSE(box.hiddenFromView);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face);
        ExpectColour(Texel(GL_TEXTURE_CUBE_MAP, target, Name(cube), 64, 64), sides[face].colour);
    }
    ExpectColour(Pixel(64, 64), {255, 255, 255});   // the scene camera, inside the box, sees it
}

// A cube map larger than the window is rebuilt at the largest power of two the window holds,
// and the view falls back on the scene's cube map for an object without one.
TEST_F(TextureEffectViews, EnvironmentViewRebuildsATooLargeSceneCubeMap) {
    Start(100, 100);
    AddBox(0, {0, 0, 0}, {255, 255, 255}, 1.0f);
    AddSquare(1, {0, 0, -10}, {0, 0, 0}, {0, 255, 255}, 6.0f);
    engine->width = engine->height = 256;
    int cube = 12;
    ASSERT_TRUE(RecreateSquareTarget(*engine, cube, true));
    engine->width = engine->height = 100;
    ASSERT_EQ(engine->textures.entries[12].width, 256);
    engine->sceneCubeMap = cube;
    ASSERT_EQ(NewEntity(*engine, "cTexgfx", 0), 0);
    Effect("target", {999});
    Effect("reflect", {10, 0, -1});
    Effect("active", {1});
    Frame();
    EXPECT_EQ(engine->textures.entries[12].width, 64);
    ExpectColour(Texel(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, Name(cube), 32, 32), {0, 255, 255});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
