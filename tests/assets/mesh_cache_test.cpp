/*
 * Checks the binary mesh cache in both directions: EncodeMeshCache and WriteMeshCache produce it,
 * ReadMeshCacheBytes and ReadMeshCache load it. FillSample sets up one mesh that has the awkward
 * cases in it, BuildCache encodes the same mesh separately in a chosen version and byte order, and
 * ExpectSameMesh compares two objects array by array. On top of the round trip, the tests cover
 * the upgrade of version 1 files on disk, writes that fail midway, and damaged input, which must
 * either be refused without touching the object or give indexes that stay inside the arrays.
 */
#include "assets/mesh_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "support/file_size_limit.h"
#include "support/mesh_cache_builder.h"

namespace {
// Two mesh groups: a lit square with lightmap coordinates and a nameless triangle with a short
// coordinate list.
void FillSample(SceneObject& object) {
    object.meshGroups.resize(2);
    object.meshGroupCount = 2;
    MeshGroup& square = object.meshGroups[0];
    SetMeshGroupName(square, "floor", 5);
    square.vertexCount = 4;
    // The last corner is raised to z = 0.5, so the second triangle leans and its normal differs
    // from the first one's. Swapped or misplaced normals would go unnoticed on a flat square.
    square.vertices = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0.5f};
    square.texCoordCount = 4;
    square.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    FaceGroup faces;
    faces.faceCount = 2;
    faces.indices = {0, 1, 2, 0, 2, 3};
    // Two faces with three corners of four values each.
    faces.lightmapCoords.resize(24);
    for (std::size_t i = 0; i < faces.lightmapCoords.size(); ++i)
        faces.lightmapCoords[i] = i % 4 == 3 ? 256 : i % 4 == 2 ? 0 : std::int32_t(i * 7);
    // All twelve numbers differ, so colours or components stored in the wrong place show up in the
    // comparison.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f},
                specular[4] = {0.9f, 1.0f, 0.25f, 0.125f};
    std::memcpy(faces.ambient, ambient, sizeof ambient);
    std::memcpy(faces.diffuse, diffuse, sizeof diffuse);
    std::memcpy(faces.specular, specular, sizeof specular);
    square.faceGroups = {faces, faces};
    // One face group keeps its lightmap coordinates and its copy has none, so both forms pass
    // through the file.
    square.faceGroups[1].lightmapCoords.clear();
    square.faceGroupCount = 2;
    MeshGroup& triangle = object.meshGroups[1];
    triangle.vertexCount = 3;
    triangle.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    // One real pair, but two floats for each of the three vertices: the count and the array length
    // are separate and both have to survive.
    triangle.texCoordCount = 1;
    triangle.texCoords = {0.5f, 0.25f, 0, 0, 0, 0};
    FaceGroup one;
    one.faceCount = 1;
    one.indices = {0, 1, 2};
    triangle.faceGroups = {one};
    triangle.faceGroupCount = 1;
    // Has to come last, since the normals are worked out from the vertices and indexes set above.
    ComputeNormals(object);
}

