// The radiosity calculator on real GL: a floor under a cube, lit by a bright background (the
// sky the floor sees), baked, saved, reloaded; and the faults a calculation must not have.
#include "lighting/radiosity.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/file_lookup.h"
#include "assets/mesh_cache.h"
#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/radiosity_sampling.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "script/entity_class.h"
#include "support/file_size_limit.h"
#include "support/gl_context.h"
#include "support/picture.h"
#include "support/script_poster.h"

namespace {
// Half the floor's edge, so the floor is 20 x 20 units; the ±12 view in DrawFromAbove leaves a
// border of 2 units around it.
constexpr float kFloorHalf = 10.0f;

// Plain geometry for AddMesh: three floats per vertex in positions, three vertex indices per
// triangle in triangles. The indices are 16 bits wide, so a mesh can address at most 65536
// vertices.
struct Mesh {
    std::vector<float> positions;
    std::vector<std::uint16_t> triangles;
};

// A floor of two triangles at y = 0 from -10 to 10 in x and z, facing up.
Mesh Floor() {
    // Corner order decides which way the floor faces: the edges (20, 0, 0) and (20, 0, -20) of the
    // first triangle have a cross product along +y. Both triangles share the diagonal from (-10,
    // 10) to (10, -10).
    return {{-kFloorHalf, 0, kFloorHalf, kFloorHalf, 0, kFloorHalf, kFloorHalf, 0, -kFloorHalf, -kFloorHalf, 0, -kFloorHalf},
            {0, 1, 2, 0, 2, 3}};
}

// A box with four corners of its own per side, counter-clockwise seen from outside.
Mesh Box(const float low[3], const float high[3]) {
    // Per side: outward axis and sign, then two axes u, v with u x v along the outward normal.
    struct Side { int axis; float sign; int u, v; };
    // Opposite sides swap u and v, which flips the winding. For the +x side y x z gives +x, for
    // the -x side z x y gives -x.
    const Side sides[6] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    Mesh mesh;
    for (const Side& side : sides) {
        // Index of this side's first vertex: 0, 4, 8 and so on to 20. A box ends with 24 vertices
        // and 12 triangles, and since no corner is shared between sides, each side can have a flat
        // normal of its own.
        const std::uint16_t base = std::uint16_t(mesh.positions.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            float p[3];
            // The side's own axis is fixed at one bound, while u and v run between both. For the
            // top of the cube over the floor, y is 5 and the first corner (-1, -1) picks the low z
            // and low x, giving (-2, 5, -2).
            p[side.axis] = side.sign > 0 ? high[side.axis] : low[side.axis];
            p[side.u] = corner[0] > 0 ? high[side.u] : low[side.u];
            p[side.v] = corner[1] > 0 ? high[side.v] : low[side.v];
            mesh.positions.insert(mesh.positions.end(), p, p + 3);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) mesh.triangles.push_back(std::uint16_t(base + i));
    }
    return mesh;
}

// A 64 x 64 grey PNG in `dir`, as the texture the floor's model names.
void WriteGreyPng(const std::string& path, int value) {
    FIBITMAP* bitmap = FreeImage_Allocate(64, 64, 24);
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < 64; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        // The three channels of a pixel get the same value, so the order in which FreeImage stores
        // them does not matter.
        for (int x = 0; x < 3 * 64; ++x) line[x] = BYTE(value);
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
}

// The lightmap texel of floor point (x, z): barycentric weights in the triangle that holds it,
// applied to that triangle's lightmap coordinates. False when no triangle holds the point.
bool FloorTexel(const MeshGroup& mesh, const FaceGroup& face, float x, float z, int& u, int& v) {
    for (int t = 0; t < face.faceCount; ++t) {
        float px[3], pz[3];
        for (int c = 0; c < 3; ++c) {
            px[c] = mesh.vertices[3 * face.indices[3 * t + c]];
            pz[c] = mesh.vertices[3 * face.indices[3 * t + c] + 2];
        }
        // Twice the signed area of the triangle in the xz plane, the common divisor of the
        // weights. For the first floor triangle it is 20 * -20 = -400; the sign cancels in the
        // divisions, so winding does not matter, but a triangle standing upright would give 0.
        const float d = (pz[1] - pz[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (pz[0] - pz[2]);
        const float b0 = ((pz[1] - pz[2]) * (x - px[2]) + (px[2] - px[1]) * (z - pz[2])) / d;
        const float b1 = ((pz[2] - pz[0]) * (x - px[2]) + (px[0] - px[2]) * (z - pz[2])) / d;
        const float b2 = 1 - b0 - b1;
        // Weights of exactly 0 are accepted, so points on the shared diagonal belong to the first
        // triangle that is tried. The point (-9, 9) lies on it: b0 = 0.95, b1 = 0, b2 = 0.05.
        if (b0 < 0 || b1 < 0 || b2 < 0) continue;
        // There are twelve integers per triangle, four per corner, and the first two of a corner
        // are its u and v texel. Hence the steps of 4 here and the 24 values the tests expect for
        // the floor.
        const std::int32_t* c = &face.lightmapCoords[12 * std::size_t(t)];
        // The weighted sum is cut to a whole texel and is not limited to the image, so a caller
        // that indexes pixels has to make sure it is in range, as LiveFloorBrightness does by
        // clamping.
        u = int(b0 * c[0] + b1 * c[4] + b2 * c[8]);
        v = int(b0 * c[1] + b1 * c[5] + b2 * c[9]);
        return true;
    }
    return false;
}

// The largest channel rather than an average: a pure red texel counts as bright as a white one.
int Brightness(const std::uint8_t* rgb) { return std::max({int(rgb[0]), int(rgb[1]), int(rgb[2])}); }

// A 64 x 64 window and an engine record drawing into it, with its data directory of its own.
// Sample views and lightmaps are larger than the window, so they are drawn off screen.
class RadiosityGl : public ::testing::Test {
protected:
    GlContext gl;
    // Null before StartRecord and after StopRecord. Tests reach scene, textures and calculator
    // through it, so no reference taken from it may be kept across Restart.
    std::unique_ptr<Engine> engine;
    TempDir dir;

    void SetUp() override {
        // The context comes first because StartRecord already makes GL calls. When an assertion
        // fails here the test body is skipped but TearDown still runs, with no engine made yet.
        ASSERT_TRUE(gl.Create(64, 64)) << "no GL context (is Xvfb running?)";
        ASSERT_FALSE(dir.path.empty());
        StartRecord();
    }

    void TearDown() override { StopRecord(); }

    void StartRecord() {
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        engine->window = gl.window;   // the engine draws into the test's window
        engine->dataPath = dir.path;
        ApplyFixedGlState();
        ProbeExtensions(*engine);
        SetViewportSize(*engine, 0.0f, 64, 64);
        ApplyFog(*engine);
        // Reading the error here shows that start-up left none pending, so an error found later in
        // a test comes from that test.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void StopRecord() {
        // TearDown also arrives here when SetUp failed before an engine existed.
        if (!engine) return;
        engine->Cleanup();
        ReleaseAllTextures(*engine);
        // The window belongs to the fixture's GL context and outlives the engine: Restart hands
        // the same window to the next one. The engine therefore lets go of it before it is
        // destroyed.
        engine->window = nullptr;
        engine.reset();
        // The extension record is global, not part of the engine, and a test may switch a
        // capability off in it. Clearing it here and probing again in StartRecord keeps such a
        // change out of the next run.
        ClearExtensions();
    }

    // A fresh engine on the same window and data directory, as a second run of the program.
    void Restart() {
        // Only the window and the files in the data directory survive this; objects, textures and
        // the calculator of the old engine are gone, and references to them dangle.
        StopRecord();
        StartRecord();
    }

    // Puts a white object with one mesh group and one material into the slot and returns a
    // reference to it. The engine owns the object, so the reference ends with the object's
    // deletion or with Restart. With lit false the object is marked unlit, which keeps it out of
    // the calculation.
    SceneObject& AddMesh(int slot, const char* name, const Mesh& mesh, bool lit = true) {
        auto object = std::make_unique<SceneObject>(*engine);
        object->name = name;
        object->meshGroups.resize(1);
        object->meshGroupCount = 1;
        MeshGroup& group = object->meshGroups[0];
        group.vertexCount = group.texCoordCount = int(mesh.positions.size() / 3);
        group.vertices = mesh.positions;
        // Two coordinates per vertex: the floor's 12 position floats give 8 zeros.
        group.texCoords.assign(2 * mesh.positions.size() / 3, 0.0f);
        group.normals.assign(mesh.positions.size(), 0.0f);
        group.faceGroups.resize(1);
        group.faceGroupCount = 1;
        FaceGroup& face = group.faceGroups[0];
        face.faceCount = int(mesh.triangles.size() / 3);
        face.indices = mesh.triangles;
        // Three floats per triangle, which happens to equal the number of indices. Vertex and face
        // normals get their full size before ComputeNormals is called.
        face.faceNormals.assign(mesh.triangles.size(), 0.0f);
        for (int i = 0; i < 4; ++i) face.diffuse[i] = face.ambient[i] = 1.0f;
        ComputeNormals(*object);
        ComputeBounds(*object);
        // The matrix is built for the position the object has now. A test that moves the object
        // afterwards has to call RebuildMatrix itself.
        object->RebuildMatrix();
        object->active = true;
        object->unlit = !lit;
        // Taken before the move: the unique_ptr is handed over, but the object stays at its
        // address, so the reference remains good.
        SceneObject& added = *object;
        engine->objects.Put(slot, std::move(object));
        return added;
    }

    // The floor in slot 0 and, over its middle, a cube from y = 1 to 5 in slot 1: from below the
    // cube the floor sees nothing but the cube's black underside.
    void FloorUnderCube() {
        AddMesh(0, "floor", Floor());
        const float low[3] = {-2, 1, -2}, high[3] = {2, 5, 2};
        AddMesh(1, "cube", Box(low, high));
    }

    int Run(int classCode, const char* name, std::vector<float> args = {}) {
        // A value that stays visible when a command stores no result, so it cannot pass for an
        // expected 0 or 1.
        int result = -9;
        RunCommand(*engine, classCode, name, std::move(args), &result);
        return result;
    }
    int Radio(const char* name, std::vector<float> args = {}) {
        // Unlike Run, this returns what RunCommand itself returns and drops the result stored by
        // the command. Expecting 0 from Radio("calc") therefore checks that return value.
        int result = -9;
        return RunCommand(*engine, kClassRadiosity, name, std::move(args), &result);
    }

    void CopyMask() {
        std::error_code error;
        // File names are appended directly to dir.path, which therefore has to end in a separator.
        // The error_code overload turns a failed copy into a test failure with a message instead
        // of an exception.
        std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR) + "/Data/lambert.png", dir.path + "lambert.png", error);
        ASSERT_FALSE(error) << error.message();
    }

    // No checks: the slot must hold an object with at least one mesh group and one material. The
    // reference is into the live object and shows later changes by the calculator.
    FaceGroup& FaceOf(int slot) { return engine->ObjectAt(slot)->meshGroups[0].faceGroups[0]; }

    const PreparedLightmap* Prepared(int slot) {
        // Needs an existing calculator. An object with several materials can have several entries,
        // of which this returns the first; the pointer is into the calculator's own list.
        for (const PreparedLightmap& entry : engine->radiosity->lightmaps)
            if (entry.objectSlot == slot) return &entry;
        return nullptr;
    }

    // The lightmap brightness of floor point (x, z) in the image the calculation holds.
    int LiveFloorBrightness(float x, float z) {
        const PreparedLightmap* entry = Prepared(0);
        // -1 marks "no lightmap" and "point not on the floor", which no real brightness can be, so
        // a comparison cannot mistake a missing result for a black texel.
        if (!entry || entry->image.Empty()) return -1;
        const SceneObject& floor = *engine->ObjectAt(0);
        int u = 0, v = 0;
        if (!FloorTexel(floor.meshGroups[0], floor.meshGroups[0].faceGroups[0], x, z, u, v)) return -1;
        // A coordinate on the lightmap's far edge may equal its size, one past the last texel.
        u = std::clamp(u, 0, entry->size - 1);
        v = std::clamp(v, 0, entry->size - 1);
        // Rows are packed without padding, three bytes per texel: u = 10, v = 2 in a 256 lightmap
        // is byte 3 * (2 * 256 + 10) = 1566.
        return Brightness(&entry->image.data[3 * (std::size_t(v) * std::size_t(entry->size) + std::size_t(u))]);
    }

    // The frame as the loop draws it up to the swap.
    bool DrawFrame() {
        // Stops before the swap so that a test can still read the back buffer, whose contents are
        // undefined after it. The caller then ends the frame with EndFrame.
        if (!BeginFrame(*engine)) return false;
        DrawScene(*engine);
        return glGetError() == GL_NO_ERROR;
    }

    // The scene seen straight down from above, the floor filling the view.
    void DrawFromAbove() {
        glViewport(0, 0, 64, 64);
        // Black here whatever sky colour the test has set, so the sky's colour in a pixel can come
        // only from what is drawn.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-12, 12, -12, 12, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The view looks along -y, so the up vector cannot be y; with -z as up, x runs to the
        // right. From a height of 30 both the floor and the cube's top at y = 5 lie between the
        // planes at 1 and 100.
        gluLookAt(0, 30, 0, 0, 0, 0, 0, 0, -1);
        UpdateFrustum(*engine);
        DrawScenePasses(*engine);
    }

    // Pixel of world point (x, z) in the view from above.
    std::array<int, 4> PixelAbove(float x, float z) {
        std::uint8_t rgba[4];
        // Maps the 24 units of the view to 64 pixels, with z negated because -z points up. The
        // point (-8, 8) gives 4 / 24 * 64 = 10.67, so pixel (10, 10).
        ReadPixel(int((x + 12) / 24 * 64), int((-z + 12) / 24 * 64), rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    bool Exists(const std::string& name) { return std::filesystem::exists(dir.path + name); }

    // Texture entry 0 taken, as the font takes it at start-up: 0 in a layer means none.
    void TakeEntryZero() {
        // To be called before another texture is loaded, since it relies on the first load landing
        // in entry 0. After Restart the file is still in the directory and is used again.
        if (!Exists("font.png")) WriteGreyPng(dir.path + "font.png", 255);
        LoadTexture(*engine, "font", GL_REPEAT);
        ASSERT_TRUE(engine->textures.entries[0].inUse);
    }
};

}

TEST_F(RadiosityGl, TheFloorUnderTheCubeIsDarkerAndNoLightmapIsBlack) {
    // The first round uses the engine from SetUp. The second restarts, which empties the scene and
    // texture table, and copies the mask before the calculator is created, because maskAvailable
    // is checked right after creation.
    for (bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "with the mask" : "without the mask");
        if (mask) {
            Restart();
            CopyMask();
        }
        FloorUnderCube();
        SetClearColor(*engine, 1, 1, 1, 0);
        ASSERT_EQ(Run(kClassNew, "cRad"), 1);
        EXPECT_EQ(engine->radiosity->maskAvailable, mask);
        Radio("polyodiv", {0, 4});   // the floor's two triangles see the cube only when subdivided
        EXPECT_EQ(Radio("calc"), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Under the cube the floor sees only the cube's underside, black while it is sampled (its
        // own lightmap is being made); far from it the floor sees the sky.
        const int under = LiveFloorBrightness(0.4f, 0.3f), far = LiveFloorBrightness(-9, 9);
        // Rules out the -1 of LiveFloorBrightness, which would otherwise make the comparison below
        // easy to pass.
        EXPECT_GE(under, 0);
        EXPECT_GT(far, under + 30) << "under the cube " << under << ", far away " << far;
        ASSERT_EQ(engine->radiosity->lightmaps.size(), 2u);
        for (const PreparedLightmap& entry : engine->radiosity->lightmaps) {
            SCOPED_TRACE(entry.name);
            // 256 is the edge length used when no lmsize is given; three bytes per texel make
            // 196608.
            ASSERT_EQ(entry.image.size, 256u * 256u * 3u);
            EXPECT_GT(*std::max_element(entry.image.data.get(), entry.image.data.get() + entry.image.size), 100);
            // The painted lightmap is what the surface shows until finishing.
            EXPECT_EQ(FaceOf(entry.objectSlot).baseTexture, entry.surfaceTexture);
        }
        EXPECT_EQ(Prepared(0)->name, "floor_00_lite");
        EXPECT_EQ(Prepared(1)->name, "cube_00_lite");
        // Has to come before the delete, because deleting is what finishes the calculation and
        // writes the files. It also leaves the directory without lightmaps for the second round.
        Radio("savemode", {0});
        Run(kClassDelete, "cRadio");
        EXPECT_FALSE(Exists("floor_00_lite.png"));
    }
}

TEST_F(RadiosityGl, DeleteWritesTheLightmapsAndCachesWhichAFreshEngineShowsWithoutALight) {
    FloorUnderCube();
    SetClearColor(*engine, 1, 0, 0, 0);   // a red sky: the only light there is
    Run(kClassNew, "cRad");
    Radio("polyodiv", {0, 4});
    Radio("calc");
    // The texel positions are looked up while this engine's floor exists and are used below to
    // find the same points in the saved picture.
    int underU = 0, underV = 0, farU = 0, farV = 0;
    const SceneObject& floor = *engine->ObjectAt(0);
    ASSERT_TRUE(FloorTexel(floor.meshGroups[0], floor.meshGroups[0].faceGroups[0], 0.4f, 0.3f, underU, underV));
    ASSERT_TRUE(FloorTexel(floor.meshGroups[0], floor.meshGroups[0].faceGroups[0], -9, 9, farU, farV));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(kClassDelete, "cRadio"), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : {"floor_00_lite.png", "cube_00_lite.png", "floor.gfx", "cube.gfx"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Exists(name));
        // The files are written under a temporary name first; none of those may be left behind.
        EXPECT_FALSE(Exists(std::string(name) + ".tmp"));
        EXPECT_NE(said.find("radiosity: wrote " + dir.path + name), std::string::npos) << said;
    }
    // The file holds the computed colours: red stays red, and the shadow is there.
    Picture picture;
    ASSERT_TRUE(LoadPicture(dir.path + "floor_00_lite.png", picture));
    ASSERT_EQ(picture.width, 256);
    ASSERT_EQ(picture.height, 256);
    // Lightmap v and picture rows count from opposite edges, so v = 0 is row 255 of the 256.
    const std::uint8_t* far = picture.At(farU, 255 - farV);
    const std::uint8_t* under = picture.At(underU, 255 - underV);
    EXPECT_GT(far[0], 200);
    EXPECT_LT(far[1], 40);
    EXPECT_LT(far[2], 40);
    EXPECT_GT(int(far[0]), int(under[0]) + 30);
    // Finishing gave the floor its own (no) texture back and the lightmap as its lightmap layer.
    EXPECT_EQ(FaceOf(0).baseTexture, 0);
    EXPECT_NE(FaceOf(0).lightmapTexture, 0);

    Restart();
    // Without this the lightmap could be loaded into entry 0, which in a layer means no texture,
    // and the floor would be drawn without it.
    TakeEntryZero();
    // With no light in the scene, the brightness measured below has to come from the lightmap.
    ASSERT_EQ(engine->lights.count, 0);
    // The directory holds no source model for the floor, only the cache and the lightmap written
    // by the first engine, so the load has to work from those.
    const int slot = Run(kClassLoad, "floor");
    ASSERT_NE(engine->ObjectAt(slot), nullptr);
    Run(kClassObject, "active", {float(slot), 1});
    const FaceGroup& face = FaceOf(slot);
    ASSERT_EQ(face.lightmapCoords.size(), 24u);
    ASSERT_NE(face.lightmapTexture, 0);
    // The texture's name carries LITE in capitals although the file on disk is floor_00_lite.png;
    // the load has to find it all the same.
    EXPECT_STREQ(engine->textures.entries[face.lightmapTexture].name, "floor_00_LITE");
    DrawFromAbove();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const auto farPixel = PixelAbove(-8, 8), underPixel = PixelAbove(0.4f, 0.3f);
    EXPECT_GT(farPixel[0], 150);
    EXPECT_GT(farPixel[0], underPixel[0] + 30) << "far " << farPixel[0] << ", under the cube " << underPixel[0];
    EXPECT_LT(farPixel[2], 60);
}

// The run that baked a model finds its files again: deleting the object and loading the name
// reads the new cache and the lightmap beside it (spelled "_lite" on disk, "_LITE" in the name
// looked for), although the folder was listed before the bake wrote them.
TEST_F(RadiosityGl, TheSameRunLoadsTheCacheAndLightmapItWrote) {
    TakeEntryZero();
    FloorUnderCube();
    SetClearColor(*engine, 1, 0, 0, 0);
    // A lookup before the bake: the folder, unchanged for a while, is listed while the files do
    // not exist yet.
    std::filesystem::last_write_time(dir.path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30));
    std::string found;
    EXPECT_FALSE(FindDataFile(dir.path + "floor_00_LITE.png", found));
    Run(kClassNew, "cRad");
    Radio("scrsize", {16});
    Radio("calc");
    Run(kClassDelete, "cRadio");
    ASSERT_TRUE(Exists("floor_00_lite.png"));
    ASSERT_TRUE(Exists("floor.gfx"));
    EXPECT_EQ(Run(kClassDelete, "cObject", {0}), 1);
    const int slot = Run(kClassLoad, "floor");
    ASSERT_NE(engine->ObjectAt(slot), nullptr);
    const FaceGroup& face = FaceOf(slot);
    ASSERT_EQ(face.lightmapCoords.size(), 24u);
    ASSERT_NE(face.lightmapTexture, 0) << "the lightmap written by this run is found";
    EXPECT_STREQ(engine->textures.entries[face.lightmapTexture].name, "floor_00_LITE");
}

