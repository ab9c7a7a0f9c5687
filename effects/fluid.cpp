#include "effects/fluid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "effects/surface_grid.h"
#include "platform/numeric.h"
#include "scene/scene_object.h"

namespace {
// The bound group when it still holds the grid the nodes were made for; null otherwise.
MeshGroup* BoundGroup(const Engine& engine, const Fluid& fluid) {
    if (!fluid.defined || fluid.nodes.size() < static_cast<std::size_t>(fluid.vertexCount)) return nullptr;
    MeshGroup* group = SurfaceGroup(engine, fluid.object, fluid.group);
    return group && GroupHolds(*group, fluid.vertexCount) ? group : nullptr;
}

// The vertex at (row, column), -1 outside 0..vertexCount-1. The product is taken in 64 bits so
// that no script value can overflow it.
long long VertexAt(const Fluid& fluid, float row, float column) {
    const long long v = static_cast<long long>(fluid.gridSize) * TruncToInt(row) + TruncToInt(column);
    return v >= 0 && v < fluid.vertexCount ? v : -1;
}

void Bind(Fluid& fluid, int object, int group) {
    fluid.object = object;
    fluid.group = group;
    MeshGroup* mesh = fluid.engine ? SurfaceGroup(*fluid.engine, object, group) : nullptr;
    // Without the group the surface stays unbound: no nodes, and updates do nothing.
    if (!mesh) return;
    fluid.vertexCount = mesh->vertexCount > 0 ? mesh->vertexCount : 0;
    fluid.gridSize = GridSide(fluid.vertexCount);
    fluid.nodes.assign(static_cast<std::size_t>(fluid.vertexCount), FluidNode{});
    const std::size_t normals = std::min(mesh->normals.size() / 3, static_cast<std::size_t>(fluid.vertexCount));
    for (std::size_t v = 0; v < normals; ++v) {
        mesh->normals[3 * v] = 0.0f;
        mesh->normals[3 * v + 1] = 1.0f;
        mesh->normals[3 * v + 2] = 0.0f;
    }
    fluid.defined = true;
    ReportGridShape("fluid", SurfaceSlot(fluid.engine->fluids, fluid), object, group, fluid.vertexCount);
}

// Oscillators and the wave equation. Each node reads only the mesh heights of the previous
// step and writes only itself, so the order of the vertices does not change the result; rows
// run outer so the reads stay in cache.
void StepNodes(Fluid& fluid, const float* vertices) {
    const std::ptrdiff_t n = fluid.gridSize;
    const float gain = fluid.waveTime;
    const auto y = [vertices](std::ptrdiff_t v) { return vertices[3 * v + 1]; };
    for (std::ptrdiff_t row = 0; row < n; ++row) {
        for (std::ptrdiff_t column = 0; column < n; ++column) {
            const std::ptrdiff_t v = n * row + column;
            FluidNode& node = fluid.nodes[static_cast<std::size_t>(v)];
            if (node.impulse && fluid.impulsesRunning)
                node.height = static_cast<float>(std::sin(static_cast<double>(node.frequency * fluid.time)) *
                                                 node.amplitude);
            if (column == 0 || column == n - 1 || row == 0 || row == n - 1) continue;
            const float laplacian = (y(v + 1) + y(v - 1) + y(v - n) + y(v + n)) - 4.0f * y(v);
            node.velocity = laplacian * gain / fluid.waveWeight + node.velocity;
            node.height = node.velocity * gain + node.height;
        }
    }
}

void CopyHeights(const Fluid& fluid, float* vertices) {
    const std::size_t count = static_cast<std::size_t>(fluid.gridSize) * static_cast<std::size_t>(fluid.gridSize);
    for (std::size_t v = 0; v < count; ++v) vertices[3 * v + 1] = fluid.nodes[v].height;
}

using FluidRun = void (*)(Fluid& fluid, const float* args);

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<FluidRun> kFluidRows[] = {
    {"active", [](Fluid& f, const float* a) { f.active = a[1] != 0.0f; }},
    // The binding made at creation stays; the command is accepted for old scripts.
    {"defobj", [](Fluid&, const float*) {}},
    {"speed", [](Fluid& f, const float* a) {
         f.updateInterval = TruncToInt(a[1]);
         const std::uint32_t now = f.engine ? f.engine->frameTick : 0;
         f.nextUpdateTick = now + static_cast<std::uint32_t>(f.updateInterval);
     }},
    {"duration", [](Fluid& f, const float* a) {
         f.impulsesRunning = true;
         f.duration = TruncToInt(a[1]);
         f.impulseEnd = 0;
     }},
    {"wavetime", [](Fluid& f, const float* a) { f.waveTime = a[1]; }},
    // A weight of 0 would divide the Laplacian by zero and fill the surface with NaN for good.
    {"waveweight", [](Fluid& f, const float* a) {
         if (a[1] != 0.0f) f.waveWeight = a[1];
     }},
    {"addimpulse", [](Fluid& f, const float* a) {
         const long long v = VertexAt(f, a[1], a[2]);
         if (v < 0 || static_cast<std::size_t>(v) >= f.nodes.size()) return;
         FluidNode& node = f.nodes[static_cast<std::size_t>(v)];
         node.impulse = true;
         node.amplitude = a[3];
         node.frequency = a[4];
     }},
    {"addperturb", [](Fluid& f, const float* a) {
         const long long v = VertexAt(f, a[1], a[2]);
         MeshGroup* group = f.engine ? BoundGroup(*f.engine, f) : nullptr;
         if (v >= 0 && group) group->vertices[static_cast<std::size_t>(3 * v + 1)] = a[3];
     }},
    {"sortfaces", [](Fluid& f, const float*) {
         if (!f.engine) return;
         if (MeshGroup* group = SurfaceGroup(*f.engine, f.object, f.group)) RebuildGridTriangles(*group, f.gridSize);
     }},
    {"update", [](Fluid& f, const float*) {
         if (f.engine) UpdateFluid(*f.engine, f);
     }},
};
}

