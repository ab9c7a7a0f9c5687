/*
 * Checks the 3DS importer against chunk trees assembled in memory, and against real sample files
 * when their directory is present. ChunkWriter produces the bytes, WriteMaterial and WriteMesh add
 * the two kinds of subtree, and File joins them into a complete image that Import3dsBytes reads
 * into a new SceneObject. The tests then look at the mesh groups and face groups left in that
 * object. Several of them cut or overwrite the bytes first, or write counts that do not match the
 * data, and there whatever was imported must keep its indexes inside its arrays.
 */
#include "assets/import_3ds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"

namespace {
// Builds 3DS chunk trees; End() patches the length of the chunk Begin() opened.
struct ChunkWriter {
    std::vector<std::uint8_t> bytes;
    // Stack of start offsets of the chunks not yet closed, innermost last, which is what lets
    // chunks nest.
    std::vector<std::size_t> open;

    // The header is six bytes: the id and a 32-bit length that stays zero until End() fills it in.
    // Whatever is written before the matching End() becomes the chunk's content.
    ChunkWriter& Begin(std::uint16_t id) {
        open.push_back(bytes.size());
        U16(id);
        U32(0);
        return *this;
    }
    // Closes the innermost open chunk, so it needs a Begin() still waiting; back() on an empty
    // stack is undefined.
    ChunkWriter& End() {
        const std::size_t start = open.back();
        open.pop_back();
        // Counted from the id, so the length includes the header: a chunk holding a single U16
        // gets 6 + 2 = 8.
        const std::uint32_t length = std::uint32_t(bytes.size() - start);
        // The + 2 skips the id; the length goes in low byte first, as U32 would write it.
        for (int i = 0; i < 4; ++i) bytes[start + 2 + i] = std::uint8_t(length >> (8 * i));
        return *this;
    }
    ChunkWriter& U8(std::uint8_t v) { bytes.push_back(v); return *this; }
    ChunkWriter& U16(std::uint16_t v) { U8(std::uint8_t(v)); return U8(std::uint8_t(v >> 8)); }
    ChunkWriter& U32(std::uint32_t v) { U16(std::uint16_t(v)); return U16(std::uint16_t(v >> 16)); }
    // Copies the bit pattern, because a cast to an integer would turn 0.5 into 0.
    ChunkWriter& F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // The zero byte ends the string; its length is not stored anywhere.
    ChunkWriter& Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return U8(0);
    }
    ChunkWriter& Leaf(std::uint16_t id, const std::vector<std::uint8_t>& data) {
        Begin(id);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return End();
    }
};

struct MaterialDesc {
    // Meshes refer to a material by this name, so it must match the string given to WriteMesh.
    std::string name;
    int rgb[3] = {-1, -1, -1};   // -1: no diffuse chunk
    int transparency = -1;       // -1: no chunk; -2: chunk without percentage
    // Empty: no texture map chunk is written.
    std::string map;
};

void WriteMaterial(ChunkWriter& w, const MaterialDesc& m) {
    w.Begin(0xAFFF);
    w.Begin(0xA000).Str(m.name).End();
    // Only the first component decides whether the colour chunk exists, so black {0, 0, 0} is
    // written while the default is left out.
    if (m.rgb[0] >= 0) {
        w.Begin(0xA020).Begin(0x0011).U8(std::uint8_t(m.rgb[0])).U8(std::uint8_t(m.rgb[1])).U8(std::uint8_t(m.rgb[2])).End().End();
    }
    if (m.transparency != -1) {
        w.Begin(0xA050);
        // With -2 the 0xA050 chunk is opened and closed with nothing in it, which is a different
        // input from having no such chunk at all.
        if (m.transparency >= 0) w.Begin(0x0030).U16(std::uint16_t(m.transparency)).End();
        w.End();
    }
    if (!m.map.empty()) w.Begin(0xA200).Begin(0xA300).Str(m.map).End().End();
    w.End();
}

