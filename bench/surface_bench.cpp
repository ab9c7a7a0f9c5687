// Steps of the water and fluid surfaces on a 128 x 128 grid, and image animation and scrolling
// of texture effects, with the heap allocations each step makes counted. For comparison, in the
// same run: Irrlicht's water surface node animating a 128 x 128 plane (its own model, a sum of
// sines, with the normals recomputed as well), driven through the null video driver.
// Headless: no window, no GL context (so image animation cannot upload anything).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/engine.h"
#include "core/startup.h"
#include "effects/fluid.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

// Every heap allocation of the process goes through here while the benchmarks run. The
// replacements pair malloc with free; GCC, seeing new and free meet after inlining, would warn.
namespace {
std::atomic<std::int64_t> allocations{0};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {
constexpr int kSide = 128;

std::unique_ptr<Engine> StartHeadless() {
    StartOptions options;
    options.openWindow = false;
    options.startScript = false;
    options.dataPath = "/nonexistent/";
    return StartEngine(options);
}

// A kSide x kSide grid in slot 0, rows towards -z, one material with every quad.
void AddGrid(Engine& engine) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroups.resize(1);
    object->meshGroupCount = 1;
    MeshGroup& group = object->meshGroups[0];
    group.vertexCount = group.texCoordCount = kSide * kSide;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            group.vertices.insert(group.vertices.end(), {float(column), 0.0f, -float(row)});
            group.normals.insert(group.normals.end(), {0.0f, 1.0f, 0.0f});
            group.texCoords.insert(group.texCoords.end(), {float(column), float(row)});
        }
    FaceGroup face;
    for (int row = 0; row + 1 < kSide; ++row)
        for (int column = 0; column + 1 < kSide; ++column) {
            const int a = column + row * kSide, b = a + 1, c = a + kSide, d = c + 1;
            for (int index : {a, b, d, a, d, c}) face.indices.push_back(std::uint16_t(index));
        }
    face.faceCount = std::int32_t(face.indices.size() / 3);
    group.faceGroups.push_back(face);
    group.faceGroupCount = 1;
    ComputeBounds(*object);
    object->active = true;
    object->visible = 1;
    engine.objects.Put(0, std::move(object));
}

// Runs `step` once per iteration with frameTick advanced by 10 ms, after a warm-up; reports
// the heap allocations made inside the timed loop per step.
template <class Step>
void RunSteps(benchmark::State& state, Engine& engine, Step step) {
    for (int warm = 0; warm < 50; ++warm) {
        engine.frameTick += 10;
        step();
    }
    const std::int64_t before = allocations.load();
    std::int64_t steps = 0;
    for (auto _ : state) {
        engine.frameTick += 10;
        step();
        ++steps;
    }
    state.counters["allocations/step"] = double(allocations.load() - before) / double(steps ? steps : 1);
}

void BM_KorvaneWaterStep(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartHeadless();
    AddGrid(*engine);
    Water water;
    water.engine = engine.get();
    BindWater(water, 0, 0);
    water.active = true;
    water.waveHeight = 2.0f;
    RunSteps(state, *engine, [&] { UpdateWater(*engine, water); });
    benchmark::DoNotOptimize(engine->ObjectAt(0)->meshGroups[0].vertices.data());
}
BENCHMARK(BM_KorvaneWaterStep)->Unit(benchmark::kMicrosecond);

void BM_KorvaneFluidStep(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartHeadless();
    AddGrid(*engine);
    Fluid fluid;
    const float args[5] = {0, 0, 0, 0, 0};
    InitFluid(*engine, fluid, args);
    fluid.active = true;
    fluid.duration = 1 << 30;
    for (int v : {kSide * 64 + 64, kSide * 20 + 90}) {
        fluid.nodes[std::size_t(v)].impulse = true;
        fluid.nodes[std::size_t(v)].amplitude = 2.0f;
        fluid.nodes[std::size_t(v)].frequency = 40.0f;
    }
    RunSteps(state, *engine, [&] { UpdateFluid(*engine, fluid); });
    benchmark::DoNotOptimize(engine->ObjectAt(0)->meshGroups[0].vertices.data());
}
BENCHMARK(BM_KorvaneFluidStep)->Unit(benchmark::kMicrosecond);

// 999 effects, each switching its material's image and scrolling the 16,384 coordinates of
// the grid at every update.
void BM_KorvaneTextureEffectUpdate(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartHeadless();
    AddGrid(*engine);
    const int effects = int(state.range(0));
    for (int i = 0; i < effects; ++i) {
        auto effect = std::make_unique<TextureEffect>();
        effect->engine = engine.get();
        effect->active = effect->animating = true;
        effect->imageInterval = 0;
        effect->imageCount = 3;
        effect->images[0] = 1;
        effect->images[1] = 2;
        effect->images[2] = 3;
        effect->shifting = state.range(1) != 0;
        effect->shiftInterval = 0;
        effect->shift[0] = 0.001f;
        engine->texgfx.Put(i, std::move(effect));
    }
    RunSteps(state, *engine, [&] { UpdateTextureEffects(*engine); });
}
BENCHMARK(BM_KorvaneTextureEffectUpdate)->Unit(benchmark::kMicrosecond)->Args({999, 0})->Args({1, 1});

#ifdef KORVANE_HAVE_IRRLICHT
void BM_IrrlichtWaterSurfaceNode(benchmark::State& state) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    if (!device) {
        state.SkipWithError("no Irrlicht device");
        return;
    }
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::scene::IAnimatedMesh* plane = scene->addHillPlaneMesh(
        "water", irr::core::dimension2d<irr::f32>(1, 1), irr::core::dimension2d<irr::u32>(kSide - 1, kSide - 1));
    irr::scene::ISceneNode* node = scene->addWaterSurfaceSceneNode(plane->getMesh(0), 2.0f, 300.0f, 10.0f);
    irr::u32 time = 0;
    for (int warm = 0; warm < 50; ++warm) node->OnAnimate(time += 10);
    const std::int64_t before = allocations.load();
    std::int64_t steps = 0;
    for (auto _ : state) {
        node->OnAnimate(time += 10);
        ++steps;
    }
    state.counters["allocations/step"] = double(allocations.load() - before) / double(steps ? steps : 1);
    state.counters["vertices"] = double(plane->getMesh(0)->getMeshBuffer(0)->getVertexCount());
    device->drop();
}
BENCHMARK(BM_IrrlichtWaterSurfaceNode)->Unit(benchmark::kMicrosecond);
#endif
}

BENCHMARK_MAIN();