TEST_F(RadiosityGl, RepeatedCalculationsKeepTheSharedBaseTextureAndItsNameInTheCache) {
    TakeEntryZero();
    WriteGreyPng(dir.path + "tiles.png", 180);
    const int tiles = LoadTexture(*engine, "tiles", GL_REPEAT);
    ASSERT_GT(tiles, 0);
    FloorUnderCube();
    FaceOf(0).baseTexture = std::int16_t(tiles);
    // A second user of the same texture. It is unlit and so takes no part, but it would lose its
    // picture if the calculator released the texture it shares with the floor.
    SceneObject& other = AddMesh(2, "other", Floor(), false);
    other.position[1] = -30;
    other.RebuildMatrix();
    FaceOf(2).baseTexture = std::int16_t(tiles);
    Run(kClassNew, "cRad");
    Radio("scrsize", {16});
    // Counts the occupied entries of the texture table. The same count after a second calculation
    // means that nothing leaked and nothing foreign was released.
    const auto inUse = [&] {
        int count = 0;
        for (const TextureEntry& entry : engine->textures.entries) count += entry.inUse ? 1 : 0;
        return count;
    };
    Radio("calc");
    const int afterFirst = inUse();
    const int firstSurface = FaceOf(0).baseTexture;
    // While a calculation is live the two layers trade places: the painted lightmap sits in
    // baseTexture and the surface's own texture waits in lightmapTexture. Deleting the calculator
    // swaps them back, as checked further down.
    EXPECT_EQ(FaceOf(0).lightmapTexture, tiles);
    Radio("calc");
    // The second run starts from the first run's lightmap and replaces only its own texture.
    EXPECT_EQ(inUse(), afterFirst);
    EXPECT_NE(FaceOf(0).baseTexture, tiles);
    EXPECT_EQ(FaceOf(0).lightmapTexture, tiles);
    EXPECT_EQ(firstSurface, FaceOf(0).baseTexture);   // released and made again in the same entry
    Run(kClassDelete, "cRadio");

    EXPECT_EQ(FaceOf(0).baseTexture, tiles);
    EXPECT_NE(FaceOf(0).lightmapTexture, 0);
    EXPECT_NE(FaceOf(0).lightmapTexture, tiles);
    EXPECT_EQ(FaceOf(2).baseTexture, tiles);
    const TextureEntry& entry = engine->textures.entries[tiles];
    EXPECT_TRUE(entry.inUse);
    EXPECT_STREQ(entry.name, "tiles");
    EXPECT_TRUE(glIsTexture(entry.glName));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(dir.path + "floor.gfx", bytes));
    SceneObject cached;   // no engine: nothing is uploaded, the names stay in the bytes
    int major = 0;
    ASSERT_TRUE(ReadMeshCacheBytes(cached, bytes, major));
    const std::string text(bytes.begin(), bytes.end());
    // The cache has to hold the real texture's name, with the byte 5 directly before its five
    // letters, and not the name of the lightmap that stood in its place during the calculation.
    EXPECT_NE(text.find(std::string("\x05") + "tiles"), std::string::npos);
    EXPECT_EQ(text.find("BUF"), std::string::npos);
    ASSERT_EQ(cached.meshGroups.size(), 1u);
    EXPECT_EQ(cached.meshGroups[0].faceGroups[0].lightmapCoords.size(), 24u);
}

