// Hostile cache files through the load command: a refused file leaves no mesh and is never
// rewritten; only the upgrade of a sound version-1 file writes.
#include "assets/mesh_cache.h"

#include <gtest/gtest.h>

#include "robustness/bad_models.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "support/test_meshes.h"

namespace {
// Offsets into the cache of Square(), known from the layout: signature (1 + 34 bytes), versions,
// group count, group index, name, vertices, normals, pairs, face groups, then one face group.
constexpr std::size_t kSignature = 0;
// The minor version is the next byte, at 36; the two versions take one byte each.
constexpr std::size_t kMajor = 35;
constexpr std::size_t kGroupCount = 37;
constexpr std::size_t kGroupName = 45;
// 45 + 1 length byte + the six letters of "square" = 52.
constexpr std::size_t kVertexCount = kGroupName + 1 + 6;
// Four vertices of three 4-byte floats take 48 bytes, and their normals 48 more: 52 + 4 + 96 =
// 152.
constexpr std::size_t kPairCount = kVertexCount + 4 + 48 + 48;
constexpr std::size_t kFaceGroupCount = kPairCount + 4 + 32;
constexpr std::size_t kTextureName = kFaceGroupCount + 4;
// The texture name is empty, so only its length byte stands before the face count.
constexpr std::size_t kFaceCount = kTextureName + 1;
constexpr std::size_t kFirstIndex = kFaceCount + 4;
// Two faces have six 2-byte indices, 12 bytes, followed by 24 bytes of face normals: 197 + 36 =
// 233.
constexpr std::size_t kLightmapFlag = kFirstIndex + 12 + 24;

// The name must keep its six letters and the mesh its four vertices and two faces, or the offsets
// above shift.
std::vector<std::uint8_t> Square() {
    SceneObject object;
    object.meshGroups.push_back(SquareGroup());
    SetMeshGroupName(object.meshGroups[0], "square", 6);
    object.meshGroupCount = 1;
    ComputeNormals(object);
    return EncodeMeshCache(object);
}

// Stores the low byte first and overwrites in place, so four bytes must exist from `at`; 1000
// becomes E8 03 00 00.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
}

// Guards the other tests: with a stale offset they would spoil the wrong field and could still see
// a refusal. The final load shows that the unspoiled file is accepted.
TEST(BadInputCache, TheLayoutOffsetsPointWhereTheyClaim) {
    const std::vector<std::uint8_t> good = Square();
    EXPECT_EQ(good[kSignature], 34);
    EXPECT_EQ(good[kMajor], kMeshCacheMajor);
    EXPECT_EQ(good[kGroupCount], 1);
    EXPECT_EQ(good[kGroupName], 6);
    EXPECT_EQ(good[kVertexCount], 4);
    EXPECT_EQ(good[kPairCount], 4);
    EXPECT_EQ(good[kFaceGroupCount], 1);
    EXPECT_EQ(good[kFaceCount], 2);
    EXPECT_EQ(good[kFirstIndex + 4], 2);
    EXPECT_EQ(good.size(), kLightmapFlag + 4 + 48);
    EXPECT_EQ(LoadBadModel("gfx", good), 1);
}

TEST(BadInputCache, EveryCaseFailsWithoutAMeshOrAWrite) {
    const std::vector<std::uint8_t> good = Square();
    struct Case {
        const char* label;
        std::size_t at;
        std::uint32_t value;   // written as 4 bytes, or 1 when `byte` is set
        bool byte;
    };
    // Some counts also overflow 32-bit sizes: 0x15555556 faces times 12 bytes of normals is
    // 0x100000008, which wraps to 8. Corner 4 is the first bad index, as four vertices are
    // numbered 0 to 3.
    const Case cases[] = {
        {"big-endian signature on little-endian data", kSignature + 1, 'M', true},
        {"minor version 1", kMajor + 1, 1, true},
        {"negative group count", kGroupCount, 0xFFFFFFFFu, false},
        {"group name past the file", kGroupName, 255, true},
        {"negative vertex count", kVertexCount, 0x80000000u, false},
        {"vertex count past the file", kVertexCount, 1000, false},
        {"negative pair count", kPairCount, 0xFFFFFFFEu, false},
        {"pair count past the file", kPairCount, 0x10000000u, false},
        {"negative face group count", kFaceGroupCount, 0xFFFFFFFFu, false},
        {"face group count past the file", kFaceGroupCount, 2, false},
        {"texture name past the file", kTextureName, 255, true},
        {"negative face count", kFaceCount, 0xFFFFFFFDu, false},
        {"face count past the file", kFaceCount, 0x15555556u, false},
        {"corner past the vertices", kFirstIndex + 4, 4, true},
        {"lightmap coordinates past the file", kLightmapFlag, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh copy, so just one field is wrong at a time.
        std::vector<std::uint8_t> bad = good;
        if (c.byte) bad[c.at] = std::uint8_t(c.value);
        else Put32(bad, c.at, c.value);
        // Zero, not -1: the object takes its slot but has no mesh groups.
        EXPECT_EQ(LoadBadModel("gfx", bad), 0);
    }
    {
        SCOPED_TRACE("signature length past the file");
        // A length of 255 needs 256 bytes, which the full 285-byte file would hold; cut to 200, it
        // does not.
        std::vector<std::uint8_t> bad(good.begin(), good.begin() + 200);
        bad[kSignature] = 255;
        EXPECT_EQ(LoadBadModel("gfx", bad), 0);
    }
    SCOPED_TRACE("empty file");
    EXPECT_EQ(LoadBadModel("gfx", {}), 0);
}

TEST(BadInputCache, ARefusedOldVersionIsNotUpgraded) {
    // Version 1 has no normals: drop them from the good file, then spoil it.
    std::vector<std::uint8_t> old = Square();
    old[kMajor] = 1;
    // The later block goes first, so the offset of the vertex normals still holds for the second
    // erase. 285 - 24 - 48 leaves 213 bytes.
    old.erase(old.begin() + std::ptrdiff_t(kFirstIndex + 12), old.begin() + std::ptrdiff_t(kFirstIndex + 12 + 24));
    old.erase(old.begin() + std::ptrdiff_t(kVertexCount + 4 + 48), old.begin() + std::ptrdiff_t(kVertexCount + 4 + 96));
    {
        SCOPED_TRACE("sound version 1 reads");
        SceneObject object;
        int major = 0;
        // Read directly, because loading a sound version-1 file rewrites it and LoadBadModel
        // reports any write. Without this check, the refusals below could stem from a badly built
        // file.
        ASSERT_TRUE(ReadMeshCacheBytes(object, old, major));
        EXPECT_EQ(major, 1);
    }
    // The cuts leave 212, 106 and 40 bytes: the last byte missing, the end inside the pair count,
    // and the end inside the group count.
    for (std::size_t cut : {old.size() - 1, old.size() / 2, std::size_t(40)}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(LoadBadModel("gfx", std::vector<std::uint8_t>(old.begin(), old.begin() + std::ptrdiff_t(cut))), 0);
    }
    std::vector<std::uint8_t> badIndex = old;
    // This is the low byte of the third index, at 153 instead of 201; 9 is past the four vertices.
    badIndex[kFirstIndex - 48 + 4] = 9;   // no normals before the face group in version 1
    SceneObject object;
    int major = 0;
    EXPECT_FALSE(ReadMeshCacheBytes(object, badIndex, major));
    EXPECT_EQ(LoadBadModel("gfx", badIndex), 0);
}
