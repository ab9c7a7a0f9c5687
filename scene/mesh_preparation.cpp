/*
 * Derives a mesh's bounding boxes, normals and tangent frames from its positions, triangle indices
 * and texture coordinates, and writes them back into the object's mesh and face groups. The steps
 * feed each other: face normals are stored first, vertex normals average them, and the tangent
 * pass reads the vertex normals, so it has to come last. Bounds depend on positions alone. The
 * object's front-face setting decides the sign of the normals, so changing it makes normals and
 * tangents stale. A triangle naming a vertex outside its group is skipped and its own output stays
 * zero.
 */
#include "scene/mesh_preparation.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "platform/numeric.h"
#include "scene/scene_object.h"

namespace {
// Boxes start from +-65535 rather than the float range; picking and culling rely on the value.
constexpr float kBoxStart = 65535.0f;

// Corner order: 0-3 at max z, 4-7 at min z; each four (min x, max y), (max x, max y),
// (max x, min y), (min x, min y).
void StoreCorners(float box[8][3], const float min[3], const float max[3]) {
    const float xs[4] = {min[0], max[0], max[0], min[0]};
    const float ys[4] = {max[1], max[1], min[1], min[1]};
    // The x and y tables repeat for both halves of the box and only z differs: i = 6 gives (max x,
    // min y, min z).
    for (int i = 0; i < 8; ++i) {
        box[i][0] = xs[i % 4];
        box[i][1] = ys[i % 4];
        box[i][2] = i < 4 ? max[2] : min[2];
    }
}

struct Vec3 {
    float x, y, z;
};

Vec3 At(const std::vector<float>& array, std::size_t index) {
    return {array[3 * index], array[3 * index + 1], array[3 * index + 2]};
}

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Neg(Vec3 a) { return {-a.x, -a.y, -a.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Divides by the length, taken in double precision; a zero vector stays zero.
Vec3 Normalised(Vec3 a) {
    const double length = std::sqrt(double(a.x * a.x + a.y * a.y + a.z * a.z));
    if (length == 0.0) return a;
    return {float(a.x / length), float(a.y / length), float(a.z / length)};
}

// The indices are unsigned 16-bit values, so only the upper bound needs a test. Callers check this
// before At, which does no range checking of its own.
bool TriangleInRange(const FaceGroup& faces, int k, int vertexCount) {
    return faces.indices[3 * k] < vertexCount && faces.indices[3 * k + 1] < vertexCount &&
           faces.indices[3 * k + 2] < vertexCount;
}

// Normalises the cross product of edges ab and ac: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1),
// and the opposite when `clockwise` is set. A triangle without area keeps a zero normal, because
// dividing by its zero length would give NaN.
Vec3 FaceNormal(const MeshGroup& group, const FaceGroup& faces, int k, bool clockwise) {
    if (!TriangleInRange(faces, k, group.vertexCount)) return {0, 0, 0};
    const Vec3 a = At(group.vertices, faces.indices[3 * k]);
    const Vec3 b = At(group.vertices, faces.indices[3 * k + 1]);
    const Vec3 c = At(group.vertices, faces.indices[3 * k + 2]);
    const Vec3 ab = Sub(b, a), ac = Sub(c, a);
    Vec3 n = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
    return clockwise ? Neg(n) : n;
}

// One pass over the triangles: each vertex sums the normals of the triangles naming it, in
// face-group and triangle order, which is the order a per-vertex scan would use.
void VertexNormals(MeshGroup& group) {
    const std::size_t vertexCount = std::size_t(group.vertexCount);
    // assign also clears what an earlier call left, so computing again after an edit does not add
    // to old sums.
    group.normals.assign(3 * vertexCount, 0.0f);   // the sums, then the averages
    std::vector<std::int32_t> uses(vertexCount, 0);
    for (const FaceGroup& faces : group.faceGroups) {
        for (int k = 0; k < faces.faceCount; ++k) {
            // An index past the last vertex would write outside both `normals` and `uses`.
            if (!TriangleInRange(faces, k, group.vertexCount)) continue;
            const std::uint16_t* corner = &faces.indices[3 * std::size_t(k)];
            const float* normal = &faces.faceNormals[3 * std::size_t(k)];
            for (int c = 0; c < 3; ++c) {
                // A triangle naming a vertex twice counts once for it.
                if ((c > 0 && corner[c] == corner[0]) || (c > 1 && corner[c] == corner[1])) continue;
                float* sum = &group.normals[3 * std::size_t(corner[c])];
                sum[0] += normal[0];
                sum[1] += normal[1];
                sum[2] += normal[2];
                ++uses[corner[c]];
            }
        }
    }
    // The average is not brought back to unit length: (1,0,0) and (0,1,0) give (0.5,0.5,0). A
    // triangle without area still counts as a use, so its zero normal shortens the result.
    for (std::size_t i = 0; i < vertexCount; ++i) {
        if (uses[i] == 0) continue;   // no triangle uses it: left at zero
        const float count = float(uses[i]);
        for (int axis = 0; axis < 3; ++axis) group.normals[3 * i + axis] /= count;
    }
}

struct TexCoord {
    float u, v;
};

// A vertex without a stored pair reads as (0,0). Testing the position of v, the later of the two,
// covers u as well.
TexCoord TexAt(const MeshGroup& group, std::size_t index) {
    if (2 * index + 1 >= group.texCoords.size()) return {0, 0};
    return {group.texCoords[2 * index], group.texCoords[2 * index + 1]};
}

// Tangent frame of corner P2 of the triangle (P1, P2, P3).
void Frame(Vec3 p1, Vec3 p2, Vec3 p3, TexCoord t1, TexCoord t2, TexCoord t3, Vec3 normal, bool clockwise,
           float* tangentOut, float* binormalOut) {
    // Both edges start at P2. With e1 = (1,0,0), e2 = (0,1,0) and texture coordinates (1,0),
    // (0,0), (0,1) for P1, P2, P3, t starts as (1,0,0) and is negated to (-1,0,0), while b becomes
    // (0,-1,0). If the three coordinates are equal, both vectors are zero and Normalised leaves
    // them so.
    const Vec3 e1 = Sub(p1, p2), e2 = Sub(p3, p2);
    Vec3 t = Sub(Scale(e1, t3.v - t2.v), Scale(e2, t1.v - t2.v));
    Vec3 b = Sub(Scale(e1, t3.u - t2.u), Scale(e2, t1.u - t2.u));
    t = Neg(Normalised(t));
    b = Normalised(b);
    if (clockwise) {
        t = Neg(t);
        b = Neg(b);
    }
    if (Dot(normal, Cross(t, b)) < 0.0f) {
        t = Neg(t);
        b = Neg(b);
    }
    tangentOut[0] = t.x, tangentOut[1] = t.y, tangentOut[2] = t.z;
    binormalOut[0] = b.x, binormalOut[1] = b.y, binormalOut[2] = b.z;
}
}

void ComputeBounds(SceneObject& object) {
    float objectMin[3] = {kBoxStart, kBoxStart, kBoxStart};
    float objectMax[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (MeshGroup& group : object.meshGroups) {
        float min[3] = {kBoxStart, kBoxStart, kBoxStart};
        float max[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
        for (std::int32_t i = 0; i < group.vertexCount; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                // Truncation moves either sign towards zero: 2.7 counts as 2 and -2.7 as -2.
                const float whole = float(TruncToInt(group.vertices[3 * std::size_t(i) + axis]));
                if (whole < min[axis]) min[axis] = whole;
                if (whole > max[axis]) max[axis] = whole;
            }
        }
        StoreCorners(group.localBox, min, max);
        for (int axis = 0; axis < 3; ++axis) {
            // An empty group still holds min 65535 and max -65535, which can pass neither strict
            // comparison, so no separate test for it is needed.
            if (min[axis] < objectMin[axis]) objectMin[axis] = min[axis];
            if (max[axis] > objectMax[axis]) objectMax[axis] = max[axis];
        }
    }
    StoreCorners(object.localBox, objectMin, objectMax);
}

void ComputeSurfaceNormals(SceneObject& object) {
    // Only kFrontCw flips the normals; with kNoCulling they come out as for counter-clockwise
    // faces.
    const bool clockwise = object.frontFace == kFrontCw;
    for (MeshGroup& group : object.meshGroups) {
        for (FaceGroup& faces : group.faceGroups) {
            faces.faceNormals.assign(3 * std::size_t(faces.faceCount), 0.0f);
            for (int k = 0; k < faces.faceCount; ++k) {
                const Vec3 n = FaceNormal(group, faces, k, clockwise);
                faces.faceNormals[3 * std::size_t(k)] = n.x;
                faces.faceNormals[3 * std::size_t(k) + 1] = n.y;
                faces.faceNormals[3 * std::size_t(k) + 2] = n.z;
            }
        }
        // Reads the face normals of the whole mesh group, so it must wait until the loop above has
        // filled every face group.
        VertexNormals(group);
    }
}

void ComputeNormals(SceneObject& object) {
    ComputeSurfaceNormals(object);
    ComputeTangents(object);
}

void ComputeTangents(SceneObject& object) {
    if (!object.engine || !object.engine->dot3Bump || !object.needsTangents) return;
    const bool clockwise = object.frontFace == kFrontCw;
    for (MeshGroup& group : object.meshGroups) {
        // Vertex normals are read unchecked below, so a group that does not have them yet is
        // passed over and keeps the tangents it had.
        if (group.normals.size() < 3 * std::size_t(group.vertexCount)) continue;
        for (FaceGroup& faces : group.faceGroups) {
            const std::size_t corners = 3 * std::size_t(faces.faceCount);
            // Three floats per corner make nine per triangle: two triangles have 6 corners and 18
            // floats, and the second one starts at float 9.
            faces.tangents.assign(3 * corners, 0.0f);
            faces.binormals.assign(3 * corners, 0.0f);
            for (int k = 0; k < faces.faceCount; ++k) {
                if (!TriangleInRange(faces, k, group.vertexCount)) continue;
                const std::size_t a = faces.indices[3 * std::size_t(k)];
                const std::size_t b = faces.indices[3 * std::size_t(k) + 1];
                const std::size_t c = faces.indices[3 * std::size_t(k) + 2];
                const Vec3 pa = At(group.vertices, a), pb = At(group.vertices, b), pc = At(group.vertices, c);
                const TexCoord ta = TexAt(group, a), tb = TexAt(group, b), tc = TexAt(group, c);
                float* tangent = &faces.tangents[9 * std::size_t(k)];
                float* binormal = &faces.binormals[9 * std::size_t(k)];
                // Frame works on its second point, so the corners are rotated, which keeps the
                // winding, to bring each into that place. The offsets follow: b goes to floats
                // 3-5, c to 6-8 and a to 0-2, matching the order of the indices.
                Frame(pa, pb, pc, ta, tb, tc, At(group.normals, b), clockwise, tangent + 3, binormal + 3);
                Frame(pb, pc, pa, tb, tc, ta, At(group.normals, c), clockwise, tangent + 6, binormal + 6);
                Frame(pc, pa, pb, tc, ta, tb, At(group.normals, a), clockwise, tangent, binormal);
            }
        }
    }
}
