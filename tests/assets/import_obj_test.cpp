/*
 * Checks the OBJ importer at two levels. Most tests hand text straight to ParseObjText through
 * Parse and compare the mesh groups it returns, while the tests of files, normals and real samples
 * go through ImportObj and a SceneObject. Together they fix how lines are split, when a new mesh
 * group starts, and how the one-based or negative numbers in a face become zero-based indexes
 * within a group. Triangles with a corner that cannot be used are expected to vanish without
 * making the parse fail.
 */
#include "assets/import_obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"

namespace {
// Hands over pointer and length, so the text may contain any byte and the parser is told where it
// ends.
std::vector<MeshGroup> Parse(const std::string& text) {
    return ParseObjText(text.data(), text.size());
}

// Widens the 16-bit indexes to int for comparison with plain lists. Looks at the first face group
// only; at(0) throws if there is none.
std::vector<int> Triangles(const MeshGroup& group) {
    return {group.faceGroups.at(0).indices.begin(), group.faceGroups.at(0).indices.end()};
}
}

TEST(ImportObj, ThreeVerticesAndOneFace) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(groups.size(), 1u);
    const MeshGroup& group = groups[0];
    EXPECT_EQ(group.vertexCount, 3);
    EXPECT_EQ(group.vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // Without any vt line the count equals the vertex count and the coordinates are zeros. Once
    // there is a vt line, the count is the number of pairs read.
    EXPECT_EQ(group.texCoordCount, 3);
    EXPECT_EQ(group.texCoords, std::vector<float>(6, 0.0f));
    ASSERT_EQ(group.faceGroupCount, 1);
    const FaceGroup& faces = group.faceGroups[0];
    EXPECT_EQ(faces.faceCount, 1);
    EXPECT_EQ(Triangles(group), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<float>(faces.ambient, faces.ambient + 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(faces.diffuse, faces.diffuse + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(faces.specular, faces.specular + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(faces.baseTexture, 0);
    EXPECT_FALSE(faces.transparent);
    EXPECT_TRUE(faces.lightmapCoords.empty());
}

TEST(ImportObj, EachVertexBlockBecomesAMeshGroupRebasedToItsOwnVertices) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                              "v 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].vertexCount, 3);
    // A v line after a face opens a new group. Three vertices came before it, so the file's 4 5 6
    // become 0 1 2.
    EXPECT_EQ(Triangles(groups[1]), (std::vector<int>{0, 1, 2}));
}

TEST(ImportObj, TextureCoordinatesFollowFileOrderNotFaceIndexes) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\n"
                              "f 1/3 2/2 3/1\n");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].texCoordCount, 3);
    // The faces name the pairs in reverse, 3 2 1, and this has no effect: the first vt line goes
    // to the first vertex, and so on.
    EXPECT_EQ(groups[0].texCoords, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(Triangles(groups[0]), (std::vector<int>{0, 1, 2}));
}

TEST(ImportObj, FewerPairsThanVerticesArePaddedWithZeros) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\nf 1 2 3\n");
    // The count stays at the one pair in the file, but the array holds two floats for each of the
    // three vertices, so it can be indexed by vertex.
    EXPECT_EQ(groups[0].texCoordCount, 1);
    EXPECT_EQ(groups[0].texCoords, (std::vector<float>{0.5f, 0.25f, 0, 0, 0, 0}));
}

