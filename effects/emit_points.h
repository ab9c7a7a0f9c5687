#pragma once
#include <cstdint>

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

// Emitters pace themselves on 32-bit millisecond ticks. Compared by their difference, so the
// pacing survives the counter passing 2^31 and wrapping at 2^32 (about 25 and 50 days of uptime).
inline bool TickReached(std::uint32_t now, int tick) { return std::int32_t(now - std::uint32_t(tick)) >= 0; }
inline bool TickPassed(std::uint32_t now, int tick) { return std::int32_t(now - std::uint32_t(tick)) > 0; }
