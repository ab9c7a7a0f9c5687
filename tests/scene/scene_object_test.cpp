/*
 * Checks how a scene object starts out, builds its matrix and boxes, and gets its mesh from files.
 * The loading tests write small models into a temporary directory, point the engine's dataPath at
 * it and call Load, telling by vertex counts or coordinates which file was read. Later tests look
 * into the engine's parsedModels table, which a load can fill and a later load of the same file
 * can copy from. The last test drives such a table directly with made-up stamps and times, so
 * limits are checked without files or waiting.
 */
#include "scene/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/mesh_cache.h"
#include "assets/parsed_models.h"
#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "scene/scene_test_files.h"
#include "support/mesh_cache_builder.h"

TEST(SceneObject, NewObjectDefaults) {
    Engine engine;
    // Set before the object is built, because the constructor takes its primitive from the engine
    // at that moment.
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
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(object.modelMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(SceneObject, MatrixMatchesTranslateThenRotateXYZ) {
    Engine engine;
    SceneObject object(engine);
    // Position is tried with no rotation first. The matrix is stored column by column, which puts
    // the translation in elements 12 to 14.
    object.position[0] = 1, object.position[1] = 2, object.position[2] = -3;
    object.RebuildMatrix();
    EXPECT_EQ(object.modelMatrix[12], 1.0f);
    EXPECT_EQ(object.modelMatrix[13], 2.0f);
    EXPECT_EQ(object.modelMatrix[14], -3.0f);

    // Compare against the product written out for angles a, b, c about x, y, z.
    const float a = 30, b = 45, c = 60;
    // Three different angles, in degrees, so that a swapped axis or a changed order of rotation
    // gives other numbers.
    object.rotation[0] = a, object.rotation[1] = b, object.rotation[2] = c;
    object.RebuildMatrix();
    const double ra = a * M_PI / 180, rb = b * M_PI / 180, rc = c * M_PI / 180;
    const double ca = std::cos(ra), sa = std::sin(ra), cb = std::cos(rb), sb = std::sin(rb), cc = std::cos(rc),
                 sc = std::sin(rc);
    // Each run of four values is one column of Rx * Ry * Rz, so a vertex is turned about z first
    // and about x last. For example, element 0 is cos 45 * cos 60 = 0.354 and element 8 is sin 45
    // = 0.707. The last column is the position set above, which the rotation must leave alone.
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
    // Two opposite corners are enough to fix the box: 8 wide in x, 2 in y and 4 in z.
    group.vertices = {-4, -1, -2, 4, 1, 2};
    ComputeBounds(object);
    object.rotation[1] = 90;
    // The rotation is set after ComputeBounds, so the turned world boxes read below have to come
    // from this call.
    object.RebuildMatrix();
    // The limits start inverted, so the first corner replaces both of them on every axis.
    float min[3] = {1e9f, 1e9f, 1e9f}, max[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& corner : object.worldBox)
        for (int axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], corner[axis]);
            max[axis] = std::max(max[axis], corner[axis]);
        }
    // The turn about y trades the x and z extents, 8 and 4, and leaves the 2 in y as it was.
    EXPECT_NEAR(max[0] - min[0], 4.0f, 1e-5);
    EXPECT_NEAR(max[1] - min[1], 2.0f, 1e-5);
    EXPECT_NEAR(max[2] - min[2], 8.0f, 1e-5);
    // With a single group, its world box must match the object's, which shows that the group boxes
    // are moved along with it.
    EXPECT_NEAR(group.worldBox[0][2], object.worldBox[0][2], 1e-6);
}

TEST(SceneObject, LoadPrefersTheCacheFileAndFallsBackInOrder) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    dir.Write("both.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.Write("Mixed.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\n");
    // A directory carrying the cache file's name must not stop the search: the loader has to pass
    // over it and read folder.obj.
    std::filesystem::create_directory(dir.path + "folder.gfx");
    dir.Write("folder.obj", "v 0 0 0\n");
    struct Case {
        const char* name;
        bool loads;
        int vertices;
    };
    // Each model has its own number of vertices, so the count tells which file was loaded. "mixed"
    // must find Mixed.OBJ despite the different case, and its 4 includes the vertex that no face
    // uses.
    const Case cases[] = {{"both", true, 3}, {"mixed", true, 4}, {"folder", true, 1}, {"none", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject object(engine);
        EXPECT_EQ(object.Load(c.name), c.loads);
        // The name is stored even when the load fails, as for "none".
        EXPECT_EQ(object.name, c.name);
        const int vertices = object.meshGroups.empty() ? 0 : object.meshGroups[0].vertexCount;
        EXPECT_EQ(vertices, c.vertices);
    }
    SceneObject object(engine);
    ASSERT_TRUE(object.Load("both"));
    EXPECT_TRUE(object.changed);
    EXPECT_FALSE(object.active);
    // Corner 1 of the box lies at the largest x, which is 1 for this triangle.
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
    // The encoded sample has four vertices while the model placed beside it has three, so a count
    // of 3 below proves that the cache was not used.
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
        // With the model gone, the bad cache is all that is left, so the load must fail and still
        // leave the file's bytes untouched.
        std::filesystem::remove(dir.path + c.name + ".obj");
        SceneObject alone(engine);
        EXPECT_FALSE(alone.Load(c.name));
        EXPECT_EQ(ReadAll(cache), c.cache);
    }
    dir.Write("big.gfx", "");
    std::filesystem::resize_file(dir.path + "big.gfx", kModelFileLimit + 1);
    dir.Write("big.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    SceneObject big(engine);
    // Capturing has to start before the load and end right after it, so that the text holds what
    // this load reported.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(big.Load("big"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("korvane: cannot read " + dir.path + "big.gfx: larger than the limit of 1 GiB"),
              std::string::npos) << said;
    EXPECT_EQ(std::filesystem::file_size(dir.path + "big.gfx"), kModelFileLimit + 1);
}