TEST(ImportObj, LineRules) {
    struct Case {
        const char* label;
        std::string text;
        int vertices;
    };
    // A v counts only as the first character of a line and followed by a space. In the first long
    // case '#' and 99 x fill 100 characters, and the v behind them starts a new line. With 98 x
    // the v is itself the 100th character and is swallowed with the comment.
    const Case cases[] = {
        {"tab after v adds nothing", "v\t1 2 3\nv 4 5 6\n", 1},
        {"vn lines add nothing", "vn 0 0 1\nv 4 5 6\n", 1},
        {"short line gives zeros", "v 7\n", 1},
        // The remainder of a line longer than 99 characters is read as a new line.
        {"remainder after 99 characters", "#" + std::string(99, 'x') + "v 5 6 7\n", 1},
        {"line of exactly 99 characters", "#" + std::string(98, 'x') + "v 5 6 7\n", 0},
        {"comments and groups", "# v 1 2 3\ng v\nusemtl v\nv 1 2 3\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto groups = Parse(c.text);
        // One group comes back even when no vertex was read.
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].vertexCount, c.vertices);
    }
    EXPECT_EQ(Parse("v 7\n")[0].vertices, (std::vector<float>{7, 0, 0}));
    EXPECT_EQ(Parse("#" + std::string(99, 'x') + "v 5 6 7\n")[0].vertices, (std::vector<float>{5, 6, 7}));
}

TEST(ImportObj, EmptyFileGivesOneEmptyGroup) {
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    // An empty file is a success with an empty group, unlike a missing file, which makes ImportObj
    // return false.
    ASSERT_TRUE(ImportObj(object, dir.Write("empty.obj", "")));
    ASSERT_EQ(object.meshGroupCount, 1);
    EXPECT_EQ(object.meshGroups[0].vertexCount, 0);
    EXPECT_EQ(object.meshGroups[0].faceGroups[0].faceCount, 0);
    EXPECT_FALSE(ImportObj(object, dir.path + "missing.obj"));
}

TEST(ImportObj, FaceForms) {
    struct Case {
        const char* label;
        std::string faces;
        std::vector<int> triangles;
    };
    const std::string vertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";
    // The block has four vertices, so -4 means the first of them. A face with more corners is
    // split around its first corner: 1 2 3 4 gives 0 1 2 and 0 2 3. In 1 2 3 9 4 the two triangles
    // that touch corner 9 are dropped and the first stays. Zero is no valid number, because
    // counting starts at one.
    const Case cases[] = {
        {"plain", "f 1 2 3\n", {0, 1, 2}},
        {"position and texture", "f 1/1 2/2 3/3\n", {0, 1, 2}},
        {"position, texture and normal", "f 1/1/1 2/2/1 3/3/1\n", {0, 1, 2}},
        {"position and normal", "f 1//1 2//1 3//1\n", {0, 1, 2}},
        {"relative indexes", "f -4 -3 -2\n", {0, 1, 2}},
        {"quad becomes a fan", "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}},
        {"corner outside the block", "f 1 2 9\n", {}},
        {"index zero", "f 0 1 2\n", {}},
        {"two corners", "f 1 2\n", {}},
        {"fan keeps the usable triangles", "f 1 2 3 9 4\n", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto groups = Parse(vertices + c.faces);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(Triangles(groups[0]), c.triangles);
        EXPECT_EQ(groups[0].faceGroups[0].faceCount, int(c.triangles.size() / 3));
    }
}

TEST(ImportObj, BlockWhoseFirstFaceSkipsItsFirstVertexKeepsTrueIndexes) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                              "v 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\nf 5 6 7\nf 4 5 6\n");
    ASSERT_EQ(groups.size(), 2u);
    // The second block starts at file vertex 4, so 5 6 7 become 1 2 3 and 4 5 6 become 0 1 2.
    // Taking the first face's lowest number as the base would turn 5 6 7 into 0 1 2 and shift the
    // whole group.
    EXPECT_EQ(Triangles(groups[1]), (std::vector<int>{1, 2, 3, 0, 1, 2}));
}

TEST(ImportObj, RelativeIndexesCountFromTheLastPositionRead) {
    const auto groups = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                              "v 0 0 1\nv 1 0 1\nv 0 1 1\nf -3 -2 -1\n");
    ASSERT_EQ(groups.size(), 2u);
    // Six positions have been read when the face appears, so -3 means position 4, which is index 0
    // of the second block.
    EXPECT_EQ(Triangles(groups[1]), (std::vector<int>{0, 1, 2}));
}

