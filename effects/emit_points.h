#pragma once
#include <cstddef>
#include <cstdint>

#include "commands/command_table.h"

struct Engine;
struct SceneObject;

// Particle systems and lens flares attached to an object emit from chosen vertices of its mesh;
// both keep up to this many points.
constexpr int kEmitPoints = 999;

// A point of an object's mesh: mesh group and vertex, kept in 16 bits each as scripts give them.
struct EmitPoint {
    std::int16_t group = 0;
    std::int16_t vertex = 0;
};

// The object an attached system or flare emits from: null when the slot is empty or outside the
// table, the object has no mesh, or the last view test found it outside the view.
const SceneObject* EmittingObject(const Engine& engine, int slot);

// Vertex `point.vertex` of mesh group `point.group` plus `offset`, in the object's own space.
// False when the object has no such group or vertex, or the group has no vertices: the caller
// skips that point for the frame.
bool EmitPointPosition(const SceneObject& object, EmitPoint point, const float offset[3], float out[3]);

// "add" of a system or flare (`Emitter` has `object`, `emitPoints`, `emitOffsets` and
// `emitCount`): attaches it to object args[1] and appends vertex args[3] of mesh group args[2]
// (16 bits each) with no offset, while it holds fewer than `capacity` points.
template <class Emitter, int capacity>
void AddEmitPoint(Emitter& e, const float* args) {
    if (e.emitCount >= capacity) return;
    e.object = Int(args, 1);
    e.emitPoints[std::size_t(e.emitCount)] = {Int16(args, 2), Int16(args, 3)};
    e.emitOffsets[std::size_t(e.emitCount)] = {0.0f, 0.0f, 0.0f};
    ++e.emitCount;
}

// "offset": the offset (args[2..4], whole numbers of 16 bits) of point args[1], whether or not
// that point was added yet; an index outside the table is ignored.
template <class Emitter>
void SetEmitOffset(Emitter& e, const float* args) {
    const int point = Int(args, 1);
    if (point < 0 || point >= kEmitPoints) return;
    for (int k = 0; k < 3; ++k) e.emitOffsets[std::size_t(point)][std::size_t(k)] = float(Int16(args, 2 + k));
}

// Billboard axes of `size` from the current modelview: its first two rows are the camera's right
// and up in the space the particles and flares live in.
void BillboardAxes(float size, float right[3], float up[3]);
