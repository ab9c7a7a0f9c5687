#include "effects/water.h"

#include <algorithm>
#include <cstddef>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "effects/surface_grid.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/ticks.h"
#include "scene/scene_object.h"

namespace {
constexpr float kDiagonalWeight = 0.70710677f;


// The bound group when it still holds the grid the binding was made for; null otherwise.
MeshGroup* BoundGroup(const Engine& engine, const Water& water) {
    if (!water.defined) return nullptr;
    MeshGroup* group = SurfaceGroup(engine, water.object, water.group);
    if (!group || !GroupHolds(*group, water.vertexCount)) return nullptr;
    if (water.velocity.size() < static_cast<std::size_t>(water.vertexCount) ||
        water.force.size() < static_cast<std::size_t>(water.vertexCount))
        return nullptr;
    return group;
}

// Sets the height of the vertex at (column, row); vertices outside the grid are skipped.
void RaiseVertex(MeshGroup& group, int side, long long column, long long row, float height) {
    if (column < 0 || column >= side || row < 0 || row >= side) return;
    group.vertices[static_cast<std::size_t>(3 * (column + row * side) + 1)] = height;
}

// Only heights change; the velocities stay as they are.
void MakeWave(const Water& water, MeshGroup& group, int side) {
    const long long x = water.waveX < 0 ? RandomBelow(side - 1) : water.waveX;
    const long long z = water.waveY < 0 ? RandomBelow(side - 1) : water.waveY;
    const float h = water.waveHeight;
    switch (water.waveKind) {
    case 0:
        RaiseVertex(group, side, x, z, h);
        RaiseVertex(group, side, x + 1, z, h);
        RaiseVertex(group, side, x, z + 1, h);
        RaiseVertex(group, side, x + 1, z + 1, h);
        break;
    case 1:
        for (long long column = x; column <= side - 2; ++column) RaiseVertex(group, side, column, z, h);
        break;
    case 2: RaiseVertex(group, side, x, z, h); break;
    default: break;
    }
}

// Every interior vertex pulls on its eight neighbours and they pull back, so a pair of
// interior neighbours is counted from both sides; border vertices take force but give it only
// through their interior neighbours. The order of the sums is kept: results are compared
// exactly.
void AddSpringForces(const float* vertices, float* force, int side) {
    const std::ptrdiff_t n = side;
    const std::ptrdiff_t neighbours[8] = {-1, -n, 1, n, -n - 1, -n + 1, n - 1, n + 1};
    const float weights[8] = {1, 1, 1, 1, kDiagonalWeight, kDiagonalWeight, kDiagonalWeight, kDiagonalWeight};
    for (std::ptrdiff_t row = 1; row < n - 1; ++row) {
        for (std::ptrdiff_t column = 1; column < n - 1; ++column) {
            const std::ptrdiff_t b = column + row * n;
            const float y = vertices[3 * b + 1];
            for (int k = 0; k < 8; ++k) {
                const std::ptrdiff_t neighbour = b + neighbours[k];
                const float d = (y - vertices[3 * neighbour + 1]) * weights[k];
                force[b] -= d;
                force[neighbour] += d;
            }
        }
    }
}

void Integrate(Water& water, float* vertices) {
    const float side = static_cast<float>(water.gridSize);
    for (int v = 0; v < water.vertexCount; ++v) {
        water.velocity[v] = water.force[v] * water.springFactor + water.velocity[v];
        float& y = vertices[3 * static_cast<std::size_t>(v) + 1];
        y = (water.velocity[v] - y / side) + y;
    }
}

using WaterRun = void (*)(Water& water, const float* args);

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<WaterRun> kWaterRows[] = {
    {"active", [](Water& w, const float* a) { w.active = TruncToInt(a[1]) != 0; }},
    {"defobj", [](Water& w, const float* a) { BindWater(w, TruncToInt(a[1]), TruncToInt(a[2])); }},
    {"speed", [](Water& w, const float* a) {
         w.updateInterval = Int16(a[1]);
         w.waveInterval = Int16(a[2]);
         const std::uint32_t now = w.engine ? w.engine->frameTick : 0;
         w.nextUpdateTick = now + static_cast<std::uint32_t>(w.updateInterval);
         w.nextWaveTick = now + static_cast<std::uint32_t>(w.waveInterval);
     }},
    {"wave", [](Water& w, const float* a) {
         w.waveKind = Int16(a[1]);
         w.waveHeight = a[2];
         w.springFactor = a[3];
     }},
    {"coord", [](Water& w, const float* a) {
         w.waveX = Int16(a[1]);
         w.waveY = Int16(a[2]);
     }},
    {"sorttriangles", [](Water& w, const float*) {
         if (!w.engine) return;
         if (MeshGroup* group = SurfaceGroup(*w.engine, w.object, w.group)) RebuildGridTriangles(*group, w.gridSize);
     }},
};
}