TEST(ImportObj, IndexesPastSixteenBitsAreDroppedNotWrapped) {
    std::string text;
    // Each vertex line is eight characters long.
    text.reserve(65537 * 8);
    for (int i = 0; i < 65537; ++i) text += "v 0 0 0\n";
    // The first face needs index 65536, which does not fit in 16 bits and would wrap to 0, so the
    // triangle is dropped. The second ends at 65535, the largest index that fits, and is kept.
    text += "f 65535 65536 65537\nf 1 2 65536\n";
    const auto groups = Parse(text);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].vertexCount, 65537);
    EXPECT_EQ(Triangles(groups[0]), (std::vector<int>{0, 1, 65535}));
}

TEST(ImportObj, TextModeLineEndsGiveTheSameMesh) {
    const std::string unix = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\n";
    std::string dos;
    for (char c : unix) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto a = Parse(unix);
    // The byte 0x1A ends a file in text mode, so the vertex behind it must not be read; if it
    // were, the vertex arrays would differ.
    const auto b = Parse(dos + "\x1a" + "v 9 9 9\n");
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[0].vertices, b[0].vertices);
    EXPECT_EQ(a[0].texCoords, b[0].texCoords);
    EXPECT_EQ(Triangles(a[0]), Triangles(b[0]));
}

TEST(ImportObj, NormalsAreComputed) {
    const auto text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    TempDir dir;
    Engine engine;
    SceneObject object(engine);
    // Uses ImportObj and a file because the normals are looked for in the finished object, not in
    // the parser's result.
    ASSERT_TRUE(ImportObj(object, dir.Write("tri.obj", text)));
    const FaceGroup& faces = object.meshGroups[0].faceGroups[0];
    EXPECT_EQ(faces.faceNormals, (std::vector<float>{0, 0, 1}));
    // One normal for each vertex, all equal because the vertices share a single face.
    EXPECT_EQ(object.meshGroups[0].normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(ImportObj, RealFiles) {
    const std::string dir = RealDataDir("obj");
    if (dir.empty()) GTEST_SKIP() << "no real OBJ files in " << KORVANE_TESTDATA_DIR;
    struct Case {
        const char* file;
        std::size_t groups;
        int vertices;   // all groups
        int triangles;  // all groups
    };
    // Quads count as two triangles each: the box with eight vertices has six quads and so twelve
    // triangles.
    const Case cases[] = {
        {"skull_a.obj", 1, 49999, 100002},   {"capsule_a.obj", 1, 5252, 10200},
        {"spot_tri_a.obj", 1, 2930, 5856},   {"spot_quad_a.obj", 1, 2930, 5856},
        {"groups_a.obj", 1, 1156, 2308},     {"box_quads_a.obj", 1, 8, 12},
        {"neg_indices_a.obj", 1, 8, 12},     {"cube_uv_a.obj", 1, 8, 12},
        {"two_objects_a.obj", 2, 12, 16},    {"regr01_a.obj", 55, 2108, 2710},
        {"long_line_a.obj", 1, 8, 944},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Engine engine;
        SceneObject object(engine);
        ASSERT_TRUE(ImportObj(object, dir + c.file));
        EXPECT_EQ(object.meshGroups.size(), c.groups);
        int vertices = 0, triangles = 0;
        for (const MeshGroup& group : object.meshGroups) {
            vertices += group.vertexCount;
            for (const FaceGroup& faces : group.faceGroups) triangles += faces.faceCount;
        }
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(triangles, c.triangles);
    }
    Engine engine;
    SceneObject object(engine);
    ASSERT_TRUE(ImportObj(object, dir + "two_objects_a.obj"));
    // The indexes start again at 0 in the second group, although its vertices come later in the
    // file.
    EXPECT_EQ(Triangles(object.meshGroups[1]), (std::vector<int>{0, 2, 1, 0, 3, 2, 1, 3, 0, 1, 2, 3}));
}
