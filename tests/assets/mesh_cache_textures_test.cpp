#include <gtest/gtest.h>

#include "assets/image_fixtures.h"
#include "assets/mesh_cache.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "support/mesh_cache_builder.h"
#include "support/test_meshes.h"

namespace {
using MeshCacheTextures = GlEngineFixture;

// One mesh group with two face groups, each with its base texture name and lightmap coordinates.
SceneObject TwoFaceGroups(Engine& engine) {
    SceneObject object(engine);
    MeshGroup group = SquareGroup();
    FaceGroup half = group.faceGroups[0];
    half.faceCount = 1;
    half.indices.resize(3);
    half.faceNormals.resize(3);
    half.lightmapCoords.assign(12, 0);
    group.faceGroups = {half, half};
    group.faceGroupCount = 2;
    object.meshGroups.push_back(std::move(group));
    object.meshGroupCount = 1;
    return object;
}
}

// Face group by face group, the texture set comes first and then the stored lightmap, so the
// table entries are taken in that order; the stored lightmap replaces the set's even when its
// image is missing.
TEST_F(MeshCacheTextures, EachFaceGroupTakesItsSetThenItsLightmap) {
    for (const char* name : {"font.png", "wood.png", "wood_LITE.png", "metal.png", "metal_LITE.png", "box_00_LITE.png"})
        ASSERT_TRUE(Write(name, 4, 4, 24, SolidFill(200, 100, 50))) << name;
    ASSERT_EQ(LoadTexture(*engine, "font", GL_CLAMP_TO_EDGE), 0) << "entry 0 holds the font, as after start-up";
    SceneObject source = TwoFaceGroups(*engine);
    SceneObject box(*engine);
    box.name = "box";
    int major = 0;
    ASSERT_TRUE(ReadMeshCacheBytes(box, BuildCache(source, 2, false, {"wood", "metal"}), major));
    const FaceGroup& first = box.meshGroups[0].faceGroups[0];
    const FaceGroup& second = box.meshGroups[0].faceGroups[1];
    const int wood = first.baseTexture;
    ASSERT_EQ(wood, 1);
    EXPECT_EQ(first.lightmapTexture, wood + 2) << "after wood and wood_LITE comes box_00_LITE";
    EXPECT_EQ(second.baseTexture, wood + 3);
    EXPECT_EQ(second.lightmapTexture, 0) << "box_01_LITE is missing: no lightmap, not metal_LITE";
    EXPECT_NE(engine->textures.At(wood + 4), nullptr) << "metal_LITE was still loaded with its set";
}

// The upgrade warning of an old file goes to the debugger channel like every such message.
TEST(MeshCacheWarning, VersionOneUpgradeIsADebugChannelMessage) {
    TempDir dir;
    Engine engine;
    SceneObject source(engine);
    source.meshGroups.push_back(SquareGroup());
    source.meshGroupCount = 1;
    const std::string path = dir / "old.gfx";
    const std::vector<std::uint8_t> bytes = BuildCache(source, 1, false);
    WriteBytes(path, bytes.data(), bytes.size());
    SceneObject read(engine);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ReadMeshCache(read, path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Korvane 2.11 - *** warning " + path + " will be updated ***\n");
}
