#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/entity_class.h"
#include "support/script_poster.h"

// Meshes built in code for the surface and texture-effect tests.

// How a test grid is laid out in the x-z plane.
struct GridShape {
    int vertices = 16;        // N x N for a square grid, anything else to test odd groups
    int side = 4;             // columns per row used to place the vertices
    float spacing = 1.0f;
    float rowStep = 1.0f;     // z step from one row to the next: +spacing or -spacing
    int triangles = -1;       // first material's triangle count; -1: every quad of the grid
    int groups = 1;           // mesh groups (all the same)
};

// A mesh group of `shape`: vertex = column + row x side at (column x spacing, 0, row x rowStep),
// normals (0, 1, 0), texture coordinates (column, row), one material whose index array holds
// `triangles` triangles (a regular grid's quads as far as they go, then zeros).
inline MeshGroup GridGroup(const GridShape& shape) {
    MeshGroup group;
    group.vertexCount = group.texCoordCount = shape.vertices;
    for (int v = 0; v < shape.vertices; ++v) {
        const int column = v % shape.side, row = v / shape.side;
        group.vertices.insert(group.vertices.end(), {column * shape.spacing, 0.0f, row * shape.rowStep});
        group.normals.insert(group.normals.end(), {0.0f, 1.0f, 0.0f});
        group.texCoords.insert(group.texCoords.end(), {float(column), float(row)});
    }
    const int quads = (shape.side - 1) * (shape.side - 1);
    const int triangles = shape.triangles < 0 ? 2 * quads : shape.triangles;
    FaceGroup face;
    face.faceCount = triangles;
    face.indices.assign(3 * std::size_t(triangles), 0);
    for (int q = 0, written = 0; q < quads && written < triangles; ++q) {
        const int row = q / (shape.side - 1), column = q % (shape.side - 1);
        const int a = column + row * shape.side, b = a + 1, c = a + shape.side, d = c + 1;
        // Counter-clockwise seen from above when rows run towards -z.
        const int corners[2][3] = {{a, b, d}, {a, d, c}};
        for (int t = 0; t < 2 && written < triangles; ++t, ++written)
            for (int k = 0; k < 3; ++k) face.indices[3 * std::size_t(written) + k] = std::uint16_t(corners[t][k]);
    }
    face.faceNormals.assign(3 * std::size_t(triangles), 0.0f);
    for (float& value : face.diffuse) value = 1.0f;
    for (float& value : face.ambient) value = 1.0f;
    group.faceGroups.push_back(face);
    group.faceGroupCount = 1;
    return group;
}

// An active, visible object made of `shape` in `slot`.
inline SceneObject& AddGridObject(Engine& engine, int slot, const GridShape& shape) {
    auto object = std::make_unique<SceneObject>(engine);
    for (int g = 0; g < shape.groups; ++g) object->meshGroups.push_back(GridGroup(shape));
    object->meshGroupCount = shape.groups;
    ComputeBounds(*object);
    object->RebuildMatrix();
    object->active = true;
    object->visible = 1;
    SceneObject& added = *object;
    engine.objects.Put(slot, std::move(object));
    return added;
}

// The height (y) of vertex v of group 0.
inline float HeightOf(const Engine& engine, int slot, int v) {
    return engine.ObjectAt(slot)->meshGroups[0].vertices[3 * std::size_t(v) + 1];
}

inline void SetHeight(Engine& engine, int slot, int v, float y) {
    engine.ObjectAt(slot)->meshGroups[0].vertices[3 * std::size_t(v) + 1] = y;
}

// Runs a command of an entity class on `slot` as dispatch does; the dispatch answer (0 handled).
inline int Send(Engine& engine, int classCode, int slot, const char* name, std::vector<float> args = {}) {
    args.insert(args.begin(), float(slot));
    return RunCommand(engine, classCode, name, std::move(args));
}

// "new <className>(argument)": the slot, -1 when the table is full.
inline int NewEntity(Engine& engine, const char* className, float argument) {
    int slot = -2;
    RunCommand(engine, kClassNew, className, {argument}, &slot);
    return slot;
}
