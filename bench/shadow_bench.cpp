// Frames per second of stencil shadows, compared in the same run with Irrlicht's shadow volume
// scene node (z-pass, shadow colour (153, 0, 0, 0), updateShadowVolumes after every light move,
// as its documentation asks): a sphere of 10,000 triangles over a lit plane, one point light,
// a 1200 x 800 window without multisampling, the swap interval off.
//   BM_*ShadowNone        - the same scene without the shadow, for the frame's own cost;
//   BM_*ShadowStillLight  - the light stands still: volumes are built once;
//   BM_*ShadowMovingLight - the light circles, one step per frame: volumes are rebuilt per frame.
// The counter "setup_ms" is the time from the mesh to a usable shadow (neighbour search and first
// volume; in Irrlicht creating the shadow node and its first update).
// Also the cost of one CSG pair: two overlapping spheres of 5,000 triangles drawn plainly
// (BM_KorvaneCsgPlain) and as a difference pair (BM_KorvaneCsgPair).
// Needs a display; bench/shadow_compare.sh runs it under xvfb-run and prints the ratios.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_window.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/csg.h"
#include "lighting/lights.h"
#include "lighting/stencil_shadow.h"
#include "platform/window.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/script_runner.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEye[3] = {0, 6, 10};        // engine coordinates, looking at the origin
constexpr float kSphereCentre[3] = {0, 2, 0};

// Positions, normals and counter-clockwise triangles in engine coordinates.
struct MeshData {
    std::vector<float> positions, normals;
    std::vector<std::uint16_t> indices;
};

// A sphere with one triangle per pole segment and two per other cell:
// 2 * slices * (stacks - 1) triangles.
MeshData SphereMesh(float radius, int slices, int stacks) {
    MeshData m;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const float theta = kPi * float(i) / float(stacks), phi = 2 * kPi * float(j) / float(slices);
            const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi)};
            for (float c : n) {
                m.positions.push_back(radius * c);
                m.normals.push_back(c);
            }
        }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto a = std::uint16_t(i * (slices + 1) + j), b = std::uint16_t(a + slices + 1);
            if (i != 0) m.indices.insert(m.indices.end(), {a, b, std::uint16_t(a + 1)});
            if (i != stacks - 1) m.indices.insert(m.indices.end(), {std::uint16_t(a + 1), b, std::uint16_t(b + 1)});
        }
    return m;
}

// A square floor of `cells` x `cells` squares in the y = 0 plane, facing up.
MeshData PlaneMesh(float size, int cells) {
    MeshData m;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            m.positions.insert(m.positions.end(), {size * (float(j) / cells - 0.5f), 0, size * (float(i) / cells - 0.5f)});
            m.normals.insert(m.normals.end(), {0, 1, 0});
        }
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const auto a = std::uint16_t(i * (cells + 1) + j), b = std::uint16_t(a + cells + 1);
            m.indices.insert(m.indices.end(), {a, b, std::uint16_t(a + 1), std::uint16_t(a + 1), b, std::uint16_t(b + 1)});
        }
    return m;
}

// Where the light is in frame `frame` (engine coordinates); frame -1 for the still light.
void LightAt(std::int64_t frame, float p[3]) {
    const float a = frame < 0 ? 0.6f : 0.6f + 0.01f * float(frame);
    p[0] = 4 * std::cos(a);
    p[1] = 8;
    p[2] = 4 * std::sin(a);
}

using Clock = std::chrono::steady_clock;
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// --- Korvane -----------------------------------------------------------------------------------

std::unique_ptr<Engine> StartKorvane(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartBenchEngine(state, false);
    if (!engine) return nullptr;
    engine->wantFps = 1000;
    // The eye at kEye looking down at the origin.
    engine->cameraRotation[0] = std::atan2(kEye[1], kEye[2]) * 180.0f / kPi;
    for (int k = 0; k < 3; ++k) engine->cameraPosition[k] = -kEye[k];
    engine->InvalidateView();
    return engine;
}

int AddKorvaneObject(Engine& engine, const MeshData& mesh, const float position[3], float grey) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroups.resize(1);
    object->meshGroupCount = 1;
    MeshGroup& group = object->meshGroups[0];
    group.vertices = mesh.positions;
    group.normals = mesh.normals;
    group.vertexCount = group.texCoordCount = std::int32_t(mesh.positions.size() / 3);
    group.texCoords.assign(2 * std::size_t(group.vertexCount), 0.0f);
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& face = group.faceGroups[0];
    face.indices = mesh.indices;
    face.faceCount = std::int32_t(mesh.indices.size() / 3);
    for (int c = 0; c < 3; ++c) face.diffuse[c] = face.ambient[c] = grey;
    face.diffuse[3] = face.ambient[3] = 1;
    ComputeNormals(*object);
    group.normals = mesh.normals;   // the smooth normals, as Irrlicht gets them
    ComputeBounds(*object);
    for (int k = 0; k < 3; ++k) object->position[k] = position[k];
    object->RebuildMatrix();
    object->active = true;
    object->unlit = false;
    return engine.objects.Add(std::move(object));
}

