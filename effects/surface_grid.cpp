/*
 * Treats a mesh group's flat vertex array as a square grid and keeps index and normal writes
 * inside the arrays. The side from GridSide drives the rest: a caller looks up the group with
 * SurfaceGroup, has GroupHolds confirm side * side vertices, then calls ComputeGridNormals, which
 * checks no bounds itself. RebuildGridTriangles limits its own writes. Nothing is kept between
 * calls.
 */
#include "effects/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/engine.h"
#include "scene/scene_object.h"

// Squares are taken in 64 bits: for the largest int the side is 46340, and testing 46341 * 46341 =
// 2147488281 would overflow 32.
int GridSide(int vertexCount) {
    if (vertexCount < 1) return 0;
    // The double root of an int is exact enough to truncate; the loops only guard the last unit.
    long long side = static_cast<long long>(std::sqrt(static_cast<double>(vertexCount)));
    while (side * side > vertexCount) --side;
    while ((side + 1) * (side + 1) <= vertexCount) ++side;
    return static_cast<int>(side);
}

// The result points into the object's own meshGroups, so it must not outlive a change to that
// list.
MeshGroup* SurfaceGroup(const Engine& engine, int object, int group) {
    SceneObject* owner = engine.ObjectAt(object);
    if (!owner || group < 0 || static_cast<std::size_t>(group) >= owner->meshGroups.size()) return nullptr;
    return &owner->meshGroups[static_cast<std::size_t>(group)];
}

bool GroupHolds(const MeshGroup& group, int vertexCount) {
    if (vertexCount < 0 || group.vertexCount < vertexCount) return false;
    const std::size_t floats = 3 * static_cast<std::size_t>(vertexCount);
    // Array sizes are tested besides the count: 289 vertices need 867 floats in each.
    return group.vertices.size() >= floats && group.normals.size() >= floats;
}

// Silent for a perfect square from 4 up; 3 vertices give side 1 and the first message.
void ReportGridShape(const char* kind, int slot, int object, int group, int vertexCount) {
    const int side = GridSide(vertexCount);
    if (side < 2)
        std::fprintf(stderr, "%s %d: object %d group %d has %d vertices; a surface needs a grid of at least 2 x 2\n",
                     kind, slot, object, group, vertexCount);
    else if (side * side != vertexCount)
        std::fprintf(stderr, "%s %d: object %d group %d has %d vertices; using a %d x %d grid\n", kind, slot,
                     object, group, vertexCount, side, side);
}

namespace {
void Subtract(const float* a, const float* b, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
}

void ComputeGridNormals(MeshGroup& group, int side) {
    const float* p = group.vertices.data();
    float* normals = group.normals.data();
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const std::size_t v = static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * side;
            const std::size_t left = column > 0 ? v - 1 : v;
            const std::size_t right = column < side - 1 ? v + 1 : v;
            const std::size_t up = row > 0 ? v - side : v;
            const std::size_t down = row < side - 1 ? v + side : v;
            float across[3], along[3];
            Subtract(p + 3 * right, p + 3 * left, across);
            Subtract(p + 3 * down, p + 3 * up, along);
            float* n = normals + 3 * v;
            // With x growing by column and z by row, a flat grid gives (2,0,0) x (0,0,2) =
            // (0,-4,0), so normals point down; reversing one axis turns them up.
            n[0] = across[1] * along[2] - across[2] * along[1];
            n[1] = across[2] * along[0] - across[0] * along[2];
            n[2] = across[0] * along[1] - across[1] * along[0];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Coinciding neighbours leave a zero normal, where dividing would give NaN.
            if (length != 0.0f) {
                n[0] /= length;
                n[1] /= length;
                n[2] /= length;
            }
        }
    }
}

void RebuildGridTriangles(MeshGroup& group, int side) {
    if (group.faceGroups.empty()) return;
    FaceGroup& face = group.faceGroups[0];
    const long long triangles =
        std::min<long long>(face.faceCount, static_cast<long long>(face.indices.size() / 3));
    // Indices are 16-bit: a vertex above 65535 cannot be named whatever the group holds.
    const long long vertices = std::min<long long>(group.vertexCount, 65536);
    for (long long k = 0; 2 * k < triangles; ++k) {
        // The quad's highest index, so one test covers all six and the 16-bit cast cannot
        // truncate. With 289 vertices and side 17 the last quad is k = 270; later triangles keep
        // their old indices.
        if (k + side + 1 >= vertices) break;
        const auto at = [&](long long offset) { return static_cast<std::uint16_t>(k + offset); };
        std::uint16_t* out = &face.indices[static_cast<std::size_t>(6 * k)];
        out[0] = at(0);
        out[1] = at(1);
        out[2] = at(side + 1);
        // With 5 triangles, k = 2 writes the fifth and stops here.
        if (2 * k + 1 >= triangles) break;
        out[3] = at(0);
        out[4] = at(side + 1);
        out[5] = at(side);
    }
}
