// Particle systems and lens flares:
//   (a) frames per second of about 5,000 live particles of half-size 2 with a glow texture at
//       1200 x 800, in one system or 20,000 in 20 systems of 1,000 (range(1): the number of
//       systems), against Irrlicht's particle systems with box emitters of the same count,
//       size, colour and lifetime, with and without the multisampled pixel format;
//   (b) simulation plus quad building per particle per call, and the allocations it makes;
//   (c) 100 free flares with the depth read-back test against the same flares without it, over
//       a skybox and 100 textured cubes.
// Pools are filled before timing. Needs a display; bench/particles_compare.sh runs it under
// xvfb-run, taking turns with Irrlicht, and prints the medians.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "assets/skybox.h"
#include "bench/bench_window.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/script_runner.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

// Every allocation of the process is counted, so the simulation benchmark can show that a call
// allocates nothing.
namespace {
std::atomic<long> allocations{0};
}

// Kept out of line: inlined, GCC pairs the malloc and free across them and warns.
__attribute__((noinline)) void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {
constexpr int kParticles = 5000;
constexpr float kHalfSize = 2.0f;
constexpr int kLifeSteps = 100;                     // update steps of 10 ms: up to 1 s
constexpr float kBox[3] = {40.0f, 25.0f, 40.0f};    // half extents of the birth box
constexpr float kDepth = 100.0f;
constexpr float kRise = 0.1f;                       // units per 10 ms step
constexpr std::uint8_t kColour[3] = {255, 200, 120};
constexpr int kGlowSize = 64;

// A soft white disc fading to black: under additive blending its edges add nothing.
std::vector<std::uint8_t> Glow() {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kGlowSize; ++y)
        for (int x = 0; x < kGlowSize; ++x) {
            const float dx = (float(x) + 0.5f) / kGlowSize * 2 - 1, dy = (float(y) + 0.5f) / kGlowSize * 2 - 1;
            const float v = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            for (int c = 0; c < 3; ++c) rgb.push_back(std::uint8_t(255.0f * v * v));
        }
    return rgb;
}

std::vector<std::uint8_t> Gradient(int face) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            rgb.push_back(std::uint8_t(40 + face * 20));
            rgb.push_back(std::uint8_t(80 + y));
            rgb.push_back(std::uint8_t(150 + x / 2));
        }
    return rgb;
}

// --- Korvane -----------------------------------------------------------------------------------

std::unique_ptr<Engine> StartKorvane(benchmark::State& state, bool multisample) {
    std::unique_ptr<Engine> engine = StartBenchEngine(state, multisample);
    if (!engine) return nullptr;
    return engine;
}

// Frames per second over the timed loop, with the triangles of the last frame.
void RunKorvane(benchmark::State& state, Engine& engine) {
    auto frame = [&] {
        PumpEvents(engine.window);
        if (!BeginFrame(engine)) return false;
        DrawScene(engine);
        const int triangles = engine.triangleCount;
        EndFrame(engine);
        state.counters["triangles"] = triangles;
        return true;
    };
    for (int warm = 0; warm < 5; ++warm) frame();
    std::int64_t frames = 0;
    for (auto _ : state)
        if (frame()) ++frames;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["samples"] = samples;
}

void FillPool(ParticleSystem& system) {
    const float right[3] = {kHalfSize, 0, 0}, up[3] = {0, kHalfSize, 0};
    while (system.liveCount < system.PoolSize()) system.Simulate(false, right, up);
}

// The particle system the comparison draws: a box emitter ahead of the camera, one colour,
// rising slowly, living up to a second.
ParticleSystem& AddKorvaneParticles(Engine& engine, int texture, int slot = 0, int count = kParticles) {
    auto owned = std::make_unique<ParticleSystem>();
    ParticleSystem& system = *owned;
    system.engine = &engine;
    system.Reallocate(std::int16_t(count));
    system.size = kHalfSize;
    system.life = kLifeSteps;
    system.texture = std::int16_t(texture);
    for (int k = 0; k < 3; ++k) system.volume[k] = 2 * kBox[k];
    system.position[2] = -kDepth;
    system.direct[1] = kRise;
    for (int c = 0; c < 3; ++c) system.rgb1[c] = system.rgb2[c] = kColour[c] / 255.0f;
    system.active = true;
    SeedRandom(1 + slot);
    FillPool(system);
    engine.particles.Put(slot, std::move(owned));
    return system;
}

// The particle count of one system: 5,000 alone, 1,000 each of 20.
int ParticlesPerSystem(int systems) { return systems == 1 ? kParticles : 1000; }

