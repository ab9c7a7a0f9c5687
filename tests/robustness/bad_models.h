#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "support/script_poster.h"

// What every user of a mesh relies on: counts match the arrays and every corner names a vertex.
inline void ExpectSoundMesh(const SceneObject& object) {
    ASSERT_EQ(std::size_t(object.meshGroupCount), object.meshGroups.size());
    for (const MeshGroup& group : object.meshGroups) {
        ASSERT_GE(group.vertexCount, 0);
        EXPECT_EQ(group.vertices.size(), 3 * std::size_t(group.vertexCount));
        EXPECT_GE(group.texCoords.size(), 2 * std::size_t(group.vertexCount));
        EXPECT_GE(group.normals.size(), 3 * std::size_t(group.vertexCount));
        ASSERT_EQ(std::size_t(group.faceGroupCount), group.faceGroups.size());
        for (const FaceGroup& faces : group.faceGroups) {
            ASSERT_GE(faces.faceCount, 0);
            ASSERT_GE(faces.indices.size(), 3 * std::size_t(faces.faceCount));
            for (std::size_t i = 0; i < 3 * std::size_t(faces.faceCount); ++i)
                ASSERT_LT(faces.indices[i], group.vertexCount) << "corner " << i;
        }
    }
}

// Every file of the folder with its bytes.
inline std::map<std::string, std::vector<std::uint8_t>> FolderFiles(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename()] = ReadAll(entry.path());
    return files;
}

// Loads `bytes` as "model.<extension>" through the "load" command of a headless engine, then
// checks what must hold after any input: the slot answer, a sound mesh, no file written, and an
// engine that still loads a good model. Returns the number of mesh groups read (-1: no object).
inline int LoadBadModel(const std::string& extension, const std::vector<std::uint8_t>& bytes) {
    TempDir dir;
    auto engine = MakeHeadlessEngine();
    engine->dataPath = dir.path;
    dir.Write("model." + extension, bytes);
    dir.Write("good.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    const auto before = FolderFiles(dir.path);

    int slot = -1;
    EXPECT_EQ(RunCommand(*engine, kClassLoad, "model", {-1}, &slot), 0);
    EXPECT_EQ(slot, 0);   // the slot is taken whether or not the mesh could be read
    const SceneObject* object = engine->ObjectAt(slot);
    if (!object) {
        ADD_FAILURE() << "no object in the slot";
        return -1;
    }
    ExpectSoundMesh(*object);
    EXPECT_TRUE(FolderFiles(dir.path) == before) << "a failed or partial load wrote a file";

    int good = -1;
    EXPECT_EQ(RunCommand(*engine, kClassLoad, "good", {-1}, &good), 0);
    EXPECT_EQ(good, 1);
    const SceneObject* next = engine->ObjectAt(good);
    EXPECT_TRUE(next && next->meshGroupCount == 1 && next->meshGroups[0].faceGroups[0].faceCount == 1)
        << "the engine no longer loads a good model";
    return object->meshGroupCount;
}