// The ASSERT lines return from this helper only, so the calling test goes on after a size
// mismatch. Passing false for names is needed where a nameless group was read back, because it
// returns as "unknow".
void ExpectSameMesh(const SceneObject& a, const SceneObject& b, bool names = true) {
    ASSERT_EQ(a.meshGroups.size(), b.meshGroups.size());
    for (std::size_t i = 0; i < a.meshGroups.size(); ++i) {
        SCOPED_TRACE(i);
        const MeshGroup& x = a.meshGroups[i];
        const MeshGroup& y = b.meshGroups[i];
        if (names) {
            EXPECT_STREQ(x.name, y.name);
        }
        EXPECT_EQ(x.vertexCount, y.vertexCount);
        // Floats are compared exactly: the cache stores their bits and must not round them.
        EXPECT_EQ(x.vertices, y.vertices);
        EXPECT_EQ(x.normals, y.normals);
        EXPECT_EQ(x.texCoordCount, y.texCoordCount);
        EXPECT_EQ(x.texCoords, y.texCoords);
        ASSERT_EQ(x.faceGroups.size(), y.faceGroups.size());
        for (std::size_t k = 0; k < x.faceGroups.size(); ++k) {
            const FaceGroup& f = x.faceGroups[k];
            const FaceGroup& g = y.faceGroups[k];
            EXPECT_EQ(f.faceCount, g.faceCount);
            EXPECT_EQ(f.indices, g.indices);
            EXPECT_EQ(f.faceNormals, g.faceNormals);
            EXPECT_EQ(f.lightmapCoords, g.lightmapCoords);
            EXPECT_EQ(0, std::memcmp(f.ambient, g.ambient, sizeof f.ambient));
            EXPECT_EQ(0, std::memcmp(f.diffuse, g.diffuse, sizeof f.diffuse));
            EXPECT_EQ(0, std::memcmp(f.specular, g.specular, sizeof f.specular));
        }
    }
}
}

TEST(MeshCache, RoundTripKeepsEveryArray) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    const std::vector<std::uint8_t> bytes = EncodeMeshCache(object);
    // Compares the encoder with a separately built image, so an error made alike in writing and
    // reading cannot hide.
    EXPECT_EQ(bytes, BuildCache(object, 2, false));
    SceneObject read(engine);
    int major = 0;
    ASSERT_TRUE(ReadMeshCacheBytes(read, bytes, major));
    EXPECT_EQ(major, 2);
    EXPECT_EQ(read.meshGroupCount, 2);
    ExpectSameMesh(object, read, false);
    EXPECT_STREQ(read.meshGroups[0].name, "floor");
    EXPECT_STREQ(read.meshGroups[1].name, "unknow");
}

TEST(MeshCache, BaseTextureNamesAreWritten) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    TextureEntry& entry = engine.textures.entries[7];
    entry.inUse = true;
    std::strcpy(entry.name, "brick");
    // Face groups refer to a texture by its slot, here 7, while the file holds the name. The
    // expected list follows the face groups in order: none for the first, "brick" for the second.
    object.meshGroups[0].faceGroups[1].baseTexture = 7;
    EXPECT_EQ(EncodeMeshCache(object), BuildCache(object, 2, false, {"", "brick"}));
}

TEST(MeshCache, NamesKeepAtMostEightCharacters) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    std::vector<std::uint8_t> bytes = BuildCache(object, 2, false);
    // Rename "floor" to a longer name in place: rebuild with a long name by hand.
    SetMeshGroupName(object.meshGroups[0], "abcdefgh", 8);
    bytes = BuildCache(object, 2, false);
    // Offset of the first group's name length: a length byte, 34 signature characters, two version
    // bytes and two four-byte fields make 45.
    const std::size_t at = 1 + 34 + 2 + 4 + 4;
    ASSERT_EQ(bytes[at], 8);
    // Places two more characters after the eight stored ones. The reader has to step over them
    // although it does not keep them, or the fields that follow would be read two bytes off.
    bytes.insert(bytes.begin() + std::ptrdiff_t(at + 9), {'i', 'j'});
    bytes[at] = 10;
    SceneObject read(engine);
    int major = 0;
    ASSERT_TRUE(ReadMeshCacheBytes(read, bytes, major));
    EXPECT_STREQ(read.meshGroups[0].name, "abcdefgh");
}

TEST(MeshCache, ByteSwappedFileReadsToTheSameValues) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    SceneObject read(engine);
    int major = 0;
    // The last argument asks for the opposite byte order, which the reader must detect from the
    // file itself.
    ASSERT_TRUE(ReadMeshCacheBytes(read, BuildCache(object, 2, true), major));
    ExpectSameMesh(object, read, false);
}