void InitFluid(Engine& engine, Fluid& fluid, const float* args) {
    fluid.engine = &engine;
    Bind(fluid, TruncToInt(args[0]), 0);
}

int FluidCommand(Fluid& fluid, const char* name, const float* args) {
    const auto* row = FirstKeyword(kFluidRows, name);
    if (!row) return 1;
    row->run(fluid, args);
    return 0;
}

// The oscillator clock advances at every call that gets past the checks, also when no step is
// due, so it runs with the frame rate; the step itself runs every updateInterval ms. A surface
// whose object is missing or hidden (also one out of view) is not simulated at all.
void UpdateFluid(Engine& engine, Fluid& fluid) {
    if (!fluid.active) return;
    const SceneObject* object = engine.ObjectAt(fluid.object);
    if (!object || !object->visible) return;
    MeshGroup* group = BoundGroup(engine, fluid);
    if (!group || fluid.gridSize < 2) return;
    const std::uint32_t now = engine.frameTick;
    if (fluid.impulseEnd == 0) fluid.impulseEnd = now + static_cast<std::uint32_t>(fluid.duration);
    if (fluid.nextUpdateTick == 0) fluid.nextUpdateTick = now + static_cast<std::uint32_t>(fluid.updateInterval);
    fluid.time += fluid.waveTime;
    if (now < fluid.nextUpdateTick) return;
    if (fluid.impulseEnd < now) fluid.impulsesRunning = false;
    StepNodes(fluid, group->vertices.data());
    CopyHeights(fluid, group->vertices.data());
    ComputeGridNormals(*group, fluid.gridSize);
    fluid.nextUpdateTick = now + static_cast<std::uint32_t>(fluid.updateInterval);
}

void UpdateFluids(Engine& engine) {
    for (int slot = 0; slot < engine.fluids.count; ++slot)
        if (Fluid* fluid = engine.fluids.At(slot)) UpdateFluid(engine, *fluid);
}

KeywordList FluidKeywords() { return KeywordsOf(kFluidRows); }
