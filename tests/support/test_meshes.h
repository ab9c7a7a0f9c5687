#pragma once
#include <memory>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

// The small meshes the tests draw, pick and store.

// A square from (low, low) to (high, high) in the z = 0 plane: corners with texture coordinates
// (0, 0) (1, 0) (1, 1) (0, 1) and normals along +z, and one face group of two triangles, counter-
// clockwise seen from +z (clockwise when asked). Colours are the face group's defaults.
inline MeshGroup SquareGroup(float low = 0.0f, float high = 1.0f, bool clockwise = false) {
    MeshGroup group;
    group.vertexCount = group.texCoordCount = 4;
    group.vertices = {low, low, 0, high, low, 0, high, high, 0, low, high, 0};
    group.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    group.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& face = group.faceGroups[0];
    face.faceCount = 2;
    if (clockwise)
        face.indices = {0, 2, 1, 0, 3, 2};
    else
        face.indices = {0, 1, 2, 0, 2, 3};
    face.faceNormals = {0, 0, 1, 0, 0, 1};
    return group;
}

// An active object in `slot` made of `group`, at engine position (x, y, z), with its bounds
// and model matrix up to date.
inline SceneObject& PutObject(Engine& engine, int slot, MeshGroup group, float x = 0, float y = 0, float z = 0) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroups.push_back(std::move(group));
    object->meshGroupCount = 1;
    ComputeBounds(*object);
    object->position[0] = x, object->position[1] = y, object->position[2] = z;
    object->RebuildMatrix();
    object->active = true;
    SceneObject& added = *object;
    engine.objects.Put(slot, std::move(object));
    return added;
}
