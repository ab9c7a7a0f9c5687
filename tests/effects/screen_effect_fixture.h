#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "effects/screen_effects.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/manual_clock.h"
#include "support/picture.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

// A small real window with the engine drawing into it, frames run by the engine's own loop on a
// clock the test moves, and the presented picture read back from the back buffer right before
// the swap (the engine's screenshot), so every pass of the frame has run, the full-screen
// bloom's after-swap step included.
//
// The camera sits at the origin looking down -z with a 60 degree field and a square window:
// at depth kFlatDepth one scene unit is one unit of normalised device coordinates, so a square
// of half-size h covers the middle h x (window / 2) pixels each way.
class ScreenEffectTest : public ::testing::Test {
protected:
    static constexpr float kFlatDepth = 1.7320508f;   // 1 / tan(30 degrees)
    using Rgb = std::array<int, 3>;

    ManualClock clock;
    GlContext gl;
    std::unique_ptr<Engine> engine;
    std::string dataDir;

    // Opens the window; square windows keep the depth rule above.
    bool Open(int width = 64, int height = 64) {
        if (!gl.Create(width, height)) {
            ADD_FAILURE() << "no GL context (is Xvfb running?)";
            return false;
        }
        engine = MakeHeadlessEngine();
        if (!engine) return false;
        char pattern[] = "/tmp/korvane_effects_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return false;
        dataDir = std::string(made) + "/";
        engine->dataPath = dataDir;
        AttachToWindow(*engine, gl, width, height, true);
        return glGetError() == GL_NO_ERROR;
    }

    void TearDown() override {
        DetachAndDrop(engine);
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }

    int Run(int classCode, const char* name, std::vector<float> args = {}) {
        int result = 0;
        EXPECT_EQ(RunCommand(*engine, classCode, name, std::move(args), &result), 0) << name;
        return result;
    }

    // One frame of the engine's loop, `ms` after the previous one.
    void Frame(std::uint32_t ms = 16) {
        clock.Advance(ms);
        ASSERT_EQ(RunMainLoop(*engine, 1, false), 1);
    }

    // One frame, and the picture it presented.
    Picture Shot(std::uint32_t ms = 16) {
        clock.Advance(ms);
        Picture picture;
        EXPECT_EQ(RunMainLoop(*engine, 1, true), 1);
        EXPECT_TRUE(LoadPicture(engine->lastScreenshotPath, picture)) << "no screenshot";
        std::remove(engine->lastScreenshotPath.c_str());
        return picture;
    }

    // Pixel (x, y) counted from the bottom left, as GL counts.
    static Rgb At(const Picture& picture, int x, int y) {
        const std::uint8_t* p = picture.At(x, picture.height - 1 - y);
        return {p[0], p[1], p[2]};
    }

    // A square facing the camera at depth kFlatDepth, centred at (x, y) in device units, drawn
    // unlit in `rgb` (0..1), with `lightmap` as its lightmap layer (0: none).
    SceneObject& AddSquare(float half, std::array<float, 3> rgb, float x = 0, float y = 0, int lightmap = 0) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->meshGroups.push_back(SquareGroup(-half, half));
        object->meshGroupCount = 1;
        FaceGroup& face = object->meshGroups[0].faceGroups[0];
        for (int i = 0; i < 3; ++i) face.diffuse[i] = face.ambient[i] = rgb[i];
        face.diffuse[3] = face.ambient[3] = 1.0f;
        face.lightmapTexture = static_cast<std::int16_t>(lightmap);
        ComputeBounds(*object);
        object->position[0] = x;
        object->position[1] = y;
        object->position[2] = -kFlatDepth;
        object->RebuildMatrix();
        object->unlit = true;
        object->active = true;
        SceneObject& added = *object;
        engine->objects.Add(std::move(object));
        return added;
    }

    // A 4 x 4 texture of one colour in the lowest free entry above 0; its index.
    int AddTexture(Rgb rgb) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            for (int c : rgb) pixels.push_back(std::uint8_t(c));
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        for (int index = 1; index < kTextureSlots; ++index) {
            TextureEntry& entry = engine->textures.entries[index];
            if (entry.inUse) continue;
            entry.glName = name;
            entry.inUse = true;
            entry.components = 3;
            entry.width = entry.height = 4;
            return index;
        }
        return 0;
    }

    int EntriesInUse() const {
        int used = 0;
        for (const TextureEntry& entry : engine->textures.entries) used += entry.inUse ? 1 : 0;
        return used;
    }
};
