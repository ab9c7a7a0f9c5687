#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "assets/texture_table.h"
#include "commands/dispatch.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "platform/gl_extensions.h"
#include "platform/random.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/entity_class.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

using Rgba = std::array<int, 4>;

// A 64 x 64 view with the camera at the origin looking down -z (fov 60, so a point at depth d
// and height h shows 32 * h / (0.577 d) pixels above the centre), a clock the test drives, the
// main thread's generator seeded with 1, and helpers to build walls, textures, particle systems
// and flares. Frames run up to the swap, so the back buffer can be read.
struct EffectsScene {
    ManualClock clock{100000};
    GlContext gl;
    std::unique_ptr<Engine> engine;

    bool Start(int samples = 0) {
        if (!gl.Create(64, 64, samples)) {
            ADD_FAILURE() << "no GL context (is Xvfb running?)";
            return false;
        }
        engine = MakeHeadlessEngine();
        if (!engine) return false;
        AttachToWindow(*engine, gl, 64, 64, false);
        SeedRandom(1);
        return glGetError() == GL_NO_ERROR;
    }

    ~EffectsScene() { DetachAndDrop(engine); }

    // One frame `ms` after the last, up to the swap; then the state every frame leaves.
    void Frame(std::uint32_t ms = 10) {
        clock.Advance(ms);
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        ExpectBalancedState();
    }

    void ExpectBalancedState() {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 0);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 0);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }

    Rgba Pixel(int x = 32, int y = 32) {
        std::uint8_t rgba[4] = {};
        ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // A new entity of class `className` ("cParticle", "cFlare") with the creation argument.
    int New(const char* className, float argument = -1.0f) {
        int slot = -1;
        RunCommand(*engine, kClassNew, className, {argument}, &slot);
        return slot;
    }

    // A class-4 or class-5 command on `slot`; returns the dispatch answer (1: unknown name).
    int Particle(int slot, const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassParticle, name, args);
    }
    int Flare(int slot, const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassFlare, name, args);
    }

    ParticleSystem& System(int slot) { return *engine->particles.At(slot); }
    LensFlare& FlareAt(int slot) { return *engine->flares.At(slot); }

    // A square of half-size `half` centred at (x, y, z) facing the camera, one face group in
    // `colour`. With alpha 0 it is not drawn and writes no depth, but it is still placed and
    // view-tested, so emitters can use its corners: 0 (-h, -h), 1 (h, -h), 2 (h, h), 3 (-h, h).
    SceneObject& AddSquare(int slot, float x, float y, float z, std::array<float, 4> colour, float half = 1.0f) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->meshGroups.push_back(SquareGroup(-half, half));
        object->meshGroupCount = 1;
        FaceGroup& face = object->meshGroups[0].faceGroups[0];
        for (int i = 0; i < 4; ++i) face.diffuse[i] = face.ambient[i] = colour[std::size_t(i)];
        ComputeBounds(*object);
        object->position[0] = x;
        object->position[1] = y;
        object->position[2] = z;
        object->RebuildMatrix();
        object->active = true;
        SceneObject& added = *object;
        engine->objects.Put(slot, std::move(object));
        return added;
    }

    void MoveObject(int slot, float x, float y, float z) {
        SceneObject& object = *engine->ObjectAt(slot);
        object.position[0] = x;
        object.position[1] = y;
        object.position[2] = z;
        object.RebuildMatrix();
        object.changed = true;
    }

    // An RGBA image of `height` rows of 4 pixels into texture-table entry `index`; rows[0] is
    // the bottom row (v = 0), as images are uploaded.
    void AddTexture(int index, const std::vector<Rgba>& rows) {
        std::vector<std::uint8_t> pixels;
        for (const Rgba& row : rows)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 4; ++c) pixels.push_back(std::uint8_t(row[std::size_t(c)]));
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, GLsizei(rows.size()), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        TextureEntry& entry = engine->textures.entries[std::size_t(index)];
        entry.glName = name;
        entry.inUse = true;
        entry.components = 4;
        std::snprintf(entry.name, sizeof entry.name, "test%d", index);
    }
};

// Script-side position of a point that shows at pixel offset (dx, dy) from the centre at depth
// `depth` ahead (the script's z, which the engine negates).
inline std::vector<float> ScriptPointAt(float dx, float dy, float depth) {
    const float perPixel = depth * 0.57735027f / 32.0f;
    return {dx * perPixel, dy * perPixel, depth};
}

inline void ExpectColour(const Rgba& actual, const Rgba& expected, int tolerance = 4) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[std::size_t(c)], expected[std::size_t(c)], tolerance) << "channel " << c;
}