TEST(MeshCache, VersionOneIsUpgradedInPlace) {
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    SetMeshGroupName(object.meshGroups[1], "tri", 3);   // a nameless group would come back "unknow"
    const std::string path = dir.Write("old.gfx", BuildCache(object, 1, false));
    const auto oldSize = std::filesystem::file_size(path);
    SceneObject read(engine);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ReadMeshCache(read, path));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Korvane 2.11 - *** warning " + path + " will be updated ***\n"), std::string::npos);
    ExpectSameMesh(object, read);   // normals recomputed from the same mesh
    // Version 2 adds a normal of 12 bytes for each vertex and each triangle: 7 vertices and 5
    // triangles make the file 144 bytes longer.
    const std::uintmax_t vertices = 4 + 3, triangles = 2 + 2 + 1;
    EXPECT_EQ(std::filesystem::file_size(path), oldSize + 12 * (vertices + triangles));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    SceneObject again(engine);
    testing::internal::CaptureStderr();
    // The second read takes the upgraded file from disk, so it also proves that the rewritten file
    // is valid.
    ASSERT_TRUE(ReadMeshCache(again, path));
    // Read as the current version: no second upgrade.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("will be updated"), std::string::npos);
    ExpectSameMesh(read, again);
}

TEST(MeshCache, WriterReplacesTheExtensionAndLeavesNoTemporaryFile) {
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    ASSERT_TRUE(WriteMeshCache(object, dir.path + "model.3ds"));
    EXPECT_EQ(ReadAll(dir.path + "model.gfx"), EncodeMeshCache(object));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "model.gfx.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "model.3ds"));
}

// A full disk (a file-size limit here) at any point of the write: the old cache stays as it
// was, the writer says it failed and why, and no temporary file is left beside it.
TEST(MeshCache, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    const std::string path = dir.Write("model.gfx", "old contents");
    const rlim_t whole = rlim_t(EncodeMeshCache(object).size());
    // Limit 0 stops the first byte and 12 is the size of the old contents. The last limit is one
    // byte short, so the write fails only at its very end.
    for (rlim_t limit : {rlim_t(0), rlim_t(12), whole / 2, whole - 1}) {
        SCOPED_TRACE(limit);
        std::string reason;
        {
            // The inner block ends the limiter's life before the directory and the old file are
            // looked at.
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.Active());
            EXPECT_FALSE(WriteMeshCache(object, path, &reason));
        }
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(ReadAll(path), Bytes("old contents"));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().string(), path);
    }
    {
        // A limit of exactly the file's size must be enough; this shows that the failures above
        // come from the limit.
        FileSizeLimit exact(whole);
        EXPECT_TRUE(WriteMeshCache(object, path));
    }
    EXPECT_EQ(ReadAll(path), EncodeMeshCache(object));
    EXPECT_FALSE(WriteMeshCache(object, dir.path + "missing/model.gfx"));
}