namespace {
// An engine whose parsed models are kept however recently their files changed, so that a test
// can load a file it has just written from the parsed copy.
void KeepEveryParsedModel(Engine& engine) {
    engine.parsedModels = std::make_unique<ParsedModels>();
    // The table refuses a file changed less than settleNs ago; zero lifts that wait.
    engine.parsedModels->settleNs = 0;
}

// Two triangles sharing an edge, with a texture coordinate for each vertex. The file counts
// vertices from 1 and the loaded indices from 0, so the first index becomes 0.
const char kQuad[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nf 1/1 2/2 3/3\nf 2/2 4/4 3/3\n";
}

// A later load of an unchanged file copies the parsed mesh: the same geometry and preparation,
// but arrays of its own, so changing one object leaves the other as it was.
TEST(SceneObject, LaterLoadsOfAnUnchangedFileCopyTheParsedMesh) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    KeepEveryParsedModel(engine);
    dir.Write("quad.obj", kQuad);
    SceneObject first(engine), second(engine);
    ASSERT_TRUE(first.Load("quad"));
    ASSERT_EQ(engine.parsedModels->entries.size(), 1u);
    ASSERT_TRUE(second.Load("quad"));
    // Still one entry: the second load found the kept parse and added nothing.
    EXPECT_EQ(engine.parsedModels->entries.size(), 1u);
    ASSERT_EQ(second.meshGroups.size(), first.meshGroups.size());
    const MeshGroup& a = first.meshGroups[0];
    const MeshGroup& b = second.meshGroups[0];
    EXPECT_EQ(b.vertices, a.vertices);
    EXPECT_EQ(b.normals, a.normals);
    EXPECT_EQ(b.texCoords, a.texCoords);
    ASSERT_EQ(b.faceGroups.size(), 1u);
    EXPECT_EQ(b.faceGroups[0].indices, a.faceGroups[0].indices);
    EXPECT_EQ(b.faceGroups[0].tangents, a.faceGroups[0].tangents);
    EXPECT_EQ(second.localBox[1][0], first.localBox[1][0]);
    EXPECT_NE(b.vertices.data(), a.vertices.data());
    // The first object is changed before the third load, so the third shows that the kept parse
    // was not altered either, and the second that objects share no arrays.
    first.meshGroups[0].vertices[0] = 5.0f;
    first.meshGroups[0].faceGroups[0].indices[0] = 3;
    SceneObject third(engine);
    ASSERT_TRUE(third.Load("quad"));
    EXPECT_EQ(second.meshGroups[0].vertices[0], 0.0f);
    EXPECT_EQ(third.meshGroups[0].vertices[0], 0.0f);
    EXPECT_EQ(third.meshGroups[0].faceGroups[0].indices[0], 0);
}

// A file that changed is read again: another size, or the same size put in place by renaming
// (another inode). A file written moments ago is not kept at all, as it may change again within
// the same time stamp.
TEST(SceneObject, ChangedOrFreshFilesAreReadAgain) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    KeepEveryParsedModel(engine);
    dir.Write("model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    SceneObject triangle(engine);
    ASSERT_TRUE(triangle.Load("model"));
    EXPECT_EQ(triangle.meshGroups[0].vertexCount, 3);
    dir.Write("model.obj", kQuad);
    SceneObject quad(engine);
    ASSERT_TRUE(quad.Load("model"));
    EXPECT_EQ(quad.meshGroups[0].vertexCount, 4);
    // The first seven characters are "v 0 0 0", so the new text has the same length and only the
    // first vertex's x differs. Size alone could not tell the two files apart.
    dir.Write("replacement.obj", std::string(kQuad).replace(0, 7, "v 2 0 0"));
    std::filesystem::rename(dir.path + "replacement.obj", dir.path + "model.obj");
    SceneObject moved(engine);
    ASSERT_TRUE(moved.Load("model"));
    EXPECT_EQ(moved.meshGroups[0].vertices[0], 2.0f);
    EXPECT_EQ(engine.parsedModels->entries.size(), 1u) << "only the file's latest parse is kept";

    // This engine keeps the default settling time, so the file just written is parsed on both
    // loads and the table stays empty.
    Engine fresh;
    fresh.dataPath = dir.path;
    SceneObject once(fresh), again(fresh);
    ASSERT_TRUE(once.Load("model"));
    ASSERT_TRUE(again.Load("model"));
    EXPECT_EQ(again.meshGroups[0].vertices[0], 2.0f);
    ASSERT_NE(fresh.parsedModels, nullptr);
    EXPECT_TRUE(fresh.parsedModels->entries.empty());
}