TEST_F(RadiosityGl, FinishingPutsBackSwitchesCameraProjectionAndViewport) {
    // The visible scene is unlit; a lit box behind the camera makes the calculation work.
    Mesh square{{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 2, 0, 2, 3}};
    SceneObject& shown = AddMesh(0, "shown", square, false);
    // Less green than the white default, so the square has a colour of its own in the pictures
    // compared below.
    shown.meshGroups[0].faceGroups[0].diffuse[1] = 0.2f;
    shown.position[2] = -5;
    shown.RebuildMatrix();
    const float low[3] = {-1, -1, 10}, high[3] = {1, 1, 12};
    AddMesh(1, "hidden", Box(low, high));
    SetCameraPosition(*engine, 0.25f, 0.5f, 0);
    SetCameraRotation(*engine, 2, 3, 0);
    // The switches get set values before the calculation, so what is compared at the end is the
    // state of this scene.
    engine->envMaps = 0;
    engine->dot3Bump = 0;

    const auto capture = [&] {
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    ASSERT_TRUE(DrawFrame());
    // Read between DrawFrame and EndFrame, while the back buffer still holds the picture.
    const std::vector<std::uint8_t> before = capture();
    EndFrame(*engine);
    GLfloat projection[16], viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_VIEWPORT, viewport);
    const std::uint8_t switches[6] = {engine->offsetBump, engine->lightmaps, engine->multisample,
                                      engine->envMaps,    engine->shadowsEnabled, engine->dot3Bump};
    const std::array<float, 6> camera = {engine->cameraPosition[0], engine->cameraPosition[1], engine->cameraPosition[2],
                                         engine->cameraRotation[0], engine->cameraRotation[1], engine->cameraRotation[2]};
    const GLboolean multisampling = glIsEnabled(GL_MULTISAMPLE);

    Run(kClassNew, "cRad");
    Radio("calc");
    EXPECT_EQ(engine->lightmaps, 0);   // the sample view's switches stay until finishing
    Radio("savemode", {0});
    Run(kClassDelete, "cRadio");

    // Same order as the array saved before the calculation, so an index in a failure message names
    // the same switch in both.
    const std::uint8_t restored[6] = {engine->offsetBump, engine->lightmaps, engine->multisample,
                                      engine->envMaps,    engine->shadowsEnabled, engine->dot3Bump};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(restored[i], switches[i]) << "switch " << i;
    const std::array<float, 6> cameraAfter = {engine->cameraPosition[0], engine->cameraPosition[1],
                                              engine->cameraPosition[2], engine->cameraRotation[0],
                                              engine->cameraRotation[1], engine->cameraRotation[2]};
    EXPECT_EQ(cameraAfter, camera);
    GLfloat projectionAfter[16], viewportAfter[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_VIEWPORT, viewportAfter);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projectionAfter[i], projection[i]) << "projection " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewportAfter[i], viewport[i]) << "viewport " << i;
    // The engine keeps a viewport record of its own beside GL's, and both have to be back at the
    // window's size.
    EXPECT_EQ(engine->viewport[2], 64);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), multisampling);
    // Starts at -1 so that a query that stores nothing cannot pass as 0, the window's own
    // framebuffer.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);

    ASSERT_TRUE(DrawFrame());
    // Compared as one truth value, so a failure does not print all 16384 bytes of both pictures.
    EXPECT_TRUE(capture() == before) << "the frame after finishing differs from the frame before";
    EndFrame(*engine);
}

