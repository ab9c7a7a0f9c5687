#pragma once

struct SceneObject;

// Fills the local box of every mesh group and of the object from the vertex positions, each
// coordinate truncated toward zero to a whole number. A group without vertices keeps the
// inverted box (65535 .. -65535) and does not widen the object's.
void ComputeBounds(SceneObject& object);
// Face normals (unit, negated for clockwise front faces), then each vertex normal as the
// average of the face normals of the triangles using it.
void ComputeSurfaceNormals(SceneObject& object);
// ComputeSurfaceNormals, then the tangents.
void ComputeNormals(SceneObject& object);
// Per-corner tangent frames of every face group; only when dot3 bump mapping is usable and the
// object carries a normal map.
void ComputeTangents(SceneObject& object);
