#include "core/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/engine.h"
#include "scene/scene_object.h"

namespace {
// Axis-aligned bounds of eight transformed corners. The running values start at +-65535, the
// same limits the boxes themselves are built with.
struct Bounds {
    float min[3] = {65535.0f, 65535.0f, 65535.0f};
    float max[3] = {-65535.0f, -65535.0f, -65535.0f};

    explicit Bounds(const float corners[8][3]) {
        for (int i = 0; i < 8; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                if (corners[i][axis] < min[axis]) min[axis] = corners[i][axis];
                if (corners[i][axis] > max[axis]) max[axis] = corners[i][axis];
            }
        }
    }

    // Inside the box grown by one unit on every side, borders included.
    bool HoldsWithin(const double point[3]) const {
        for (int axis = 0; axis < 3; ++axis)
            if (point[axis] < min[axis] - 1.0 || point[axis] > max[axis] + 1.0) return false;
        return true;
    }

    // Strictly inside the grown range of one axis.
    bool AxisHolds(int axis, float value) const {
        return value > min[axis] - 1.0f && value < max[axis] + 1.0f;
    }
    bool Holds(float x, float y, float z) const { return AxisHolds(0, x) && AxisHolds(1, y) && AxisHolds(2, z); }
};
}

// Reads the depth under the centre of the view and unprojects it with the matrices GL holds
// now, so it finds whatever the last frame drew there. The background (depth 1) lands on the
// far plane, which no box reaches in practice.
int Pick(Engine& engine) {
    if (!engine.HasContext()) return -1;
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLfloat depth = 1.0f;
    glReadPixels(engine.width / 2, engine.height / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    const GLint viewport[4] = {engine.viewport[0], engine.viewport[1], engine.viewport[2], engine.viewport[3]};
    double world[3];
    if (gluUnProject(engine.width * 0.5, engine.height * 0.5, depth, modelview, projection, viewport, &world[0],
                     &world[1], &world[2]) != GL_TRUE)
        return -1;
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        const SceneObject* object = engine.ObjectAt(slot);
        if (!object || !object->active || !object->visible) continue;
        if (Bounds(object->worldBox).HoldsWithin(world)) return slot;
    }
    return -1;
}

// Camera positions are stored negated, so the world point is -position. Each axis of the move
// is undone only when moving along that axis alone would enter the box, which lets the camera
// slide along a wall instead of sticking to it.
void CollisionStep(Engine& engine, const float previous[3]) {
    float* next = engine.cameraPosition;
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        const SceneObject* object = engine.ObjectAt(slot);
        if (!object || !object->active || !object->visible) continue;
        for (const MeshGroup& group : object->meshGroups) {
            if (!group.visible) continue;
            const Bounds box(group.worldBox);
            if (!box.Holds(-next[0], -next[1], -next[2])) continue;
            if (box.Holds(-next[0], -previous[1], -previous[2])) next[0] = previous[0];
            if (box.AxisHolds(0, -previous[0])) {
                if (box.Holds(-previous[0], -next[1], -previous[2])) next[1] = previous[1];
                if (box.Holds(-previous[0], -previous[1], -next[2])) next[2] = previous[2];
            }
            engine.InvalidateView();
            return;
        }
    }
}

void TurnObject(Engine& engine, int slot, float degreesX, float degreesY) {
    SceneObject* object = engine.ObjectAt(slot);
    if (!object) return;
    object->rotation[0] += degreesX;
    object->rotation[1] += degreesY;
    if (degreesX == 0.0f && degreesY == 0.0f) return;
    object->RebuildMatrix();
    object->changed = true;
}
