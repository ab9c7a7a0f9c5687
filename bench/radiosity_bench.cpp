// Radiosity sample views per second: "calc" on a scene of about 2,000 triangles, 64 x 64 sample
// views (the default size). Only a small lit probe (40 triangles, 120 samples per run) takes
// part, so each iteration is short while every sample still renders the whole scene: a grid
// floor of 1,800 triangles, 14 boxes and a lamp panel, all unlit. Needs a display; run it under
// xvfb-run. The example room's bake time is measured by bench/radiosity_bake.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_window.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/gl_startup.h"
#include "lighting/radiosity.h"
#include "lighting/radiosity_layout.h"
#include "platform/window.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/script_runner.h"

namespace {
struct Mesh {
    std::vector<float> positions;
    std::vector<std::uint16_t> triangles;

    std::uint16_t Vertex(float x, float y, float z) {
        positions.insert(positions.end(), {x, y, z});
        return std::uint16_t(positions.size() / 3 - 1);
    }
    // Quad a, b, c, d counter-clockwise seen from its front.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
};

// A square grid at height y, `cells` x `cells`, facing up (or down).
void AddGrid(Mesh& mesh, float half, float y, int cells, bool up) {
    const std::uint16_t first = std::uint16_t(mesh.positions.size() / 3);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            mesh.Vertex(-half + 2 * half * float(i) / float(cells), y, -half + 2 * half * float(j) / float(cells));
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const std::uint16_t a = std::uint16_t(first + j * (cells + 1) + i), b = std::uint16_t(a + 1),
                                c = std::uint16_t(a + cells + 2), d = std::uint16_t(a + cells + 1);
            if (up)
                mesh.Quad(a, d, c, b);
            else
                mesh.Quad(a, b, c, d);
        }
}

// A box from (x0, 0, z0) to (x1, h, z1), outward faces counter-clockwise.
void AddBox(Mesh& mesh, float x0, float z0, float x1, float z1, float h) {
    std::uint16_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = mesh.Vertex(i & 1 ? x1 : x0, i & 2 ? h : 0, i & 4 ? z1 : z0);
    mesh.Quad(v[4], v[5], v[7], v[6]);   // +z
    mesh.Quad(v[1], v[0], v[2], v[3]);   // -z
    mesh.Quad(v[5], v[1], v[3], v[7]);   // +x
    mesh.Quad(v[0], v[4], v[6], v[2]);   // -x
    mesh.Quad(v[6], v[7], v[3], v[2]);   // +y
    mesh.Quad(v[0], v[1], v[5], v[4]);   // -y
}

void AddObject(Engine& engine, int slot, const char* name, const Mesh& mesh, bool lit, float grey) {
    auto object = std::make_unique<SceneObject>(engine);
    object->name = name;
    object->meshGroups.resize(1);
    object->meshGroupCount = 1;
    MeshGroup& group = object->meshGroups[0];
    group.vertexCount = group.texCoordCount = std::int32_t(mesh.positions.size() / 3);
    group.vertices = mesh.positions;
    group.texCoords.assign(2 * mesh.positions.size() / 3, 0.0f);
    group.normals.assign(mesh.positions.size(), 0.0f);
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& face = group.faceGroups[0];
    face.faceCount = std::int32_t(mesh.triangles.size() / 3);
    face.indices = mesh.triangles;
    face.faceNormals.assign(mesh.triangles.size(), 0.0f);
    for (int i = 0; i < 3; ++i) face.diffuse[i] = face.ambient[i] = grey;
    face.diffuse[3] = face.ambient[3] = 1.0f;
    ComputeNormals(*object);
    ComputeBounds(*object);
    object->RebuildMatrix();
    object->active = true;
    object->unlit = !lit;
    engine.objects.Put(slot, std::move(object));
}

std::unique_ptr<Engine> StartWithWindow(benchmark::State& state) { return StartBenchEngine(state, true); }

int SceneTriangles(const Engine& engine) {
    int triangles = 0;
    for (int slot = 0; slot < engine.objects.count; ++slot)
        if (const SceneObject* object = engine.ObjectAt(slot))
            for (const MeshGroup& group : object->meshGroups)
                for (const FaceGroup& face : group.faceGroups) triangles += face.faceCount;
    return triangles;
}

void BM_RadiositySamples(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartWithWindow(state);
    if (!engine) return;
    Mesh floor;
    AddGrid(floor, 30, 0, 30, true);
    AddObject(*engine, 0, "floor", floor, false, 0.6f);
    Mesh boxes;
    for (int i = 0; i < 14; ++i) {
        const float x = -24.0f + 48.0f * float(i % 7) / 6.0f, z = i < 7 ? -12.0f : 12.0f;
        AddBox(boxes, x - 2, z - 2, x + 2, z + 2, 3.0f + float(i % 3));
    }
    AddObject(*engine, 1, "boxes", boxes, false, 0.4f);
    Mesh lamp;
    AddGrid(lamp, 8, 20, 1, false);
    AddObject(*engine, 2, "lamp", lamp, false, 1.0f);
    // The probe: a 4 x 4 grid floating over the middle, facing up and down.
    Mesh probe;
    AddGrid(probe, 2, 6, 2, true);
    AddGrid(probe, 2, 5.9f, 2, false);
    for (int i = 0; i < 2; ++i) AddBox(probe, -1.0f, -1.0f + float(i), 1.0f, float(i), 1.0f);
    AddObject(*engine, 3, "probe", probe, true, 0.8f);

    CreateRadiosity(*engine);
    Radiosity& radiosity = *engine->radiosity;
    radiosity.saveFiles = false;
    std::uint64_t samples = 0;
    for (auto _ : state) {
        CalculateLightmaps(radiosity);
        samples += SamplesPerTriangle(1) * std::uint64_t(probe.triangles.size() / 3);
    }
    state.counters["samples/s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
    state.counters["scene triangles"] = double(SceneTriangles(*engine));
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_RadiositySamples)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
}

BENCHMARK_MAIN();
