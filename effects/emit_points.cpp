#include "effects/emit_points.h"

#include <GL/gl.h>

#include <cstddef>

#include "core/engine.h"
#include "scene/scene_object.h"

const SceneObject* EmittingObject(const Engine& engine, int slot) {
    const SceneObject* object = engine.ObjectAt(slot);
    if (!object || object->meshGroups.empty() || object->visible == 0) return nullptr;
    return object;
}

bool EmitPointPosition(const SceneObject& object, EmitPoint point, const float offset[3], float out[3]) {
    if (point.group < 0 || std::size_t(point.group) >= object.meshGroups.size()) return false;
    const MeshGroup& group = object.meshGroups[std::size_t(point.group)];
    // The count a loader states and the array it filled are checked both: a point must never
    // read past what is really there.
    const std::size_t vertex = std::size_t(point.vertex);
    if (point.vertex < 0 || point.vertex >= group.vertexCount || 3 * vertex + 2 >= group.vertices.size()) return false;
    for (int k = 0; k < 3; ++k) out[k] = group.vertices[3 * vertex + std::size_t(k)] + offset[k];
    return true;
}

void BillboardAxes(float size, float right[3], float up[3]) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 3; ++k) {
        right[k] = size * m[4 * k];
        up[k] = size * m[4 * k + 1];
    }
}
