#pragma once
#include <cstdint>

struct Engine;
struct MeshGroup;

// Water and fluid surfaces animate one mesh group as a square height field: N x N vertices
// stored row by row (vertex = column + row x N), the height in y. These helpers are the parts
// both share: the grid side, the checks that keep every write inside the mesh's arrays, the
// normals and the triangle rebuild.

// N = the square root of `vertexCount`, truncated (300 vertices give 17; the first 289 are the
// grid). 0 for counts below 1.
int GridSide(int vertexCount);

// Mesh group `group` of object `object`, null when either is missing (an empty slot, an index
// outside the tables).
MeshGroup* SurfaceGroup(const Engine& engine, int object, int group);

// True when `group` still holds at least `vertexCount` vertices with their position and
// normal arrays: a binding made before the object was deleted and reloaded, or rebound, must
// not write past the mesh it now finds.
bool GroupHolds(const MeshGroup& group, int vertexCount);

// One line on stderr when a bound group is not an N x N grid or is too small for one, e.g.
// "water 0: object 3 group 0 has 300 vertices; using a 17 x 17 grid".
void ReportGridShape(const char* kind, int slot, int object, int group, int vertexCount);

// The slot `surface` is in, for the report above; while it is being created (not yet in its
// table) the slot it is about to take.
template <class Table, class Surface>
int SurfaceSlot(const Table& table, const Surface& surface) {
    for (int slot = 0; slot < table.count; ++slot)
        if (table.At(slot) == &surface) return slot;
    return table.FreeSlot();
}

// Normals of the N x N grid: (R - L) x (D - U) of the full positions, with L, R the vertices
// left and right of v and U, D the ones in the previous and next row (v itself at a border),
// normalised unless the length is 0. The caller has checked the arrays (GroupHolds).
void ComputeGridNormals(MeshGroup& group, int side);

// Rewrites the first material's triangles as the grid's quads: quad k is (k, k + 1, k + N + 1)
// and (k, k + N + 1, k + N). Quads run on from the end of one row into the next, as scripts
// have always had it. Stops at the first quad that would name a vertex the group does not
// have, and never writes past the index array (an odd triangle count gets only the first
// triangle of its last quad); a group without a material is left alone.
void RebuildGridTriangles(MeshGroup& group, int side);