// One triangle mesh: a unit square of two faces, both listed under `material`.
void WriteMesh(ChunkWriter& w, const std::string& material, bool mapping = true) {
    w.Begin(0x4100);
    // A 16-bit vertex count comes first, then three floats for each vertex.
    w.Begin(0x4110).U16(4);
    const float v[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& p : v) w.F32(p[0]).F32(p[1]).F32(p[2]);
    w.End();
    if (mapping) {
        w.Begin(0x4140).U16(4);
        // The x and y of each corner serve as its texture coordinates, so a test can expect 0 0, 1
        // 0, 1 1, 0 1.
        for (const auto& p : v) w.F32(p[0]).F32(p[1]);
        w.End();
    }
    // Each face is three vertex indexes and a fourth 16-bit value, here 0, giving triangles 0 1 2
    // and 0 2 3. The chunk stays open because the material list that follows has to be its child.
    w.Begin(0x4120).U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(2).U16(3).U16(0);
    // The material name, then a count of 2 and the face numbers 0 and 1.
    w.Begin(0x4130).Str(material).U16(2).U16(0).U16(1).End();
    w.End();
    w.Begin(0x4160);
    for (int i = 0; i < 12; ++i) w.F32(0);
    w.End();
    w.End();
}

// Returns a whole file image. The side of the object on which the materials stand matters, since a
// mesh can only be matched with materials read before it. The default object name has eight
// characters, one more than the imported group name keeps.
std::vector<std::uint8_t> File(const std::vector<MaterialDesc>& materials, bool materialsFirst,
                               int meshesPerObject = 1, const std::string& objectName = "Quader01") {
    ChunkWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D);
    if (materialsFirst)
        for (const auto& m : materials) WriteMaterial(w, m);
    w.Begin(0x4000).Str(objectName);
    // Each mesh names the first material only; further entries are present in the file but no face
    // uses them.
    for (int i = 0; i < meshesPerObject; ++i) WriteMesh(w, materials.empty() ? "none" : materials[0].name);
    w.End();
    if (!materialsFirst)
        for (const auto& m : materials) WriteMaterial(w, m);
    w.End().End();
    return w.bytes;
}

// Copies the four components into a vector so that EXPECT_EQ compares values; two float pointers
// would be compared by address.
std::vector<float> Rgba(const float* c) { return {c[0], c[1], c[2], c[3]}; }
}