void BM_KorvaneParticles(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    const std::vector<std::uint8_t> glow = Glow();
    const int texture = CreateTexture(*engine, glow.data(), kGlowSize, kGlowSize, GL_CLAMP_TO_EDGE);
    const int systems = int(state.range(1));
    for (int slot = 0; slot < systems; ++slot)
        AddKorvaneParticles(*engine, texture, slot, ParticlesPerSystem(systems));
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneParticles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)
    ->Args({1, 1})->Args({0, 1})->Args({1, 20})->Args({0, 20});

// Simulation and quad building alone, with an update step at every call: the work a frame does
// for one system, without GL.
void BM_ParticleSimulation(benchmark::State& state) {
    ParticleSystem system;
    system.Reallocate(std::int16_t(state.range(0)));
    system.life = kLifeSteps;
    system.radius = 0.2f;
    system.accel[1] = -0.001f;
    system.direct[1] = kRise;
    for (int k = 0; k < 3; ++k) system.volume[k] = 2 * kBox[k];
    SeedRandom(1);
    FillPool(system);
    const float right[3] = {kHalfSize, 0, 0}, up[3] = {0, kHalfSize, 0};
    const long before = allocations.load();
    for (auto _ : state) {
        system.Simulate(true, right, up);
        benchmark::DoNotOptimize(system.vertices.data());
        benchmark::ClobberMemory();
    }
    const long made = allocations.load() - before;
    // CPU seconds per particle, printed with an SI prefix ("12.3n" is 12.3 ns); CPU time, as
    // the machine may be shared and the call is single-threaded.
    state.counters["per_particle"] = benchmark::Counter(
        double(state.iterations()) * double(system.liveCount), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = double(made);
    state.counters["particles"] = system.liveCount;
}
BENCHMARK(BM_ParticleSimulation)->Arg(5000)->Arg(32767);

// A unit cube, 24 corners and 12 triangles, counter-clockwise seen from outside.
void AddCube(Engine& engine, float x, float y, float z, int texture) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroups.resize(1);
    object->meshGroupCount = 1;
    MeshGroup& group = object->meshGroups[0];
    FaceGroup face;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const std::uint16_t base = std::uint16_t(group.vertices.size() / 3);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3] = {}, n[3] = {};
                p[axis] = 0.5f * float(sign);
                p[u] = 0.5f * c[0] * float(sign);
                p[v] = 0.5f * c[1];
                n[axis] = float(sign);
                group.vertices.insert(group.vertices.end(), p, p + 3);
                group.normals.insert(group.normals.end(), n, n + 3);
                group.texCoords.push_back(0.5f * (c[0] + 1));
                group.texCoords.push_back(0.5f * (c[1] + 1));
            }
            for (int k : {0, 1, 2, 0, 2, 3}) face.indices.push_back(std::uint16_t(base + k));
        }
    group.vertexCount = group.texCoordCount = std::int32_t(group.vertices.size() / 3);
    face.faceCount = std::int32_t(face.indices.size() / 3);
    for (int c = 0; c < 4; ++c) face.diffuse[c] = face.ambient[c] = 1.0f;
    face.baseTexture = std::int16_t(texture);
    group.faceGroups.push_back(std::move(face));
    group.faceGroupCount = 1;
    ComputeBounds(*object);
    object->position[0] = x;
    object->position[1] = y;
    object->position[2] = z;
    object->rotation[0] = 30.0f + x;
    object->rotation[1] = 45.0f + y;
    object->RebuildMatrix();
    object->active = true;
    engine.objects.Add(std::move(object));
}

// The skybox, 100 cubes in a 10 x 10 wall at depth 20 and 100 flares scattered in front of,
// among and behind the cubes; with range(1) 1 each flare reads the depth at every frame.
void BM_KorvaneFlares(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state, state.range(0) != 0);
    if (!engine) return;
    CreateSkybox(*engine);
    for (int face = 0; face < 6; ++face) {
        const std::vector<std::uint8_t> sky = Gradient(face);
        engine->skybox->faceTextures[face] = std::int16_t(CreateTexture(*engine, sky.data(), 64, 64, GL_CLAMP_TO_EDGE));
    }
    engine->skybox->active = true;
    const std::vector<std::uint8_t> glow = Glow();
    const int texture = CreateTexture(*engine, glow.data(), kGlowSize, kGlowSize, GL_CLAMP_TO_EDGE);
    for (int i = 0; i < 100; ++i) AddCube(*engine, 1.5f * float(i % 10) - 6.75f, 1.5f * float(i / 10) - 6.75f, -20.0f, texture);
    for (int i = 0; i < 100; ++i) {
        auto flare = std::make_unique<LensFlare>();
        flare->engine = engine.get();
        flare->active = true;
        flare->position[0] = float(i % 10) * 2.0f - 9.0f;
        flare->position[1] = float(i / 10) * 1.4f - 6.3f;
        flare->position[2] = -16.0f - float(i % 3) * 4.0f;
        flare->size = 0.5f;
        flare->images[0] = std::int16_t(texture);
        flare->imageCount = 1;
        flare->visibilityInterval = 0;   // a step, and so a read, at every frame
        flare->test = state.range(1) != 0 ? 2 : 0;
        engine->flares.Add(std::move(flare));
    }
    RunKorvane(state, *engine);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneFlares)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Args({0, 0});

