#include "scene/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "assets/data_file.h"
#include "assets/mesh_cache.h"
#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "scene/scene_test_files.h"

TEST(SceneObject, NewObjectDefaults) {
    Engine engine;
    engine.drawPrimitive = 1;
    SceneObject object(engine);
    EXPECT_EQ(object.engine, &engine);
    EXPECT_EQ(object.primitive, 1);
    EXPECT_FALSE(object.active);
    EXPECT_TRUE(object.unlit);
    EXPECT_TRUE(object.smooth);
    EXPECT_TRUE(object.fog);
    EXPECT_TRUE(object.depthWrite);
    EXPECT_TRUE(object.frustumTest);
    EXPECT_TRUE(object.envAdd);
    EXPECT_FALSE(object.lightmapModulate);
    EXPECT_FALSE(object.alphaTest);
    EXPECT_EQ(object.frontFace, 0x0901);
    EXPECT_FLOAT_EQ(object.bumpLevel, 0.008f);
    EXPECT_TRUE(object.changed);
    EXPECT_EQ(object.vertexProgram, -1);
    EXPECT_EQ(object.fragmentProgram, -1);
    EXPECT_EQ(object.glslProgram, -1);
    EXPECT_EQ(object.cubeMap, 0);
    EXPECT_EQ(object.fixed, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(object.drawScale[i], 1.0f);
    EXPECT_EQ(object.specularThreshold[0], 0.75f);
    EXPECT_EQ(object.specularThreshold[3], 1.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(object.modelMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(SceneObject, MatrixMatchesTranslateThenRotateXYZ) {
    Engine engine;
    SceneObject object(engine);
    object.position[0] = 1, object.position[1] = 2, object.position[2] = -3;
    object.RebuildMatrix();
    EXPECT_EQ(object.modelMatrix[12], 1.0f);
    EXPECT_EQ(object.modelMatrix[13], 2.0f);
    EXPECT_EQ(object.modelMatrix[14], -3.0f);

    // Compare against the product written out for angles a, b, c about x, y, z.
    const float a = 30, b = 45, c = 60;
    object.rotation[0] = a, object.rotation[1] = b, object.rotation[2] = c;
    object.RebuildMatrix();
    const double ra = a * M_PI / 180, rb = b * M_PI / 180, rc = c * M_PI / 180;
    const double ca = std::cos(ra), sa = std::sin(ra), cb = std::cos(rb), sb = std::sin(rb), cc = std::cos(rc),
                 sc = std::sin(rc);
    const double expected[16] = {cb * cc,
                                 sa * sb * cc + ca * sc,
                                 -ca * sb * cc + sa * sc,
                                 0,
                                 -cb * sc,
                                 -sa * sb * sc + ca * cc,
                                 ca * sb * sc + sa * cc,
                                 0,
                                 sb,
                                 -sa * cb,
                                 ca * cb,
                                 0,
                                 1,
                                 2,
                                 -3,
                                 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(object.modelMatrix[i], expected[i], 1e-6) << i;
}

TEST(SceneObject, QuarterTurnAboutYSwapsTheWorldBoxExtents) {
    Engine engine;
    SceneObject object(engine);
    object.meshGroups.resize(1);
    MeshGroup& group = object.meshGroups[0];
    group.vertexCount = 2;
    group.vertices = {-4, -1, -2, 4, 1, 2};
    ComputeBounds(object);
    object.rotation[1] = 90;
    object.RebuildMatrix();
    float min[3] = {1e9f, 1e9f, 1e9f}, max[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& corner : object.worldBox)
        for (int axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], corner[axis]);
            max[axis] = std::max(max[axis], corner[axis]);
        }
    EXPECT_NEAR(max[0] - min[0], 4.0f, 1e-5);
    EXPECT_NEAR(max[1] - min[1], 2.0f, 1e-5);
    EXPECT_NEAR(max[2] - min[2], 8.0f, 1e-5);
    EXPECT_NEAR(group.worldBox[0][2], object.worldBox[0][2], 1e-6);
}

TEST(SceneObject, LoadPrefersTheCacheFileAndFallsBackInOrder) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    dir.Write("both.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.Write("Mixed.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\n");
    std::filesystem::create_directory(dir.path + "folder.gfx");
    dir.Write("folder.obj", "v 0 0 0\n");
    struct Case {
        const char* name;
        bool loads;
        int vertices;
    };
    const Case cases[] = {{"both", true, 3}, {"mixed", true, 4}, {"folder", true, 1}, {"none", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject object(engine);
        EXPECT_EQ(object.Load(c.name), c.loads);
        EXPECT_EQ(object.name, c.name);
        const int vertices = object.meshGroups.empty() ? 0 : object.meshGroups[0].vertexCount;
        EXPECT_EQ(vertices, c.vertices);
    }
    SceneObject object(engine);
    ASSERT_TRUE(object.Load("both"));
    EXPECT_TRUE(object.changed);
    EXPECT_FALSE(object.active);
    EXPECT_EQ(object.localBox[1][0], 1.0f);   // bounds computed
}

// A cache the engine cannot read whole is left alone and the loader goes on to the model
// beside it: seven zero bytes (no mesh group), a cache with bytes after its end, and a model
// file far above the size limit (sparse, so no space is taken).
TEST(SceneObject, UnreadableCachesAreLeftAloneAndTheModelLoads) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    SceneObject sample(engine);
    ASSERT_TRUE([&] {
        dir.Write("sample.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
        return sample.Load("sample");
    }());
    std::vector<std::uint8_t> trailing = EncodeMeshCache(sample);
    trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> cache;
    };
    const Case cases[] = {{"zeros", std::vector<std::uint8_t>(7, 0)}, {"trailing", trailing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cache = dir.Write(std::string(c.name) + ".gfx", c.cache);
        dir.Write(std::string(c.name) + ".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        SceneObject object(engine);
        ASSERT_TRUE(object.Load(c.name));
        ASSERT_EQ(object.meshGroups.size(), 1u);
        EXPECT_EQ(object.meshGroups[0].vertexCount, 3);
        EXPECT_EQ(ReadAll(cache), c.cache) << "the cache is not written over";
        std::filesystem::remove(dir.path + c.name + ".obj");
        SceneObject alone(engine);
        EXPECT_FALSE(alone.Load(c.name));
        EXPECT_EQ(ReadAll(cache), c.cache);
    }
    dir.Write("big.gfx", "");
    std::filesystem::resize_file(dir.path + "big.gfx", kModelFileLimit + 1);
    dir.Write("big.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    SceneObject big(engine);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(big.Load("big"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("korvane: cannot read " + dir.path + "big.gfx: larger than the limit of 1 GiB"),
              std::string::npos) << said;
    EXPECT_EQ(std::filesystem::file_size(dir.path + "big.gfx"), kModelFileLimit + 1);
}
