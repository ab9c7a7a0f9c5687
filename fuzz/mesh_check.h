#pragma once
#include <cstdio>
#include <cstdlib>

#include "scene/scene_object.h"

// What every user of a loaded mesh relies on (preparation, rendering, shadows, the cache
// writer): counts match the arrays and every corner names a vertex of its group. A reader that
// accepts a file must leave the object like this; anything else aborts the fuzz run.
inline void RequireSoundMesh(const SceneObject& object, const char* reader) {
    const auto fail = [reader](const char* what) {
        std::fprintf(stderr, "%s left an unsound mesh: %s\n", reader, what);
        std::abort();
    };
    if (object.meshGroupCount < 0 || std::size_t(object.meshGroupCount) != object.meshGroups.size())
        fail("mesh group count");
    for (const MeshGroup& group : object.meshGroups) {
        if (group.vertexCount < 0 || group.vertices.size() != 3 * std::size_t(group.vertexCount))
            fail("vertex count");
        if (group.texCoords.size() < 2 * std::size_t(group.vertexCount)) fail("texture coordinates");
        if (group.faceGroupCount < 0 || std::size_t(group.faceGroupCount) != group.faceGroups.size())
            fail("face group count");
        for (const FaceGroup& faces : group.faceGroups) {
            if (faces.faceCount < 0 || faces.indices.size() < 3 * std::size_t(faces.faceCount))
                fail("face count");
            for (std::size_t i = 0; i < 3 * std::size_t(faces.faceCount); ++i)
                if (faces.indices[i] >= group.vertexCount) fail("corner index");
        }
    }
}