TEST(Import3ds, ReadsMeshesMaterialsAndNormals) {
    Engine engine;
    SceneObject object(engine);
    MaterialDesc red{"Red", {255, 0, 0}, 50, ""};
    ASSERT_TRUE(Import3dsBytes(object, File({red}, true)));
    ASSERT_EQ(object.meshGroupCount, 1);
    const MeshGroup& group = object.meshGroups[0];
    // "Quader01" loses its last character: the importer keeps seven.
    EXPECT_STREQ(group.name, "Quader0");
    EXPECT_EQ(group.vertexCount, 4);
    EXPECT_EQ(group.texCoordCount, 4);
    EXPECT_EQ(group.texCoords, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    ASSERT_EQ(group.faceGroupCount, 1);
    const FaceGroup& faces = group.faceGroups[0];
    EXPECT_EQ(faces.faceCount, 2);
    EXPECT_EQ(std::vector<int>(faces.indices.begin(), faces.indices.end()), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Rgba(faces.diffuse), (std::vector<float>{1, 0, 0, 0.5f}));
    // The material has no ambient or specular chunk, so both colours are black, yet they carry the
    // same 0.5 opacity as the diffuse colour.
    EXPECT_EQ(Rgba(faces.ambient), (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_EQ(Rgba(faces.specular), (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_FALSE(faces.transparent);
    EXPECT_FALSE(object.hasTransparency);
    // Three floats for each face. The square lies in the xy plane with its corners
    // counterclockwise seen from +z, so both normals are 0 0 1.
    EXPECT_EQ(faces.faceNormals, (std::vector<float>{0, 0, 1, 0, 0, 1}));
}

TEST(Import3ds, MaterialsReadAfterTheObjectsGiveNoFaceGroups) {
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(Import3dsBytes(object, File({{"Red", {255, 0, 0}, -1, ""}}, false)));
    ASSERT_EQ(object.meshGroupCount, 1);
    // The name "Red" is not known yet when the mesh is read, so its faces go into no group, while
    // the vertices are kept.
    EXPECT_EQ(object.meshGroups[0].faceGroupCount, 0);
    EXPECT_EQ(object.meshGroups[0].vertexCount, 4);
}

TEST(Import3ds, TwoMeshesUnderOneObjectShareItsName) {
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(Import3dsBytes(object, File({{"Red", {255, 0, 0}, -1, ""}}, true, 2, "Box")));
    ASSERT_EQ(object.meshGroupCount, 2);
    EXPECT_STREQ(object.meshGroups[0].name, "Box");
    EXPECT_STREQ(object.meshGroups[1].name, "Box");
}

TEST(Import3ds, TransparencyPercentIsTheOpacity) {
    struct Case {
        int percent;
        float alpha;
    };
    // A percentage from 2 upwards is divided by 100, so 30 gives 0.3 and 2 gives 0.02. The values
    // 0 and 1 both come out opaque, an empty transparency chunk (-2) gives 0.1, and no chunk (-1)
    // gives 1.
    const Case cases[] = {{30, 0.3f}, {100, 1.0f}, {50, 0.5f}, {0, 1.0f}, {1, 1.0f}, {2, 0.02f}, {-2, 0.1f}, {-1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Engine engine;
        SceneObject object(engine);
        ASSERT_TRUE(Import3dsBytes(object, File({{"M", {10, 20, 30}, c.percent, ""}}, true)));
        EXPECT_EQ(object.meshGroups[0].faceGroups.at(0).diffuse[3], c.alpha);
    }
}

TEST(Import3ds, NoColourChunksDrawWhiteAndBlackChunksCountAsNone) {
    // -1 leaves the colour chunk out and 0 writes it as black; both files must draw white.
    for (int black : {-1, 0}) {
        SCOPED_TRACE(black);
        Engine engine;
        SceneObject object(engine);
        ASSERT_TRUE(Import3dsBytes(object, File({{"Plain", {black, black, black}, -1, ""}}, true)));
        EXPECT_EQ(Rgba(object.meshGroups[0].faceGroups.at(0).diffuse), (std::vector<float>{1, 1, 1, 1}));
    }
    // One coloured chunk anywhere keeps a black material black.
    Engine engine;
    SceneObject object(engine);
    // The mesh uses "Black", the first entry. "Red" is there only to put one non-black colour into
    // the file.
    ASSERT_TRUE(Import3dsBytes(object, File({{"Black", {0, 0, 0}, -1, ""}, {"Red", {255, 0, 0}, -1, ""}}, true)));
    EXPECT_EQ(Rgba(object.meshGroups[0].faceGroups.at(0).diffuse), (std::vector<float>{0, 0, 0, 1}));
}

TEST(Import3ds, TextureMapNamesAreCutAtTheFirstDot) {
    struct Case {
        const char* map;
        const char* base;
    };
    // Backslashes also become forward slashes, and a name that starts with a dot leaves an empty
    // base.
    const Case cases[] = {{"BRICK.BMP", "BRICK"}, {"brick", "brick"}, {".hidden", ""},
                          {"a.b.c", "a"},         {"maps\\wall.tga", "maps/wall"}};
    for (const Case& c : cases) EXPECT_EQ(TextureMapBaseName(c.map), c.base) << c.map;
}

TEST(Import3ds, MissingMappingGivesZeroCoordinatesForEveryVertex) {
    // The tree is put together by hand because File() has no way to leave the mapping chunk out.
    ChunkWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D);
    WriteMaterial(w, {"Red", {255, 0, 0}, -1, ""});
    w.Begin(0x4000).Str("NoMap");
    WriteMesh(w, "Red", false);
    w.End().End().End();
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(Import3dsBytes(object, w.bytes));
    EXPECT_EQ(object.meshGroups[0].texCoordCount, 4);
    // Four vertices with two coordinates each make the eight zeros.
    EXPECT_EQ(object.meshGroups[0].texCoords, std::vector<float>(8, 0.0f));
}

TEST(Import3ds, NotAMainChunkLeavesTheObjectAlone) {
    Engine engine;
    SceneObject object(engine);
    std::vector<std::uint8_t> bytes = File({{"Red", {255, 0, 0}, -1, ""}}, true);
    // Changes the low byte of the first id, so 0x4D4D becomes 0x4D4C and the rest of the file
    // stays valid.
    bytes[0] = 0x4C;
    EXPECT_FALSE(Import3dsBytes(object, bytes));
    EXPECT_FALSE(Import3dsBytes(object, {}));
    EXPECT_EQ(object.meshGroupCount, 0);
}

TEST(Import3ds, EveryTruncationReadsOnlyWhatIsThere) {
    const std::vector<std::uint8_t> good = File({{"Red", {255, 0, 0}, 50, "BRICK.BMP"}}, true, 2);
    for (std::size_t length = 0; length < good.size(); ++length) {
        Engine engine;
        SceneObject object(engine);
        // A separate vector of exactly the cut size, so that reading too far leaves the allocation
        // instead of finding the remaining good bytes.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        // A cut file may be refused or partly imported; both are accepted, and only an imported
        // result is examined.
        if (!Import3dsBytes(object, cut)) continue;
        for (const MeshGroup& group : object.meshGroups) {
            EXPECT_GE(group.texCoords.size(), 2 * std::size_t(group.vertexCount));
            for (const FaceGroup& faces : group.faceGroups)
                for (std::uint16_t index : faces.indices) EXPECT_LT(index, group.vertexCount);
        }
    }
}

TEST(Import3ds, LyingLengthsAndIndexesAreNotUsed) {
    // Face list naming vertex 9 and face numbers past the list.
    ChunkWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D);
    WriteMaterial(w, {"Red", {255, 0, 0}, -1, ""});
    w.Begin(0x4000).Str("Bad").Begin(0x4100);
    w.Begin(0x4110).U16(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).End();
    // Face 0 is 0 1 2 and usable. Face 1 is 0 1 9, although there are only the vertices 0 to 2.
    w.Begin(0x4120).U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(1).U16(9).U16(0);
    // Four face numbers are listed for a list of two faces: 7 and 65535 do not exist and 1 has the
    // bad vertex, so one face is left.
    w.Begin(0x4130).Str("Red").U16(4).U16(0).U16(1).U16(7).U16(65535).End();
    w.End();
    // A vertex list claiming more vertices than its chunk holds.
    w.Begin(0x4110).U16(1000).F32(5).End();
    w.End().End();
    w.End().End();
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(Import3dsBytes(object, w.bytes));
    ASSERT_EQ(object.meshGroupCount, 1);
    // The second vertex list claims 1000 vertices but holds four bytes of data, so the first
    // list's three must remain.
    EXPECT_EQ(object.meshGroups[0].vertexCount, 3);
    ASSERT_EQ(object.meshGroups[0].faceGroupCount, 1);
    EXPECT_EQ(object.meshGroups[0].faceGroups[0].faceCount, 1);

    struct Case {
        const char* label;
        std::uint32_t length;
    };
    // The header alone takes six bytes, so 5 cannot be a length, and 1000 is more than the whole
    // file of 254 bytes.
    const Case cases[] = {{"zero", 0}, {"below the header", 5}, {"past the parent", 1000}, {"huge", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> bytes = File({{"Red", {255, 0, 0}, -1, ""}}, true);
        // The editor chunk's first child is the material; give it the lying length.
        const std::size_t child = 12;
        // The main and editor headers take six bytes each, which puts the first child at 12. Its
        // id 0xAFFF is stored low byte first. These checks stop the test if the layout ever moves.
        ASSERT_EQ(bytes[child], 0xFF);
        ASSERT_EQ(bytes[child + 1], 0xAF);
        for (int i = 0; i < 4; ++i) bytes[child + 2 + i] = std::uint8_t(c.length >> (8 * i));
        SceneObject lying(engine);
        EXPECT_TRUE(Import3dsBytes(lying, bytes));
        // The material comes before the object, so once its length cannot be trusted the object
        // behind it is not reached. The import still reports success, with nothing in it.
        EXPECT_EQ(lying.meshGroupCount, 0);
    }
}

TEST(Import3ds, RealFiles) {
    const std::string dir = RealDataDir("3ds");
    if (dir.empty()) GTEST_SKIP() << "no real 3DS files in " << KORVANE_TESTDATA_DIR;
    // -1 in a column means the total is not checked for that file.
    struct Case {
        const char* file;
        int meshes;
        int faceGroups;
        int triangles;
    };
    const Case cases[] = {
        {"cubes_alpha_a.3ds", 5, -1, -1},     {"boxes_tex_a.3ds", 9, -1, -1},
        {"cube_difftex_a.3ds", 1, 1, 12},     {"cube_spectex_a.3ds", 1, 1, 12},
        {"rotcube_nomat_a.3ds", 1, 0, 0},     {"twoboxes_nomat_a.3ds", 2, 0, 0},
        {"fels_a.3ds", 1, -1, 768},           {"jeep_a.3ds", 7, -1, -1},
        {"p47_a.3ds", 21, -1, -1},            {"tbunny_a.3ds", 5, -1, 42010},
        {"angryteapot_a.3ds", 3, -1, 5564},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Engine engine;
        SceneObject object(engine);
        std::vector<std::uint8_t> bytes = ReadAll(dir + c.file);
        // Tells a missing or unreadable sample apart from an importer failure.
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(Import3dsBytes(object, bytes));
        EXPECT_EQ(object.meshGroupCount, c.meshes);
        int faceGroups = 0, triangles = 0;
        for (const MeshGroup& group : object.meshGroups) {
            faceGroups += group.faceGroupCount;
            EXPECT_GE(group.texCoords.size(), 2 * std::size_t(group.vertexCount));
            for (const FaceGroup& faces : group.faceGroups) {
                triangles += faces.faceCount;
                for (std::uint16_t index : faces.indices) ASSERT_LT(index, group.vertexCount);
            }
        }
        if (c.faceGroups >= 0) {
            EXPECT_EQ(faceGroups, c.faceGroups);
        }
        if (c.triangles >= 0) {
            EXPECT_EQ(triangles, c.triangles);
        }
    }
}

TEST(Import3ds, EveryCorruptedByteKeepsIndexesInsideTheArrays) {
    const std::vector<std::uint8_t> good = File({{"Red", {255, 0, 0}, 50, "BRICK.BMP"}}, true, 2);
    // Each position gets each of the three values in a fresh copy, so a failure belongs to one
    // changed byte; its position is printed with a bad index.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0xFF)}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] = value;
            Engine engine;
            SceneObject object(engine);
            if (!Import3dsBytes(object, bytes)) continue;
            for (const MeshGroup& group : object.meshGroups) {
                ASSERT_EQ(group.vertices.size(), 3 * std::size_t(group.vertexCount));
                ASSERT_GE(group.texCoords.size(), 2 * std::size_t(group.vertexCount));
                for (const FaceGroup& faces : group.faceGroups)
                    for (std::uint16_t index : faces.indices) ASSERT_LT(index, group.vertexCount) << at;
            }
        }
    }
}

TEST(Import3ds, RealFileMaterials) {
    const std::string dir = RealDataDir("3ds");
    if (dir.empty()) GTEST_SKIP() << "no real 3DS files in " << KORVANE_TESTDATA_DIR;
    Engine engine;
    SceneObject cubes(engine);
    ASSERT_TRUE(Import3dsBytes(cubes, ReadAll(dir + "cubes_alpha_a.3ds")));
    int seeThrough = 0;
    for (const MeshGroup& group : cubes.meshGroups) {
        EXPECT_STREQ(group.name, "Quader0");
        // The comparison adds 0 or 1, which counts the face groups whose alpha is exactly 0.17.
        for (const FaceGroup& faces : group.faceGroups) seeThrough += faces.diffuse[3] == 0.17f;
    }
    EXPECT_GE(seeThrough, 1);
    // A file without any colour chunk draws white; its faces are in no material list.
    SceneObject rotating(engine);
    ASSERT_TRUE(Import3dsBytes(rotating, ReadAll(dir + "rotcube_nomat_a.3ds")));
    EXPECT_EQ(rotating.meshGroups.at(0).texCoords.size(), 2 * std::size_t(rotating.meshGroups[0].vertexCount));
    // Through the object loader, by name, from the data directory.
    engine.dataPath = dir;
    // Load gets the bare name, without directory or extension, so dataPath has to be set before
    // it.
    SceneObject jeep(engine);
    ASSERT_TRUE(jeep.Load("jeep_a"));
    EXPECT_EQ(jeep.meshGroupCount, 7);
    for (const MeshGroup& group : jeep.meshGroups) EXPECT_EQ(group.faceGroupCount, 1);
    // The strict comparison also fails for a box whose corners were left equal.
    EXPECT_LT(jeep.localBox[4][2], jeep.localBox[0][2]);
}

TEST(Import3ds, NestedFaceListsDoNotRecurse) {
    ChunkWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D);
    WriteMaterial(w, {"Red", {255, 0, 0}, -1, ""});
    w.Begin(0x4000).Str("Deep").Begin(0x4100);
    w.Begin(0x4110).U16(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).End();
    // A reader that called itself once for each level would run out of stack here. Every level
    // adds eight bytes, header and zero count, so the nest takes 1,600,000 bytes and its lengths
    // still fit in 32 bits.
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) w.Begin(0x4120).U16(0);
    for (int i = 0; i < depth; ++i) w.End();
    // Closes the mesh, the object, the editor chunk and the main chunk, in that order.
    w.End().End().End().End();
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(Import3dsBytes(object, w.bytes));
    EXPECT_EQ(object.meshGroups.at(0).vertexCount, 3);
}