TEST_F(RadiosityGl, OddSizesReadBackWithoutOverrunningTheirBuffers) {
    AddMesh(0, "floor", Floor());
    SetClearColor(*engine, 0.5f, 0.5f, 0.5f, 0);
    Run(kClassNew, "cRad");
    // Rows of 65 and 250 pixels are 195 and 750 bytes, neither a multiple of 4. At GL's default
    // pack alignment a 65-pixel read would step 196 bytes per row and run 64 bytes past a tight
    // buffer of 12675.
    Radio("scrsize", {65});
    Radio("lmsize", {250});
    Radio("calc");
    ASSERT_NE(Prepared(0), nullptr);
    EXPECT_EQ(Prepared(0)->image.size, 250u * 250u * 3u);
    EXPECT_EQ(engine->radiosity->readback.size, 65u * 65u * 3u);
    // The fourth number of a corner carries the lightmap's edge length.
    EXPECT_EQ(FaceOf(0).lightmapCoords[3], 250);
    Run(kClassDelete, "cRadio");
    Picture picture;
    ASSERT_TRUE(LoadPicture(dir.path + "floor_00_lite.png", picture));
    EXPECT_EQ(picture.width, 250);
    EXPECT_EQ(picture.height, 250);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RadiosityGl, UnusableSizesAndLevelsChangeNothingAndFramesGoOn) {
    AddMesh(0, "floor", Floor());
    struct Case {
        const char* name;
        float value;
    };
    const Case cases[] = {{"scrsize", 0}, {"scrsize", -1}, {"lmsize", 0}, {"lmsize", 70000}, {"scrsize", 70000},
                          {"lmsize", 1}, {"polydiv", 30}, {"polydiv", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        Run(kClassNew, "cRad");
        // A small valid sample size first, which the tested setting then replaces when it is
        // scrsize itself. Each case starts from a new calculator, so no setting carries over from
        // the one before.
        Radio("scrsize", {8});
        Radio(c.name, {c.value});
        testing::internal::CaptureStderr();
        EXPECT_EQ(Radio("calc"), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("radiosity: "), std::string::npos) << "the user is told why";
        EXPECT_EQ(FaceOf(0).baseTexture, 0);
        EXPECT_TRUE(FaceOf(0).lightmapCoords.empty());
        EXPECT_TRUE(engine->radiosity->lightmaps.empty());
        Run(kClassDelete, "cRadio");
        // Deleting a calculator that prepared nothing must not write a cache for an object it left
        // unchanged.
        EXPECT_FALSE(Exists("floor.gfx"));
        EXPECT_TRUE(DrawFrame());
        EndFrame(*engine);
    }
}

TEST_F(RadiosityGl, TexresetTakesOffLiveAndFinishedLightmapsButNoBaseTexture) {
    TakeEntryZero();
    WriteGreyPng(dir.path + "tiles.png", 180);
    const int tiles = LoadTexture(*engine, "tiles", GL_REPEAT);
    AddMesh(0, "floor", Floor());
    FaceOf(0).baseTexture = std::int16_t(tiles);
    Run(kClassNew, "cRad");
    Radio("scrsize", {16});
    Radio("calc");
    const int live = FaceOf(0).baseTexture;
    ASSERT_NE(live, tiles);
    // During a live calculation the base texture waits in the lightmap slot. The reset moves it
    // back, clears that slot and the coordinates, and frees only the entry made for the lightmap.
    Radio("texreset");
    EXPECT_EQ(FaceOf(0).baseTexture, tiles);
    EXPECT_EQ(FaceOf(0).lightmapTexture, 0);
    EXPECT_TRUE(FaceOf(0).lightmapCoords.empty());
    EXPECT_FALSE(engine->textures.entries[live].inUse);
    EXPECT_TRUE(engine->textures.entries[tiles].inUse);
    Run(kClassDelete, "cRadio");
    EXPECT_EQ(FaceOf(0).baseTexture, tiles);
    // Saving was not switched off here, so the absent file shows that the reset left nothing to
    // finish.
    EXPECT_FALSE(Exists("floor_00_lite.png"));

    // A finished lightmap is a lightmap layer with coordinates; the next calculator's texreset
    // takes it off and frees its entry.
    Run(kClassNew, "cRad");
    Radio("scrsize", {16});
    Radio("calc");
    Radio("savemode", {0});
    Run(kClassDelete, "cRadio");
    const int finished = FaceOf(0).lightmapTexture;
    ASSERT_NE(finished, 0);
    // This calculator has prepared nothing itself, so it has to recognise the finished lightmap
    // from what the face holds.
    Run(kClassNew, "cRad");
    Radio("texreset");
    Run(kClassDelete, "cRadio");
    EXPECT_EQ(FaceOf(0).lightmapTexture, 0);
    EXPECT_FALSE(engine->textures.entries[finished].inUse);
    EXPECT_EQ(FaceOf(0).baseTexture, tiles);
    EXPECT_TRUE(engine->textures.entries[tiles].inUse);
    EXPECT_TRUE(DrawFrame());
}

TEST_F(RadiosityGl, FinishingWorksThroughWhatWasPreparedWhateverChangedSince) {
    FloorUnderCube();
    Run(kClassNew, "cRad");
    Radio("scrsize", {16});
    Radio("calc");
    const int cubeOwn = FaceOf(1).lightmapTexture;   // waits in the lightmap slot
    // The cube no longer takes part, the floor is deleted and another object takes its slot.
    Run(kClassObject, "active", {1, 0});
    Run(kClassDelete, "cObject", {0});
    // Same slot and same geometry as the deleted floor: finishing by slot number alone would write
    // the old lightmap's files and hand its layer to this object.
    SceneObject& newcomer = AddMesh(0, "newcomer", Floor());
    Run(kClassDelete, "cRadio");
    EXPECT_TRUE(Exists("cube_00_lite.png"));
    EXPECT_TRUE(Exists("cube.gfx"));
    EXPECT_FALSE(Exists("floor_00_lite.png"));
    EXPECT_FALSE(Exists("floor.gfx"));
    EXPECT_FALSE(Exists("newcomer_00_lite.png"));
    EXPECT_FALSE(Exists("newcomer.gfx"));
    EXPECT_EQ(FaceOf(1).baseTexture, cubeOwn);
    EXPECT_NE(FaceOf(1).lightmapTexture, 0);
    // The cube's 12 triangles with 12 numbers each, 144 in all.
    EXPECT_EQ(FaceOf(1).lightmapCoords.size(), 12u * 12u);
    const FaceGroup& fresh = newcomer.meshGroups[0].faceGroups[0];
    EXPECT_EQ(fresh.baseTexture, 0);
    EXPECT_EQ(fresh.lightmapTexture, 0);
    EXPECT_TRUE(fresh.lightmapCoords.empty());
}

TEST_F(RadiosityGl, MaterialsFromNumber255OnKeepTheirTextures) {
    // One object of 256 one-triangle materials; texture entry 0 is free, as without a font.
    auto object = std::make_unique<SceneObject>(*engine);
    object->name = "many";
    object->meshGroups.resize(1);
    MeshGroup& group = object->meshGroups[0];
    group.vertexCount = group.texCoordCount = 3;
    // One triangle in the floor's plane, wound so that its normal is +y, which is the face normal
    // given below by hand. AddMesh is not used because it makes a single material.
    group.vertices = {0, 0, 0, 1, 0, 0, 0, 0, -1};
    group.texCoords.assign(6, 0.0f);
    group.normals.assign(9, 0.0f);
    group.faceGroups.resize(256);
    for (FaceGroup& face : group.faceGroups) {
        face.faceCount = 1;
        face.indices = {0, 1, 2};
        face.faceNormals = {0, 1, 0};
        for (int i = 0; i < 4; ++i) face.diffuse[i] = 1.0f;
    }
    group.faceGroupCount = 256;
    object->meshGroupCount = 1;
    object->active = true;
    object->unlit = false;
    engine->objects.Put(0, std::move(object));
    Run(kClassNew, "cRad");
    // Tiny sizes keep 254 lightmaps quick to compute.
    Radio("scrsize", {4});
    Radio("lmsize", {8});
    testing::internal::CaptureStderr();
    Radio("calc");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string warning = "more than 254 materials";
    ASSERT_NE(said.find(warning), std::string::npos) << said;
    // First and last occurrence at the same place means the warning appears exactly once, though
    // two materials are over the limit.
    EXPECT_EQ(said.find(warning), said.rfind(warning)) << "warned once";
    EXPECT_EQ(said.find("texture table is full"), std::string::npos) << said;
    const MeshGroup& shown = engine->ObjectAt(0)->meshGroups[0];
    for (int f = 0; f < 256; ++f) {
        SCOPED_TRACE(f);
        const FaceGroup& face = shown.faceGroups[std::size_t(f)];
        // Indices 0 to 253 are the 254 materials that get a lightmap; indices 254 and 255 have to
        // stay as they were.
        if (f < 254) {
            // Greater than 0, not just different: entry 0 was free at the start, and a lightmap
            // placed there would count as no texture.
            ASSERT_GT(face.baseTexture, 0);
            ASSERT_EQ(face.lightmapCoords.size(), 12u);
        } else {
            EXPECT_EQ(face.baseTexture, 0);
            EXPECT_TRUE(face.lightmapCoords.empty());
        }
    }
    Radio("savemode", {0});
    Run(kClassDelete, "cRadio");
    EXPECT_FALSE(engine->textures.entries[0].inUse) << "the placeholder in entry 0 is given back";
    EXPECT_NE(shown.faceGroups[253].lightmapTexture, 0);
    EXPECT_EQ(shown.faceGroups[254].lightmapTexture, 0);
}

// A full disk (here a file-size limit) during finishing: every file that does not fit keeps its
// old contents, every file that fits is still written, nothing that failed is reported as
// written, no temporary file is left, the messages name the real files, and each object with a
// missing file is named as incomplete. Limits: nothing fits, and only the smallest file fits.
TEST_F(RadiosityGl, AFullDiskKeepsTheOldFilesWritesWhatFitsAndNamesTheIncompleteObjects) {
    const char* names[] = {"floor_00_lite.png", "cube_00_lite.png", "floor.gfx", "cube.gfx"};
    const char* owners[] = {"floor", "cube", "floor", "cube"};
    // The sizes of the files this bake writes, from a run without a limit.
    std::uintmax_t sizes[4] = {};
    const auto bake = [&] {
        FloorUnderCube();
        SetClearColor(*engine, 1, 1, 1, 0);
        Run(kClassNew, "cRad");
        Radio("scrsize", {16});
        Radio("calc");
    };
    bake();
    Run(kClassDelete, "cRadio");
    for (int i = 0; i < 4; ++i) sizes[i] = std::filesystem::file_size(dir.path + names[i]);
    const std::uintmax_t smallest = *std::min_element(std::begin(sizes), std::end(sizes));
    for (std::uintmax_t limit : {std::uintmax_t(8), smallest}) {
        SCOPED_TRACE(limit);
        Restart();
        for (const char* name : names) dir.Write(name, "old");
        bake();
        std::string said;
        {
            StderrPipe err;
            FileSizeLimit full(rlim_t{limit});
            ASSERT_TRUE(full.Active());
            Run(kClassDelete, "cRadio");
            said = err.Text();
        }
        bool complete[2] = {true, true};   // floor, cube
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(names[i]);
            const std::string path = dir.path + names[i];
            const bool fits = sizes[i] <= limit;
            EXPECT_EQ(said.find("radiosity: wrote " + path) != std::string::npos, fits) << said;
            EXPECT_EQ(said.find("radiosity: cannot write " + path + ": ") != std::string::npos, !fits) << said;
            if (fits) {
                EXPECT_EQ(std::filesystem::file_size(path), sizes[i]);
            } else {
                EXPECT_EQ(ReadAll(path), Bytes("old"));
                complete[std::string(owners[i]) == "cube"] = false;
            }
        }
        EXPECT_EQ(said.find(".tmp"), std::string::npos) << said;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        EXPECT_EQ(said.find("incomplete: not every file of floor ") == std::string::npos, complete[0]) << said;
        EXPECT_EQ(said.find("incomplete: not every file of cube ") == std::string::npos, complete[1]) << said;
        // The scene is finished all the same: the floor shows its lightmap as a layer.
        EXPECT_NE(FaceOf(0).lightmapTexture, 0);
        EXPECT_TRUE(DrawFrame());
    }
}

