#pragma once

struct SceneObject;
struct MeshGroup;
struct FaceGroup;

// Triangle adjacency for the shadow volumes. Two triangles of one face group are neighbours
// across an edge when the edges' end positions are equal in either order, compared exactly on
// all three floats (so -0 equals +0 and a NaN coordinate matches nothing). Positions, not
// vertex indices, decide: meshes whose faces do not share indices still connect.

// Writes, for every edge of every triangle of `face` that matches an edge of another triangle
// of the same face group, the largest such triangle index. Edges without a match keep their
// entry. Expects `face.neighbours` sized to the face group's triangles (NeighbourTableFits).
// Runs in time linear in the triangles (plus the mesh group's vertices), where a pairwise
// search of all triangles is quadratic; the answer is the same.
void FindNeighbours(const MeshGroup& group, FaceGroup& face);

// Triangles the face group really has: its count, bounded by the indices present.
int NeighbourTriangles(const FaceGroup& face);
// True when the face group's table has one entry per triangle.
bool NeighbourTableFits(const FaceGroup& face);

// Sizes the table to the triangles, sets every entry to -1 and finds the neighbours, so a
// table rebuilt after vertices moved keeps no edge that no longer matches.
void BuildNeighbourTable(const MeshGroup& group, FaceGroup& face);
// BuildNeighbourTable for every face group of the object.
void BuildNeighbourTables(SceneObject& object);