Light& AddKorvaneLight(Engine& engine) {
    const int slot = CreateLight(engine, -1);
    Light& light = *engine.lights.At(slot);
    const float ambient[3] = {0.2f, 0.2f, 0.2f};
    const float args[4] = {float(slot), ambient[0], ambient[1], ambient[2]};
    LightCommand(light, "ambient", args);
    float p[3];
    LightAt(-1, p);
    light.SetPosition(p[0], p[1], -p[2]);   // a free light takes script coordinates
    light.SetActive(true);
    return light;
}

void KorvaneFrame(Engine& engine) {
    PumpEvents(engine.window);
    if (BeginFrame(engine)) {
        DrawScene(engine);
        EndFrame(engine);
    }
}

// The scene without any shadow, with a still light or with a moving one.
enum class Shadows { None, StillLight, MovingLight };

void RunKorvaneShadow(benchmark::State& state, Shadows mode) {
    const bool movingLight = mode == Shadows::MovingLight;
    std::unique_ptr<Engine> engine = StartKorvane(state);
    if (!engine) return;
    const float origin[3] = {0, 0, 0};
    AddKorvaneObject(*engine, PlaneMesh(20, 40), origin, 0.8f);
    const int sphere = AddKorvaneObject(*engine, SphereMesh(1.5f, 100, 51), kSphereCentre, 0.6f);
    Light& light = AddKorvaneLight(*engine);
    KorvaneFrame(*engine);

    if (mode == Shadows::None) engine->shadowsEnabled = 0;
    const Clock::time_point setupStart = Clock::now();
    const float args[5] = {float(sphere), float(sphere), 0, 0, 0};
    auto shadow = std::make_unique<Shadow>();
    shadow->engine = engine.get();
    InitShadow(*engine, *shadow, args);
    Shadow& made = *shadow;
    engine->shadows.Add(std::move(shadow));
    ShadowCommand(made, "active", args);
    BuildShadowVolume(*engine, made);
    glFinish();
    const double setupMs = MillisecondsSince(setupStart);

    for (int warm = 0; warm < 5; ++warm) KorvaneFrame(*engine);
    std::int64_t frames = 0, volumeTriangles = 0;
    for (auto _ : state) {
        if (movingLight) {
            float p[3];
            LightAt(frames, p);
            light.SetPosition(p[0], p[1], -p[2]);
        }
        KorvaneFrame(*engine);
        volumeTriangles = engine->triangleCount;
        ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["setup_ms"] = setupMs;
    state.counters["triangles"] = double(volumeTriangles);
    ShutdownEngine(std::move(engine));
}

void BM_KorvaneShadowNone(benchmark::State& state) { RunKorvaneShadow(state, Shadows::None); }
BENCHMARK(BM_KorvaneShadowNone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
void BM_KorvaneShadowStillLight(benchmark::State& state) { RunKorvaneShadow(state, Shadows::StillLight); }
BENCHMARK(BM_KorvaneShadowStillLight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
void BM_KorvaneShadowMovingLight(benchmark::State& state) { RunKorvaneShadow(state, Shadows::MovingLight); }
BENCHMARK(BM_KorvaneShadowMovingLight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Two spheres of 5,000 triangles, overlapping, in front of the camera; drawn plainly or as a
// difference pair.
void RunKorvaneCsg(benchmark::State& state, bool pair) {
    std::unique_ptr<Engine> engine = StartKorvane(state);
    if (!engine) return;
    const MeshData ball = SphereMesh(2.0f, 50, 51);
    const float left[3] = {-0.8f, 1.5f, 0}, right[3] = {1.0f, 2.5f, 1.0f};
    const int a = AddKorvaneObject(*engine, ball, left, 0.8f);
    const int b = AddKorvaneObject(*engine, ball, right, 0.5f);
    AddKorvaneLight(*engine);
    if (pair) {
        const float objects[5] = {float(a), float(b), 0, 0, 0}, difference[5] = {0, 0, 0, 0, 0};
        auto csg = std::make_unique<Csg>();
        csg->engine = engine.get();
        InitCsg(*engine, *csg, objects);
        CsgCommand(*csg, "opmode", difference);
        CsgCommand(*csg, "active", difference);
        engine->csgs.Add(std::move(csg));
    }
    for (int warm = 0; warm < 5; ++warm) KorvaneFrame(*engine);
    std::int64_t frames = 0;
    for (auto _ : state) {
        KorvaneFrame(*engine);
        ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(engine->triangleCount);
    ShutdownEngine(std::move(engine));
}

void BM_KorvaneCsgPlain(benchmark::State& state) { RunKorvaneCsg(state, false); }
BENCHMARK(BM_KorvaneCsgPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
void BM_KorvaneCsgPair(benchmark::State& state) { RunKorvaneCsg(state, true); }
BENCHMARK(BM_KorvaneCsgPair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// --- Irrlicht ----------------------------------------------------------------------------------
#ifdef KORVANE_HAVE_IRRLICHT
// Irrlicht is left-handed and takes clockwise triangles as front faces: every z is mirrored and
// every triangle's winding reversed, so the same triangles face the camera and the picture is
// the same.
irr::scene::SMesh* IrrlichtMesh(const MeshData& m, irr::video::SColor colour) {
    // Irrlicht objects are reference counted by Irrlicht: made with new, given back with drop().
    irr::scene::SMesh* mesh = new irr::scene::SMesh();
    irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
    const std::size_t count = m.positions.size() / 3;
    buffer->Vertices.reallocate(irr::u32(count));
    for (std::size_t v = 0; v < count; ++v)
        buffer->Vertices.push_back(irr::video::S3DVertex(m.positions[3 * v], m.positions[3 * v + 1],
                                                         -m.positions[3 * v + 2], m.normals[3 * v],
                                                         m.normals[3 * v + 1], -m.normals[3 * v + 2], colour, 0, 0));
    buffer->Indices.reallocate(irr::u32(m.indices.size()));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (std::size_t corner : {t, t + 2, t + 1}) buffer->Indices.push_back(m.indices[corner]);
    buffer->recalculateBoundingBox();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    return mesh;
}

irr::IrrlichtDevice* StartIrrlicht(benchmark::State& state) {
    irr::IrrlichtDevice* device = StartBenchIrrlicht(state, false);
    if (!device) return nullptr;
    irr::scene::ISceneManager* scene = device->getSceneManager();
    AddBenchCamera(device, irr::core::vector3df(kEye[0], kEye[1], -kEye[2]), irr::core::vector3df(0, 0, 0));
    scene->setShadowColor(irr::video::SColor(153, 0, 0, 0));
    return device;
}

irr::scene::IMeshSceneNode* AddIrrlichtObject(irr::IrrlichtDevice* device, const MeshData& data, const float p[3],
                                              float grey) {
    const irr::u32 c = irr::u32(grey * 255);
    irr::scene::SMesh* mesh = IrrlichtMesh(data, irr::video::SColor(255, c, c, c));
    irr::scene::IMeshSceneNode* node =
        device->getSceneManager()->addMeshSceneNode(mesh, nullptr, -1, irr::core::vector3df(p[0], p[1], -p[2]));
    mesh->drop();
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
        irr::video::SMaterial& material = node->getMaterial(i);
        material.Lighting = true;
        material.AmbientColor = material.DiffuseColor = irr::video::SColor(255, c, c, c);
        material.ColorMaterial = irr::video::ECM_NONE;
    }
    return node;
}

void RunIrrlichtShadow(benchmark::State& state, Shadows mode) {
    const bool movingLight = mode == Shadows::MovingLight;
    irr::IrrlichtDevice* device = StartIrrlicht(state);
    if (!device) return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    const float origin[3] = {0, 0, 0};
    AddIrrlichtObject(device, PlaneMesh(20, 40), origin, 0.8f);
    irr::scene::IMeshSceneNode* sphere = AddIrrlichtObject(device, SphereMesh(1.5f, 100, 51), kSphereCentre, 0.6f);
    float p[3];
    LightAt(-1, p);
    irr::scene::ILightSceneNode* light = scene->addLightSceneNode(nullptr, irr::core::vector3df(p[0], p[1], -p[2]),
                                                                  irr::video::SColorf(1, 1, 1, 1), 80000.0f);
    irr::video::SLight& data = light->getLightData();
    data.AmbientColor = irr::video::SColorf(0.2f, 0.2f, 0.2f, 1);
    data.Attenuation = irr::core::vector3df(1, 0, 0);

    irr::scene::IShadowVolumeSceneNode* shadow = nullptr;
    std::int64_t frames = 0;
    auto frame = [&] {
        if (!device->run()) return false;
        if (movingLight && shadow) {
            LightAt(frames, p);
            light->setPosition(irr::core::vector3df(p[0], p[1], -p[2]));
            shadow->updateShadowVolumes();
        }
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
        return true;
    };
    // Its shadow node builds volumes for the lights the last drawn frame registered.
    frame();
    const Clock::time_point setupStart = Clock::now();
    shadow = sphere->addShadowVolumeSceneNode(nullptr, -1, false, 1000.0f);
    shadow->updateShadowVolumes();
    glFinish();
    const double setupMs = MillisecondsSince(setupStart);
    if (mode == Shadows::None) shadow->setVisible(false);

    for (int warm = 0; warm < 5; ++warm) frame();
    for (auto _ : state)
        if (frame()) ++frames;
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["setup_ms"] = setupMs;
    state.counters["triangles"] = double(driver->getPrimitiveCountDrawn());
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_IrrlichtShadowNone(benchmark::State& state) { RunIrrlichtShadow(state, Shadows::None); }
BENCHMARK(BM_IrrlichtShadowNone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
void BM_IrrlichtShadowStillLight(benchmark::State& state) { RunIrrlichtShadow(state, Shadows::StillLight); }
BENCHMARK(BM_IrrlichtShadowStillLight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
void BM_IrrlichtShadowMovingLight(benchmark::State& state) { RunIrrlichtShadow(state, Shadows::MovingLight); }
BENCHMARK(BM_IrrlichtShadowMovingLight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
#endif
}

BENCHMARK_MAIN();