void BindWater(Water& water, int object, int group) {
    if (water.defined && object == water.object && group == water.group) return;
    if (water.updateInterval < 1) water.updateInterval = 10;
    if (water.waveInterval < 1) water.waveInterval = 10;
    water.object = object;
    water.group = group;
    water.velocity.clear();
    water.force.clear();
    water.defined = false;
    water.vertexCount = 0;
    const MeshGroup* mesh = water.engine ? SurfaceGroup(*water.engine, object, group) : nullptr;
    // Unbound until a later "defobj" names a group that exists; updates do nothing meanwhile.
    if (!mesh) return;
    water.vertexCount = std::max(0, mesh->vertexCount);
    water.gridSize = static_cast<std::int16_t>(std::min(GridSide(water.vertexCount), 32767));
    water.velocity.assign(static_cast<std::size_t>(water.vertexCount), 0.0f);
    water.force.assign(static_cast<std::size_t>(water.vertexCount), 0.0f);
    water.defined = true;
    ReportGridShape("water", SurfaceSlot(water.engine->waters, water), object, group, water.vertexCount);
}

void InitWater(Engine& engine, Water& water, const float* args) {
    water.engine = &engine;
    water.nextWaveTick = water.nextUpdateTick = engine.frameTick + 10u;
    BindWater(water, TruncToInt(args[0]), 0);
}

int WaterCommand(Water& water, const char* name, const float* args) {
    const auto* row = FirstKeyword(kWaterRows, name);
    if (!row) return 1;
    row->run(water, args);
    return 0;
}

// The step: timers, a wave when one is due, springs, integration, normals. A surface whose
// object is missing or hidden (also one out of view) is not simulated and its timers stand.
void UpdateWater(Engine& engine, Water& water) {
    if (!water.active) return;
    const SceneObject* object = engine.ObjectAt(water.object);
    if (!object || !object->visible) return;
    MeshGroup* group = BoundGroup(engine, water);
    const int side = water.gridSize;
    // A grid needs two rows and two columns; anything smaller has no springs and no waves.
    if (!group || side < 2) return;
    const std::uint32_t now = engine.frameTick;
    if (!TickReached(now, water.nextUpdateTick)) return;
    water.nextUpdateTick = now + static_cast<std::uint32_t>(water.updateInterval);
    if (TickPassed(now, water.nextWaveTick)) {
        MakeWave(water, *group, side);
        water.nextWaveTick = now + static_cast<std::uint32_t>(water.waveInterval);
    }
    std::fill(water.force.begin(), water.force.end(), 0.0f);
    AddSpringForces(group->vertices.data(), water.force.data(), side);
    Integrate(water, group->vertices.data());
    ComputeGridNormals(*group, side);
}

void UpdateWaters(Engine& engine) {
    for (int slot = 0; slot < engine.waters.count; ++slot)
        if (Water* water = engine.waters.At(slot)) UpdateWater(engine, *water);
}

KeywordList WaterKeywords() { return KeywordsOf(kWaterRows); }