TEST_F(RadiosityGl, ReadBacksOfOddSizesAreTightlyPackedAndStayInTheirBuffer) {
    // Blue everywhere but a red first column; 63 pixels make 189-byte rows.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear paints just the first column red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 64);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Deliberately not the value a tight read needs. At 4 each 189-byte row would step 192 bytes,
    // so ReadSquare has to change the alignment and, as checked at the end, put it back.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    constexpr int kEdge = 63;
    // The 64 bytes after the 11907 for the picture are a guard. Padded rows would reach 62 * 192 +
    // 189 = 12093 and overwrite it.
    std::vector<std::uint8_t> pixels(kEdge * kEdge * 3 + 64, 0xAB);
    glReadBuffer(GL_BACK);
    ReadSquare(kEdge, pixels.data());
    for (std::size_t i = kEdge * kEdge * 3; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xAB) << "written past the end";
    for (int row = 0; row < kEdge; ++row) {
        const std::uint8_t* first = &pixels[std::size_t(row) * kEdge * 3];
        // Byte 0 is the red of the first pixel, bytes 3 and 5 are red and blue of the second.
        // Checking the colour edge in each row catches rows that drift, since padding would shift
        // row n by 3n bytes.
        ASSERT_EQ(first[0], 255) << "row " << row;
        ASSERT_EQ(first[3], 0) << "row " << row;
        ASSERT_EQ(first[5], 255) << "row " << row;
    }
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(RadiosityGl, WithoutFramebufferObjectsOnlySizesTheWindowHoldsAreDrawn) {
    AddMesh(0, "floor", Floor());
    SetClearColor(*engine, 1, 1, 1, 0);
    // Changed after StartRecord has probed the extensions, so the calculator finds no framebuffer
    // objects whatever the driver offers.
    glExtensions.framebufferObjects = false;
    Run(kClassNew, "cRad");
    testing::internal::CaptureStderr();
    Radio("calc");   // 256-texel lightmaps do not fit the 64 x 64 window
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("larger than the window (64 x 64)"), std::string::npos) << said;
    EXPECT_TRUE(FaceOf(0).lightmapCoords.empty());
    EXPECT_EQ(FaceOf(0).baseTexture, 0);

    // Both sizes now fit the 64 x 64 window, the lightmap exactly. The same calculator goes on
    // after the refusal, so a refused calculation must leave it usable.
    Radio("lmsize", {64});
    Radio("scrsize", {32});
    Radio("calc");   // drawn in the back buffer
    ASSERT_NE(Prepared(0), nullptr);
    // With no cube in the scene this point sees only the white sky, so the texel reaches full
    // brightness.
    EXPECT_EQ(LiveFloorBrightness(-9, 9), 255);
    GLint readBuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(readBuffer, GL_BACK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
