#pragma once
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/script_poster.h"

// Meshes built in code for the stencil passes: positions and counter-clockwise triangles.
struct TestMesh {
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;

    std::uint16_t Add(float x, float y, float z) {
        positions.insert(positions.end(), {x, y, z});
        return std::uint16_t(positions.size() / 3 - 1);
    }
    // A quad a, b, c, d counter-clockwise seen from the side it faces, as two triangles with
    // corners of their own: only positions connect it to its neighbours.
    void Quad(const float* a, const float* b, const float* c, const float* d) {
        const std::uint16_t i = Add(a[0], a[1], a[2]), j = Add(b[0], b[1], b[2]), k = Add(c[0], c[1], c[2]);
        const std::uint16_t l = Add(a[0], a[1], a[2]), m = Add(c[0], c[1], c[2]), n = Add(d[0], d[1], d[2]);
        indices.insert(indices.end(), {i, j, k, l, m, n});
    }
};

// A closed box of half-size h around the origin, its faces outward.
inline TestMesh Box(float h) {
    TestMesh mesh;
    const float p[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                           {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    for (const auto& f : faces) mesh.Quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
    return mesh;
}

// A square of half-size h in the y = 0 plane facing up (+y), or down.
inline TestMesh FlatSquare(float h, bool facingUp = true) {
    TestMesh mesh;
    const float a[3] = {-h, 0, h}, b[3] = {h, 0, h}, c[3] = {h, 0, -h}, d[3] = {-h, 0, -h};
    if (facingUp)
        mesh.Quad(a, b, c, d);
    else
        mesh.Quad(d, c, b, a);
    return mesh;
}

// A square of half-size h in the z = 0 plane facing +z.
inline TestMesh UprightSquare(float h) {
    TestMesh mesh;
    const float a[3] = {-h, -h, 0}, b[3] = {h, -h, 0}, c[3] = {h, h, 0}, d[3] = {-h, h, 0};
    mesh.Quad(a, b, c, d);
    return mesh;
}

// A sphere of radius r with shared vertices, its faces outward.
inline TestMesh Sphere(float r, int slices = 32, int stacks = 16) {
    TestMesh mesh;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const float theta = 3.14159265f * float(i) / float(stacks);
            const float phi = 6.2831853f * float(j) / float(slices);
            mesh.Add(r * std::sin(theta) * std::cos(phi), r * std::cos(theta), -r * std::sin(theta) * std::sin(phi));
        }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto a = std::uint16_t(i * (slices + 1) + j), b = std::uint16_t(a + slices + 1);
            mesh.indices.insert(mesh.indices.end(), {a, b, std::uint16_t(b + 1), a, std::uint16_t(b + 1), std::uint16_t(a + 1)});
        }
    return mesh;
}

using Rgba = std::array<int, 4>;

// A 96 x 96 view through the frame's own passes, drawn into the test's window and read back
// before the swap. The camera stands 10 units above the origin looking straight down: screen
// right is +x, screen up is -z, the floor (y = 0) lies at depth 10.
class StencilScene : public ::testing::Test {
protected:
    static constexpr int kSize = 96;
    GlContext gl;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        ASSERT_TRUE(gl.Create(kSize, kSize)) << "no GL context (is Xvfb running?)";
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        ASSERT_GE(stencilBits, 8) << "the window has no stencil buffer";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AttachToWindow(*engine, gl, kSize, kSize, true);
        engine->cameraRotation[0] = 90.0f;   // looking down
        engine->cameraPosition[1] = -10.0f;  // the eye at y = 10 (the view translates by this)
        engine->InvalidateView();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override { DetachAndDrop(engine); }

    SceneObject& AddMesh(int slot, const TestMesh& mesh, std::array<float, 4> colour, float x, float y, float z) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->meshGroups.resize(1);
        object->meshGroupCount = 1;
        MeshGroup& group = object->meshGroups[0];
        group.vertices = mesh.positions;
        group.vertexCount = group.texCoordCount = std::int32_t(mesh.positions.size() / 3);
        group.texCoords.assign(2 * std::size_t(group.vertexCount), 0.0f);
        group.faceGroups.resize(1);
        group.faceGroupCount = 1;
        FaceGroup& face = group.faceGroups[0];
        face.indices = mesh.indices;
        face.faceCount = std::int32_t(mesh.indices.size() / 3);
        for (int c = 0; c < 4; ++c) face.diffuse[c] = face.ambient[c] = colour[c];
        ComputeNormals(*object);
        ComputeBounds(*object);
        object->position[0] = x, object->position[1] = y, object->position[2] = z;
        object->RebuildMatrix();
        object->active = true;
        SceneObject& added = *object;
        engine->objects.Put(slot, std::move(object));
        return added;
    }

    // Runs one command on this thread; returns the dispatch answer, the result in `result`.
    int Command(int classCode, int slot, const char* name, std::vector<float> args = {}, int* result = nullptr) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, classCode, name, args, result);
    }
    int New(const char* className, std::vector<float> args) {
        int result = -9;
        EXPECT_EQ(RunCommand(*engine, kClassNew, className, args, &result), 0);
        return result;
    }
    // A free light at (x, y, z) in engine coordinates, switched on.
    int AddLight(float x, float y, float z) {
        const int slot = New("cLight", {-1});
        Command(kClassLight, slot, "position", {x, y, -z});
        Command(kClassLight, slot, "active", {1});
        return slot;
    }

    // The frame as the loop runs it up to the swap; the back buffer is then read with Pixel.
    void DrawFrame() {
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        ExpectFrameState();
    }
    // The rest of the frame: swap and the end-of-frame clearing of the objects' change marks.
    void FinishFrame() { EndFrame(*engine); }
    // A whole frame whose picture is not looked at.
    void Frame() {
        DrawFrame();
        FinishFrame();
    }

    void ExpectFrameState() {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint value = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
        EXPECT_EQ(value, 1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
        EXPECT_EQ(value, 1);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
    }

    Rgba Pixel(int x, int y) {
        std::uint8_t rgba[4] = {};
        ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // The pixel where the world point (x, y, z) appears under the view of the last frame.
    Rgba At(float x, float y, float z) {
        GLdouble modelview[16], projection[16], wx = 0, wy = 0, wz = 0;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
        return Pixel(int(wx), int(wy));
    }
};

inline int Brightness(const Rgba& c) { return c[0] + c[1] + c[2]; }
