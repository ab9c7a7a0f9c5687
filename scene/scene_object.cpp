/*
 * Places objects on the CPU the way the GL matrix stack does when drawing. RebuildMatrix composes
 * the model matrix from position and rotation, then carries the local boxes of the object and its
 * mesh groups through it into the world boxes that the frustum test reads. After a change of
 * position or rotation those boxes stay stale until it runs again.
 */
#include "scene/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/engine.h"

std::uint64_t NextObjectSerial() {
    // Atomic, so concurrent callers get different numbers; the first one handed out is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

SceneObject::SceneObject(Engine& owner) : primitive(owner.drawPrimitive), engine(&owner) {}

void SetDrawPrimitive(Engine& engine, bool wireframe) {
    engine.drawPrimitive = wireframe ? 1 : 4;
    for (int i = 0; i < engine.objects.count; ++i)
        if (SceneObject* object = engine.objects.At(i)) object->primitive = engine.drawPrimitive;
}

namespace {
// out = a * b, both column-major, summed in the order the GL matrix stack uses.
void Multiply(float out[16], const float a[16], const float b[16]) {
    // Built in a local because `out` may be `a` itself, as in Rotate; writing directly would
    // overwrite entries still to be read.
    float product[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            product[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                        a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
        }
    }
    std::copy(product, product + 16, out);
}

// Rotation by `degrees` about unit axis `axis` (0 x, 1 y, 2 z) applied on the right, as
// glRotatef does; a zero angle leaves the matrix untouched.
void Rotate(float matrix[16], float degrees, int axis) {
    if (degrees == 0.0f) return;
    const double radians = degrees * M_PI / 180.0;
    const float s = float(std::sin(radians));
    const float c = float(std::cos(radians));
    float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The two axes that turn, in cyclic order: for y (1), u is 2 and v is 0, so +s lands in
    // element 8 and -s in element 2.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    rotation[u * 4 + u] = c;
    rotation[v * 4 + v] = c;
    rotation[u * 4 + v] = s;    // column u, row v
    rotation[v * 4 + u] = -s;   // column v, row u
    Multiply(matrix, matrix, rotation);
}

void TransformBox(const float matrix[16], const float in[8][3], float out[8][3]) {
    for (int i = 0; i < 8; ++i) {
        const float x = in[i][0], y = in[i][1], z = in[i][2];
        out[i][0] = matrix[0] * x + matrix[4] * y + matrix[8] * z + matrix[12];
        out[i][1] = matrix[1] * x + matrix[5] * y + matrix[9] * z + matrix[13];
        out[i][2] = matrix[2] * x + matrix[6] * y + matrix[10] * z + matrix[14];
    }
}
}

void SceneObject::RebuildMatrix() {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    // Multiplying on the right makes a point turn about z first, then y, then x, and leaves the
    // translation column unchanged.
    Rotate(matrix, rotation[0], 0);
    Rotate(matrix, rotation[1], 1);
    Rotate(matrix, rotation[2], 2);
    std::copy(matrix, matrix + 16, modelMatrix);
    TransformBox(modelMatrix, localBox, worldBox);
    for (MeshGroup& group : meshGroups) TransformBox(modelMatrix, group.localBox, group.worldBox);
}

void SceneObject::Destroy() {
    meshGroups.clear();
    // clear() alone keeps the vector's capacity; this asks for it to be released.
    meshGroups.shrink_to_fit();
    meshGroupCount = 0;
}
