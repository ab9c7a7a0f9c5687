#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "assets/mesh_cache.h"
#include "demo/demo_run.h"
#include "support/run_time_files.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"

namespace {
std::set<std::string> FileNames(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

// The committed files of Data/: without what the engine writes there at run time (screenshots
// of a run on it, say), unless the generator makes a file of that name itself.
std::set<std::string> CommittedNames(const std::set<std::string>& generated) {
    std::set<std::string> names;
    for (const std::string& name : FileNames(DemoDataDir()))
        if (!IsRunTimeFile(DemoDataDir(), name) || generated.count(name)) names.insert(name);
    return names;
}
}

// The committed data must be exactly what the generator makes, so that anyone can remake it
// after changing the generator and see the difference in review.
TEST(DemoData, GeneratorReproducesTheCommittedFiles) {
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    const Outcome run = RunProgram(KORVANE_DEMO_GENERATOR, "'" + out.path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    std::set<std::string> generated = FileNames(out.path);
    std::set<std::string> committed = CommittedNames(generated);
    ASSERT_EQ(committed.erase("script.txt"), 1u) << "the scene script is written by hand and committed";
    // The HUD font is rendered from a real font by tools/make_font.cpp, whose rasteriser differs
    // between FreeType versions: it is committed as made, with the font's licence beside it.
    for (const char* font : {"font.png", "font.fnt", "font-LICENSE.txt"})
        EXPECT_EQ(committed.erase(font), 1u) << font << " is missing from Data/";
    EXPECT_EQ(generated, committed);
    for (const std::string& name : generated) {
        SCOPED_TRACE(name);
        const std::string made = ReadWholeFile(out.path + "/" + name);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadWholeFile(DemoDataDir() + "/" + name)) << "differs from Data/" << name;
    }
}

TEST(DemoData, GeneratorRefusesAMissingDirectoryAndWritesNothing) {
    TempDir parent;
    const std::string missing = parent.path + "/absent";
    const Outcome run = RunProgram(KORVANE_DEMO_GENERATOR, "'" + missing + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a directory"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_NE(RunProgram(KORVANE_DEMO_GENERATOR, "").status, 0);
}

// The loader takes each model in the format it was written in: the cache file reads back
// through the engine's reader with its texture name, and the 3DS and OBJ files are the only
// files of their base names, so the loader's extension order cannot pick another.
TEST(DemoData, ModelsHaveOneFormatEachAndTheCacheReadsBack) {
    const std::set<std::string> names = FileNames(DemoDataDir());
    struct Model {
        const char* name;
        const char* extension;
    };
    const Model models[] = {{"torus", "gfx"}, {"court", "3ds"}, {"grid", "obj"}, {"sphere", "obj"}};
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        for (const char* extension : {"gfx", "3ds", "obj"})
            EXPECT_EQ(names.count(std::string(model.name) + "." + extension), extension == std::string(model.extension) ? 1u : 0u);
    }

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(DemoDataDir() + "/torus.gfx", bytes));
    SceneObject torus;   // no engine: nothing is uploaded, the texture name stays in the bytes
    int major = 0;
    ASSERT_TRUE(ReadMeshCacheBytes(torus, bytes, major));
    EXPECT_EQ(major, kMeshCacheMajor);
    ASSERT_EQ(torus.meshGroups.size(), 1u);
    const MeshGroup& group = torus.meshGroups[0];
    EXPECT_STREQ(group.name, "torus");
    EXPECT_EQ(group.vertexCount, 33 * 17);
    ASSERT_EQ(group.faceGroups.size(), 1u);
    EXPECT_EQ(group.faceGroups[0].faceCount, 2 * 32 * 16);
    // Normals were stored (averages of unit face normals), so the file is read as it is.
    ASSERT_EQ(group.normals.size(), 3 * std::size_t(group.vertexCount));
    for (std::size_t v = 0; v < group.normals.size(); v += 3) {
        const float n[3] = {group.normals[v], group.normals[v + 1], group.normals[v + 2]};
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        ASSERT_GT(squared, 0.8f) << "vertex " << v / 3;
        ASSERT_LT(squared, 1.001f) << "vertex " << v / 3;
    }
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(std::string("\x06") + "chrome"), std::string::npos) << "the base texture name";
}
