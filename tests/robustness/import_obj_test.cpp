// Hostile OBJ text through the load command: an OBJ file always loads, keeping only the faces
// whose corners name vertices of their own block.
#include "assets/import_obj.h"

#include <gtest/gtest.h>

#include "robustness/bad_models.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"

namespace {
// Copies by range, so an embedded NUL or an empty text reaches the file exactly as written.
std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// Sums over each mesh group and its face groups, so a dropped face shows whichever group it
// belonged to.
int Faces(const SceneObject& object) {
    int faces = 0;
    for (const MeshGroup& group : object.meshGroups)
        for (const FaceGroup& f : group.faceGroups) faces += f.faceCount;
    return faces;
}
}

TEST(BadInputObj, EveryCaseLoadsSoundlyAndTheEngineGoesOn) {
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    std::string nul = triangle + "f 1 2 3\n";
    // Index 3 is the blank between the x and y of the first vertex line, so the NUL lands inside a
    // number list.
    nul[3] = '\0';
    std::string binary;
    // 131 is odd, so the sequence runs through all 256 byte values before repeating: 16 rounds in
    // 4096 bytes, line ends and NULs included.
    for (int i = 0; i < 4096; ++i) binary.push_back(char((i * 131 + 7) & 0xFF));
    struct Case {
        const char* label;
        std::string text;
        // A negative count leaves the number of groups open; LoadBadModel still checks the mesh
        // and the engine.
        int meshGroups;
    };
    const Case cases[] = {
        {"empty file", "", 1},
        {"not text", binary, -1},
        {"NUL bytes", nul, 1},
        {"index 0", triangle + "f 0 1 2\n", 1},
        {"index past the vertices", triangle + "f 1 2 4\n", 1},
        {"relative index before the first vertex", triangle + "f -1 -2 -4\n", 1},
        {"index beyond 64 bits", triangle + "f 1 2 99999999999999999999999\n", 1},
        {"negative index beyond 64 bits", triangle + "f 1 2 -99999999999999999999999\n", 1},
        {"face of one and two corners", triangle + "f 1\nf 1 2\n", 1},
        {"face without corners", triangle + "f\nf \n", 1},
        {"corner with junk", triangle + "f 1/x 2/3/ 3//\n", 1},
        {"face naming the next block", triangle + "f 1 2 3\nv 5 5 5\nv 6 6 6\nv 7 7 7\nf 1 2 3\n", 2},
        {"numbers out of range", "v 1e999 -1e999 nan\nv inf 0x1p999 1e-999\nv 0 1 0\nf 1 2 3\n", 1},
        {"a line of 100 KB", triangle + "f 1 2 3" + std::string(100 * 1024, ' ') + "3\n", 1},
        {"only CR line ends", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", 1},
        {"Ctrl-Z before the faces", triangle + "\x1a" + "f 1 2 3\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int groups = LoadBadModel("obj", Text(c.text));
        if (c.meshGroups >= 0) {
            EXPECT_EQ(groups, c.meshGroups);
        }
    }
}

TEST(BadInputObj, BadCornersDropOnlyTheirOwnFace) {
    SceneObject object;
    object.meshGroups = ParseObjText(nullptr, 0);
    EXPECT_EQ(object.meshGroups.size(), 1u);
    // Only "1 2 3" and "3 2 1" survive. With three vertices, 4 and 70000 lie past the end, 0 names
    // nothing, and -4 reaches one before the first.
    const std::string text =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\nf 0 1 2\nf 1 2 -4\nf 3 2 1\nf 1 2 70000\n";
    object.meshGroups = ParseObjText(text.data(), text.size());
    // ExpectSoundMesh compares this count with the array and wants three normal components per
    // vertex, so both steps come before it.
    object.meshGroupCount = std::int32_t(object.meshGroups.size());
    ComputeNormals(object);
    ExpectSoundMesh(object);
    EXPECT_EQ(Faces(object), 2);
}

TEST(BadInputObj, AFolderOrAMissingFileIsNotAModel) {
    TempDir dir;
    // The path exists but is a folder, so a mere check for existence would not refuse it.
    std::filesystem::create_directory(dir.path + "folder.obj");
    SceneObject object;
    EXPECT_FALSE(ImportObj(object, dir.path + "folder.obj"));
    EXPECT_FALSE(ImportObj(object, dir.path + "missing.obj"));
    EXPECT_EQ(object.meshGroupCount, 0);

    auto engine = MakeHeadlessEngine();
    engine->dataPath = dir.path;
    int slot = 0;
    // A spoiled file answers 0 and still takes a slot; here the answer is 1 and no object is
    // added.
    EXPECT_EQ(RunCommand(*engine, kClassLoad, "folder", {-1}, &slot), 1);   // no such model
    EXPECT_EQ(engine->objects.count, 0);
}
