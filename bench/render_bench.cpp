// Frames per second of object drawing, compared in the same run with Irrlicht's OpenGL driver
// drawing the same meshes in a window of the same size, with the same camera and light:
//   (a) one static object of 204,800 triangles (a sphere in four mesh groups) and one light;
//   (b) 100 textured cubes and one light;
//   (s4) the skybox, 100 textured cubes and one light; the same with 999 cubes in a wall;
//   (c) the flat 200,000-triangle grid of grid_mesh.h seen face-on, drawn unlit (lighting off,
//       the default for a new object) and lit, with one light in the scene either way.
// Both draw with the swap interval off. Besides the frame rate every case reports processor
// time and page faults per frame (process_usage.h). Needs a display; bench/render_compare.sh
// runs it under xvfb-run and prints the ratios.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/process_usage.h"
#include "bench/render_scenes.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"

namespace {
void ReportFrames(benchmark::State& state, std::int64_t frames, const ProcessUsage& before, double triangles) {
    const ProcessUsage after = ProcessUsage::Now();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["triangles"] = triangles;
    state.counters["samples"] = samples;
    if (frames > 0) {
        state.counters["cpu_ms/frame"] = (after.cpuMs - before.cpuMs) / double(frames);
        state.counters["faults/frame"] = double(after.faults - before.faults) / double(frames);
    }
}

void RunKorvane(benchmark::State& state, Engine& engine) {
    for (int warm = 0; warm < 5; ++warm) {
        PumpEvents(engine.window);
        if (BeginFrame(engine)) {
            DrawScene(engine);
            EndFrame(engine);
        }
    }
    std::int64_t frames = 0, triangles = 0;
    const ProcessUsage before = ProcessUsage::Now();
    for (auto _ : state) {
        PumpEvents(engine.window);
        if (BeginFrame(engine)) {
            DrawScene(engine);
            triangles = engine.triangleCount;
            EndFrame(engine);
            ++frames;
        }
    }
    ReportFrames(state, frames, before, double(triangles));
}

void BM_KorvaneHighPolyObject(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    const float position[3] = {0, 0, -kSphereDepth}, rotation[3] = {0, 0, 0};
    AddKorvaneObject(*engine, SphereBands(), position, rotation, 0);
    AddKorvaneLight(*engine);
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneHighPolyObject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);

void BM_KorvaneTexturedCubes(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    AddKorvaneCubes(*engine);
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneTexturedCubes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);

// range(1): the number of cubes (100 or 999).
void BM_KorvaneSkyboxCubes(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    AddKorvaneSkybox(*engine);
    AddKorvaneCubes(*engine, int(state.range(1)));
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneSkyboxCubes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)
    ->Args({1, 100})->Args({0, 100})->Args({1, 999})->Args({0, 999});

void KorvaneGrid(benchmark::State& state, bool lit) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    const float position[3] = {0, 0, -kGridDepth}, rotation[3] = {0, 0, 0};
    AddKorvaneObject(*engine, GridBlocks(), position, rotation, 0, lit);
    AddKorvaneLight(*engine);
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
void BM_KorvaneGridUnlit(benchmark::State& state) { KorvaneGrid(state, false); }
void BM_KorvaneGridLit(benchmark::State& state) { KorvaneGrid(state, true); }
BENCHMARK(BM_KorvaneGridUnlit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);
BENCHMARK(BM_KorvaneGridLit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);

// --- Irrlicht ----------------------------------------------------------------------------------
#ifdef KORVANE_HAVE_IRRLICHT
void RunIrrlicht(benchmark::State& state, irr::IrrlichtDevice* device) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    auto frame = [&] {
        if (!device->run()) return false;
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
        return true;
    };
    for (int warm = 0; warm < 5; ++warm) frame();
    std::int64_t frames = 0;
    const ProcessUsage before = ProcessUsage::Now();
    for (auto _ : state)
        if (frame()) ++frames;
    ReportFrames(state, frames, before, double(driver->getPrimitiveCountDrawn()));
}

void BM_IrrlichtHighPolyObject(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartIrrlicht(state, state.range(0) != 0);
    if (!device) return;
    irr::scene::SMesh* mesh = IrrlichtMesh(SphereBands());
    irr::scene::IMeshSceneNode* node =
        device->getSceneManager()->addMeshSceneNode(mesh, nullptr, -1, irr::core::vector3df(0, 0, kSphereDepth));
    mesh->drop();
    SetMaterial(node, nullptr);
    RunIrrlicht(state, device);
    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtHighPolyObject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);

void BM_IrrlichtTexturedCubes(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartIrrlicht(state, state.range(0) != 0);
    if (!device) return;
    AddIrrlichtCubes(device);
    RunIrrlicht(state, device);
    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtTexturedCubes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);

void BM_IrrlichtSkyboxCubes(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartIrrlicht(state, state.range(0) != 0);
    if (!device) return;
    AddIrrlichtSkybox(device);
    AddIrrlichtCubes(device, int(state.range(1)));
    RunIrrlicht(state, device);
    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtSkyboxCubes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)
    ->Args({1, 100})->Args({0, 100})->Args({1, 999})->Args({0, 999});

// Unlit, Irrlicht takes the colour from its white vertex colours, as Korvane takes the white
// diffuse colour of the face groups.
void IrrlichtGrid(benchmark::State& state, bool lit) {
    irr::IrrlichtDevice* device = StartIrrlicht(state, state.range(0) != 0);
    if (!device) return;
    irr::scene::SMesh* mesh = IrrlichtMesh(GridBlocks());
    irr::scene::IMeshSceneNode* node =
        device->getSceneManager()->addMeshSceneNode(mesh, nullptr, -1, irr::core::vector3df(0, 0, kGridDepth));
    mesh->drop();
    SetMaterial(node, nullptr, lit);
    RunIrrlicht(state, device);
    device->closeDevice();
    device->run();
    device->drop();
}
void BM_IrrlichtGridUnlit(benchmark::State& state) { IrrlichtGrid(state, false); }
void BM_IrrlichtGridLit(benchmark::State& state) { IrrlichtGrid(state, true); }
BENCHMARK(BM_IrrlichtGridUnlit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);
BENCHMARK(BM_IrrlichtGridLit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(1)->Arg(0);
#endif
}

BENCHMARK_MAIN();