TEST(MeshCache, BadFilesFailAndLeaveTheObjectAlone) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    const std::vector<std::uint8_t> good = EncodeMeshCache(object);
    // One target serves all the bad inputs, so anything a failed read left behind would still be
    // there at the checks.
    SceneObject target(engine);
    int major = 0;
    // Stops before the full length, so every input here lacks at least one byte.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(ReadMeshCacheBytes(target, cut, major)) << length;
    }
    EXPECT_EQ(target.meshGroupCount, 0);
    EXPECT_TRUE(target.meshGroups.empty());

    struct Case {
        const char* label;
        std::size_t offset;
        std::vector<std::uint8_t> value;
    };
    // Start of the group count, 37 bytes in.
    const std::size_t counts = 1 + 34 + 2;
    // Two four-byte fields, a length byte and the five letters of "floor" bring this to 51.
    const std::size_t vertexCount = counts + 4 + 4 + 1 + 5;
    // The 48s are the positions and normals of four vertices, and the 32 is their texture
    // coordinates. The sum is 196.
    const std::size_t firstIndex = vertexCount + 4 + 48 + 48 + 4 + 32 + 4 + 1 + 4;
    // Values are low byte first. The huge vertex count is 0x40000000; times 12 bytes it wraps to 0
    // in 32 bits, so a size check done in 32 bits would let it pass. Index 4 is the first one
    // outside a group of four vertices.
    const Case cases[] = {
        {"minor version", 1 + 34 + 1, {1}},
        {"huge group count", counts, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative group count", counts, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge vertex count", vertexCount, {0x00, 0x00, 0x00, 0x40}},
        {"index past the vertices", firstIndex, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> bytes = good;
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + std::ptrdiff_t(c.offset));
        EXPECT_FALSE(ReadMeshCacheBytes(target, bytes, major));
        EXPECT_EQ(target.meshGroupCount, 0);
    }
    // The offsets above point where they claim to.
    EXPECT_EQ(good[vertexCount], 4);
    // Two bytes on is the low byte of the second index, which is 1 in the triangle 0 1 2.
    EXPECT_EQ(good[firstIndex + 2], 1);
}

TEST(MeshCache, LightmapNamesJoinTheIndexesWithoutSeparator) {
    EXPECT_EQ(LightmapTextureName("room", 0, 12, "_LITE"), "room_012_LITE");
    // Both calls give "room_112_LITE": with no separator, 1 and 12 cannot be told from 11 and 2.
    // The test fixes this as the naming that must be kept.
    EXPECT_EQ(LightmapTextureName("room", 1, 12, "_LITE"), LightmapTextureName("room", 11, 2, "_LITE"));
    EXPECT_EQ(LightmapTextureName("room", 3, 4, "_lite"), "room_34_lite");
    // A name that is too long gives an empty string, not a shortened one.
    EXPECT_EQ(LightmapTextureName(std::string(300, 'a'), 0, 0, "_LITE"), "");
}

TEST(MeshCache, EveryCorruptedByteEitherFailsOrKeepsIndexesInsideTheArrays) {
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    const std::vector<std::uint8_t> good = EncodeMeshCache(object);
    for (std::size_t at = 0; at < good.size(); ++at) {
        // 0x80 sets the sign bit when it lands in the top byte of a 32-bit count, and 0xFF gives
        // large values.
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] = value;
            SceneObject read(engine);
            int major = 0;
            // A changed byte in a float or a colour can still leave a readable file, so success is
            // allowed, but then the array sizes must match the counts.
            if (!ReadMeshCacheBytes(read, bytes, major)) {
                ASSERT_TRUE(read.meshGroups.empty());
                continue;
            }
            for (const MeshGroup& group : read.meshGroups) {
                ASSERT_EQ(group.normals.size(), 3 * std::size_t(group.vertexCount));
                ASSERT_GE(group.texCoords.size(), 2 * std::size_t(group.vertexCount));
                for (const FaceGroup& faces : group.faceGroups)
                    for (std::uint16_t index : faces.indices) ASSERT_LT(index, group.vertexCount) << at;
            }
        }
    }
}

TEST(MeshCache, UpgradeRewritesTheFileThatWasRead) {
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    FillSample(object);
    // The extension is in capitals on purpose: an upgrade that built its target name by replacing
    // the extension would create "Old.gfx" beside it on a case-sensitive file system.
    const std::string path = dir.Write("Old.GFX", BuildCache(object, 1, false));
    SceneObject read(engine);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ReadMeshCache(read, path));
    // Ends the capture; the text of the warning is not of interest here.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(dir.path + "Old.gfx"));
    const std::vector<std::uint8_t> upgraded = ReadAll(path);
    // Makes sure that both version bytes, at offsets 35 and 36, exist before one of them is read.
    ASSERT_GT(upgraded.size(), 36u);
    EXPECT_EQ(upgraded[35], 2);   // major version after the 34-character signature
}