// --- Irrlicht ----------------------------------------------------------------------------------
#ifdef KORVANE_HAVE_IRRLICHT
irr::IrrlichtDevice* StartIrrlicht(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartBenchIrrlicht(state, state.range(0) != 0);
    if (!device) return nullptr;
    AddBenchCamera(device, irr::core::vector3df(0, 0, 0), irr::core::vector3df(0, 0, 1));
    return device;
}

// Irrlicht looks down +z, so the box sits at +kDepth. Each emitter makes as many particles a
// second as its system holds, living a second each; their size is the whole quad, twice the
// engine's half-size.
void BM_IrrlichtParticles(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartIrrlicht(state);
    if (!device) return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    std::vector<std::uint8_t> glow = Glow();
    irr::video::IImage* image = driver->createImageFromData(
        irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(kGlowSize, kGlowSize), glow.data(), false, false);
    irr::video::ITexture* texture = driver->addTexture("glow", image);
    image->drop();
    const int systems = int(state.range(1)), count = ParticlesPerSystem(systems);
    for (int k = 0; k < systems; ++k) {
        irr::scene::IParticleSystemSceneNode* node = scene->addParticleSystemSceneNode(false);
        const irr::video::SColor colour(255, kColour[0], kColour[1], kColour[2]);
        irr::scene::IParticleEmitter* emitter = node->createBoxEmitter(
            irr::core::aabbox3df(-kBox[0], -kBox[1], kDepth - kBox[2], kBox[0], kBox[1], kDepth + kBox[2]),
            irr::core::vector3df(0, kRise / 10.0f, 0), irr::u32(count), irr::u32(count), colour, colour, 1000, 1000, 0,
            irr::core::dimension2df(2 * kHalfSize, 2 * kHalfSize), irr::core::dimension2df(2 * kHalfSize, 2 * kHalfSize));
        node->setEmitter(emitter);
        emitter->drop();
        node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
        node->setMaterialFlag(irr::video::EMF_ZWRITE_ENABLE, false);
        node->setMaterialTexture(0, texture);
        node->setMaterialType(irr::video::EMT_TRANSPARENT_ADD_COLOR);
        // The engine's default texture filtering: trilinear with 2x anisotropy.
        irr::video::SMaterial& material = node->getMaterial(0);
        material.setFlag(irr::video::EMF_BILINEAR_FILTER, false);
        material.setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
        material.TextureLayer[0].AnisotropicFilter = 2;
    }
    // Irrlicht's clock moves on by one 10 ms step a frame, as the engine's systems take one 10 ms
    // update step at every frame these scenes draw: both then hold each system's count alive
    // and simulate the same time per frame. On the real clock Irrlicht's emitters would make a
    // frame's worth of particles at once and hold more the slower the frames.
    irr::ITimer* timer = device->getTimer();
    timer->stop();
    irr::u32 now = timer->getTime();
    auto frame = [&](irr::u32 step) {
        now += step;
        timer->setTime(now);
        if (!device->run()) return false;
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
        return true;
    };
    // Filled in 100 ms steps, then 1.1 s of 10 ms steps (a particle lives a second), drawn into
    // one pixel to be quick, so every particle alive was born in a 10 ms step.
    const irr::core::rect<irr::s32> window = driver->getViewPort();
    driver->setViewPort(irr::core::rect<irr::s32>(0, 0, 1, 1));
    for (int warm = 0; warm < 10; ++warm) frame(100);
    for (int warm = 0; warm < 110; ++warm) frame(10);
    driver->setViewPort(window);
    std::int64_t frames = 0;
    for (auto _ : state)
        if (frame(10)) ++frames;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(driver->getPrimitiveCountDrawn());
    state.counters["samples"] = samples;
    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtParticles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)
    ->Args({1, 1})->Args({0, 1})->Args({1, 20})->Args({0, 20});
#endif
}

BENCHMARK_MAIN();
