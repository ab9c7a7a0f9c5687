// Per-frame cost of the animation updates, without GL:
//   BM_UpdateFramers: 999 looping framers of 100 keys, each driving an object of its own;
//   BM_DeformerScale: a deformer scaling a 100,000-vertex, 200,000-triangle mesh (two mesh
//     groups, each a closed 250 x 200 torus grid) at every step, which rebuilds bounds, matrix
//     and normals;
//   BM_DeformerScaleAgainstIrrlicht: the same step and, on the same mesh in the same iteration,
//     Irrlicht 1.8's mesh manipulator scale plus smooth normal recalculation, timed turn about so
//     both see the same machine load. Reports both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

namespace {
constexpr int kRing = 250, kTube = 200;   // per mesh group: 50,000 vertices, 100,000 triangles
constexpr float kGrow[3] = {1.0001f, 1.0f, 0.9999f};

// A closed torus grid: every vertex has exactly two triangles of its own, so two groups give
// 100,000 vertices and 200,000 triangles.
MeshGroup TorusGroup(float centreX) {
    MeshGroup group;
    group.vertexCount = group.texCoordCount = kRing * kTube;
    group.vertices.reserve(3 * std::size_t(group.vertexCount));
    for (int i = 0; i < kRing; ++i) {
        const float a = 6.2831853f * float(i) / kRing;
        for (int j = 0; j < kTube; ++j) {
            const float b = 6.2831853f * float(j) / kTube;
            const float r = 10.0f + 3.0f * std::cos(b);
            group.vertices.insert(group.vertices.end(), {centreX + r * std::cos(a), 3.0f * std::sin(b), r * std::sin(a)});
        }
    }
    group.texCoords.assign(2 * std::size_t(group.vertexCount), 0.0f);
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& faces = group.faceGroups[0];
    faces.faceCount = 2 * kRing * kTube;
    faces.indices.reserve(3 * std::size_t(faces.faceCount));
    for (int i = 0; i < kRing; ++i) {
        for (int j = 0; j < kTube; ++j) {
            const auto at = [](int ii, int jj) { return std::uint16_t((ii % kRing) * kTube + jj % kTube); };
            const std::uint16_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            faces.indices.insert(faces.indices.end(), {a, b, c, a, c, d});
        }
    }
    for (float& c : faces.diffuse) c = 1.0f;
    return group;
}

SceneObject& AddObject(Engine& engine, int slot, std::vector<MeshGroup> groups) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroupCount = std::int32_t(groups.size());
    object->meshGroups = std::move(groups);
    ComputeBounds(*object);
    object->RebuildMatrix();
    ComputeNormals(*object);
    object->active = true;
    SceneObject& added = *object;
    engine.objects.Put(slot, std::move(object));
    return added;
}

MeshGroup SmallGroup() {
    MeshGroup group;
    group.vertices = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    group.vertexCount = 4;
    return group;
}

void BM_UpdateFramers(benchmark::State& state) {
    Engine engine;
    for (int slot = 0; slot < kEntitySlots; ++slot) {
        AddObject(engine, slot, {SmallGroup()});
        auto framer = std::make_unique<Framer>();
        framer->engine = &engine;
        framer->target = slot;
        framer->loop = true;
        const float none[3] = {0, 0, 0};
        for (int k = 0; k < 100; ++k) {
            const float place[3] = {float(k % 7), float(k % 5), float(slot % 11)};
            framer->AppendKey(k == 0 ? 0 : 3 + k % 4, place, none);
        }
        framer->Start();
        engine.framers.Put(slot, std::move(framer));
    }
    for (auto _ : state) {
        engine.frameTick += 10;
        UpdateFramers(engine);
    }
    state.SetItemsProcessed(state.iterations() * kEntitySlots);
}
BENCHMARK(BM_UpdateFramers)->Unit(benchmark::kMicrosecond);

// An engine whose object 0 is the big torus pair and whose deformer 0 scales it at every call.
struct ScaledScene {
    Engine engine;
    SceneObject* object = nullptr;

    ScaledScene() {
        object = &AddObject(engine, 0, {TorusGroup(-15.0f), TorusGroup(15.0f)});
        auto deformer = std::make_unique<Deformer>();
        deformer->engine = &engine;
        deformer->object = 0;
        deformer->active = true;
        deformer->interval = 0;
        deformer->scaleOn = true;
        for (int axis = 0; axis < 3; ++axis) deformer->scale[axis] = kGrow[axis];
        engine.deforms.Put(0, std::move(deformer));
    }

    void Step() {
        engine.frameTick += 10;
        UpdateDeformers(engine);
    }
};

void BM_DeformerScale(benchmark::State& state) {
    ScaledScene scene;
    for (auto _ : state) {
        scene.Step();
        benchmark::DoNotOptimize(scene.object->meshGroups[0].normals[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRing * kTube);
}
BENCHMARK(BM_DeformerScale)->Unit(benchmark::kMillisecond);

#ifdef KORVANE_HAVE_IRRLICHT
// The same groups as Irrlicht mesh buffers (its own vertex layout with normals and colours).
irr::scene::SMesh* IrrlichtMesh(const SceneObject& object) {
    irr::scene::SMesh* mesh = new irr::scene::SMesh();   // reference counted: given back with drop()
    for (const MeshGroup& group : object.meshGroups) {
        irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
        buffer->Vertices.reallocate(irr::u32(group.vertexCount));
        for (std::int32_t v = 0; v < group.vertexCount; ++v) {
            const float* p = &group.vertices[3 * std::size_t(v)];
            buffer->Vertices.push_back(irr::video::S3DVertex(p[0], p[1], p[2], 0, 1, 0,
                                                             irr::video::SColor(255, 255, 255, 255), 0, 0));
        }
        const std::vector<std::uint16_t>& indices = group.faceGroups[0].indices;
        buffer->Indices.reallocate(irr::u32(indices.size()));
        for (std::uint16_t index : indices) buffer->Indices.push_back(index);
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer);
        buffer->drop();
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_DeformerScaleAgainstIrrlicht(benchmark::State& state) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    if (!device) {
        state.SkipWithError("Irrlicht could not start its null device");
        return;
    }
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::scene::IMeshManipulator* manipulator = device->getSceneManager()->getMeshManipulator();
    ScaledScene scene;
    irr::scene::SMesh* mesh = IrrlichtMesh(*scene.object);
    const irr::core::vector3df factor(kGrow[0], kGrow[1], kGrow[2]);
    double korvane = 0, irrlicht = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Step();
        const auto middle = std::chrono::steady_clock::now();
        manipulator->scale(mesh, factor);   // also refreshes its bounding boxes
        manipulator->recalculateNormals(mesh, true, false);
        const auto end = std::chrono::steady_clock::now();
        korvane += Milliseconds(middle - start);
        irrlicht += Milliseconds(end - middle);
    }
    const double n = double(state.iterations());
    state.counters["korvane_ms"] = korvane / n;
    state.counters["irrlicht_ms"] = irrlicht / n;
    state.counters["ratio"] = irrlicht > 0 ? korvane / irrlicht : 0;
    mesh->drop();
    device->drop();
}
BENCHMARK(BM_DeformerScaleAgainstIrrlicht)->Unit(benchmark::kMillisecond);
#endif
}

BENCHMARK_MAIN();