// A version-1 cache file is written again in the current version when it loads, so its first
// parse is not kept; the file as written then is.
TEST(SceneObject, AVersionOneCacheIsKeptOnlyOnceWrittenAgain) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    KeepEveryParsedModel(engine);
    dir.Write("quad.obj", kQuad);
    SceneObject source(engine);
    ASSERT_TRUE(source.Load("quad"));
    // Drops the entry made by loading quad.obj, so the counts below concern old.gfx alone.
    engine.parsedModels->Clear();
    dir.Write("old.gfx", BuildCache(source, 1, false));
    SceneObject first(engine);
    ASSERT_TRUE(first.Load("old"));
    EXPECT_TRUE(engine.parsedModels->entries.empty());
    int major = 0;
    ModelData rewritten;
    // Decoding the file from disk shows that the load itself replaced it with the current version.
    ASSERT_TRUE(DecodeMeshCache(ReadAll(dir.path + "old.gfx"), rewritten, major));
    EXPECT_EQ(major, kMeshCacheMajor);
    SceneObject second(engine), third(engine);
    ASSERT_TRUE(second.Load("old"));
    // The second load reads the rewritten file and keeps that parse; the third is then compared
    // with the first, which came from the version-1 data.
    EXPECT_EQ(engine.parsedModels->entries.size(), 1u);
    ASSERT_TRUE(third.Load("old"));
    EXPECT_EQ(third.meshGroups[0].normals, first.meshGroups[0].normals);
    EXPECT_EQ(third.meshGroups[0].vertices, first.meshGroups[0].vertices);
}

// What is kept stays within its byte limit, the oldest model going first; a model above the
// limit on its own is not kept.
TEST(ParsedModelsTable, KeepsWithinTheLimitOldestFirst) {
    ParsedModels table;
    ModelData model;
    model.groups.resize(1);
    // The vertices alone take a quarter of the limit, so only a few such models fit.
    model.groups[0].vertices.assign(ParsedModels::kByteLimit / sizeof(float) / 4, 1.0f);
    const std::size_t size = ModelBytes(model);
    EXPECT_GE(size, ParsedModels::kByteLimit / 4);
    FileStamp stamp;
    stamp.size = 1;
    // Far enough past the stamp's time that the settling rule does not interfere with the test of
    // the byte limit.
    const std::int64_t later = 10 * table.settleNs;
    const std::size_t fit = ParsedModels::kByteLimit / size;
    // Runs fit + 1 times, one model more than there is room for. If four fit, m0 to m4 are offered
    // and m0 has to make way for m4.
    for (std::size_t i = 0; i <= fit; ++i) table.Keep("m" + std::to_string(i), 0, stamp, model, 2, later);
    EXPECT_EQ(table.entries.size(), fit);
    EXPECT_LE(table.bytes, ParsedModels::kByteLimit);
    ModelData copy;
    int major = 0;
    EXPECT_FALSE(table.Find("m0", 0, stamp, copy, major));
    EXPECT_TRUE(table.Find("m" + std::to_string(fit), 0, stamp, copy, major));
    EXPECT_EQ(major, 2);
    EXPECT_EQ(copy.groups[0].vertices, model.groups[0].vertices);
    // m1 is still in the table, so this miss comes from the second argument and the next from a
    // time stamp one nanosecond off.
    EXPECT_FALSE(table.Find("m1", 1, stamp, copy, major)) << "another reader's parse is another model";
    FileStamp touched = stamp;
    touched.modifiedNs = 1;
    EXPECT_FALSE(table.Find("m1", 0, touched, copy, major));

    ModelData huge;
    huge.groups.resize(1);
    // One float more than the limit holds, so not even an empty table could take it.
    huge.groups[0].vertices.resize(ParsedModels::kByteLimit / sizeof(float) + 1);
    table.Keep("huge", 0, stamp, huge, 2, later);
    EXPECT_FALSE(table.Find("huge", 0, stamp, copy, major));
    // One nanosecond short of the settling time, the latest moment at which a model is still
    // refused.
    table.Keep("recent", 0, stamp, model, 2, stamp.modifiedNs + table.settleNs - 1);
    EXPECT_FALSE(table.Find("recent", 0, stamp, copy, major));
}
