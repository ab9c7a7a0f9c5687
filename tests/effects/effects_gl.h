/*
 * Builds small GL scenes whose colours are known beforehand and reads back what was drawn. A test
 * calls Start before anything else, since the helpers that add objects and textures write into the
 * engine made there. AddSquare and AddBox make the geometry and pass it through Paint and Place,
 * which leave an active object in the engine's table. Frame then draws, Pixel reads the back
 * buffer and Texel a texture, and ExpectColour compares the result with the colour that was put
 * in.
 */
#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

using Rgb = std::array<int, 3>;

// A window of the test's size with the engine drawing into it, on a hand-driven clock: Frame
// advances the clock and runs the frame as the loop does, up to (not including) the swap, so
// the back buffer can still be read.
class EffectsGl : public ::testing::Test {
protected:
    ManualClock clock{100000};
    GlContext gl;
    std::unique_ptr<Engine> engine;

    // A failed ASSERT in here returns only from Start, not from the test, so a caller has to look
    // at HasFatalFailure before it uses the engine. The last check keeps errors of the set-up
    // apart from those of the first frame.
    void Start(int width, int height) {
        ASSERT_TRUE(gl.Create(width, height)) << "no GL context (is Xvfb running?)";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AttachToWindow(*engine, gl, width, height, false);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Runs before the members are destroyed, so the GL context still exists while the engine is
    // dropped.
    void TearDown() override { DetachAndDrop(engine); }

    void Frame(std::uint32_t ms = 10) {
        clock.Advance(ms);
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A square of half-size `half` in its own z = 0 plane at `position` turned by `rotation`
    // (degrees about x, y, z; engine coordinates), unlit, drawn from both sides, in `colour`.
    SceneObject& AddSquare(int slot, std::array<float, 3> position, std::array<float, 3> rotation, Rgb colour,
                           float half = 1.0f) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->meshGroups.push_back(SquareGroup(-half, half));
        object->meshGroupCount = 1;
        FaceGroup& face = object->meshGroups[0].faceGroups[0];
        Paint(face, colour);
        return Place(slot, std::move(object), position, rotation);
    }

    // A box of half-size `half` around `position`, drawn from both sides in `colour`.
    SceneObject& AddBox(int slot, std::array<float, 3> position, Rgb colour, float half) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->meshGroups.resize(1);
        object->meshGroupCount = 1;
        MeshGroup& group = object->meshGroups[0];
        FaceGroup face;
        for (int axis = 0; axis < 3; ++axis) {
            for (float side : {-half, half}) {
                // Each of the six sides gets four vertices of its own, 24 in all, because a corner
                // shared between sides could hold only one normal. The base is read before they
                // are added: 0, 4 and so on up to 20.
                const std::uint16_t base = std::uint16_t(group.vertices.size() / 3);
                // The two axes that span the side; for axis 1 they are 2 and 0. The corners run in
                // the same order on both opposite sides, so the negative one winds the other way
                // seen from outside, and needs the kNoCulling set in Place.
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                for (const auto& corner : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                    float p[3] = {};
                    p[axis] = side;
                    p[u] = corner[0] * half;
                    p[v] = corner[1] * half;
                    group.vertices.insert(group.vertices.end(), p, p + 3);
                    float n[3] = {};
                    n[axis] = side > 0 ? 1.0f : -1.0f;
                    group.normals.insert(group.normals.end(), n, n + 3);
                    group.texCoords.insert(group.texCoords.end(), {0.5f * (corner[0] + 1), 0.5f * (corner[1] + 1)});
                }
                // Two triangles that meet on the diagonal from corner 0 to corner 2: with base 8
                // they are 8, 9, 10 and 8, 10, 11.
                for (int k : {0, 1, 2, 0, 2, 3}) face.indices.push_back(std::uint16_t(base + k));
            }
        }
        group.vertexCount = group.texCoordCount = std::int32_t(group.vertices.size() / 3);
        face.faceCount = std::int32_t(face.indices.size() / 3);
        face.faceNormals.assign(face.indices.size(), 0.0f);
        Paint(face, colour);
        group.faceGroups.push_back(face);
        group.faceGroupCount = 1;
        return Place(slot, std::move(object), position, {0, 0, 0});
    }

    // An RGBA texture of width x height in one colour, registered as texture-table entry `index`.
    void AddTexture(int index, int width, int height, Rgb colour) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<std::uint8_t> pixels;
        const std::uint8_t rgba[4] = {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]), 255};
        for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
        // A row of RGBA bytes is a multiple of 4 long at any width, so the default unpack
        // alignment fits.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        TextureEntry& entry = engine->textures.entries[index];
        entry.glName = name;
        entry.inUse = true;
        entry.components = 4;
        entry.width = std::int16_t(width);
        entry.height = std::int16_t(height);
    }

    // Texel (x, y) of level 0 of `target` (a 2D texture or a cube face) of the texture `name`.
    static Rgb Texel(GLenum bindTarget, GLenum target, GLuint name, int x, int y) {
        // For a cube map the texture is bound as GL_TEXTURE_CUBE_MAP while the queries below name
        // one face.
        glBindTexture(bindTarget, name);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
        // No 8-bit texel equals -1, so a lookup outside the level fails its comparison; a level
        // without an image has width 0 and ends here too. Negative coordinates are not caught.
        if (x >= width || y >= height) return {-1, -1, -1};
        std::vector<std::uint8_t> pixels(4 * std::size_t(width) * std::size_t(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // In a level 64 wide, texel (3, 2) starts at byte 4 * (2 * 64 + 3) = 524.
        const std::uint8_t* p = &pixels[4 * (std::size_t(y) * std::size_t(width) + std::size_t(x))];
        return {p[0], p[1], p[2]};
    }

    static Rgb Pixel(int x, int y) {
        std::uint8_t rgba[4] = {};
        ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

private:
    static void Paint(FaceGroup& face, Rgb colour) {
        // Dividing by 255 lets an 8-bit buffer give the same number back: 128 becomes 0.502 and is
        // stored as 128 again.
        for (int c = 0; c < 3; ++c) face.diffuse[c] = face.ambient[c] = float(colour[c]) / 255.0f;
        face.diffuse[3] = face.ambient[3] = 1.0f;
    }

    SceneObject& Place(int slot, std::unique_ptr<SceneObject> object, std::array<float, 3> position,
                       std::array<float, 3> rotation) {
        ComputeBounds(*object);
        for (int k = 0; k < 3; ++k) {
            object->position[k] = position[k];
            object->rotation[k] = rotation[k];
        }
        // Has to follow the loop above, as the matrix is built from the position and rotation.
        object->RebuildMatrix();
        object->frontFace = kNoCulling;
        object->active = true;
        object->visible = 1;
        // Taken before the move empties the pointer; it stays good for as long as the engine keeps
        // this object.
        SceneObject& placed = *object;
        engine->objects.Put(slot, std::move(object));
        return placed;
    }
};

inline void ExpectColour(const Rgb& actual, const Rgb& expected, int tolerance = 3) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}
