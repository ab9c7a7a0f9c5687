// Time of one environment view (the scene rendered six times at 90 degrees into a 512 x 512
// cube map) of the demo scene (Data/: court, floor, chrome torus as the reflector, glass ball,
// skybox, sun light), compared in the same run with Irrlicht 1.8 rendering the same meshes and
// images six times into a 512 x 512 render-target texture. Both draw base textures and one
// light; Korvane's extra layers (lightmaps, bump maps) are off for the comparison and on in the
// /1 case. Both wait for the GPU (glFinish) after the six views. Needs a display: run it under
// xvfb-run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_table.h"
#include "bench/bench_window.h"
#include "commands/dispatch.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "effects/texture_effects.h"
#include "platform/window.h"
#include "scene/scene_object.h"
#include "script/entity_class.h"
#include "script/script_runner.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

namespace {
constexpr int kEdge = 512;
const std::string kData = std::string(KORVANE_SOURCE_DIR) + "/Data/";

int Run(Engine& engine, int classCode, const char* name, std::initializer_list<float> values = {}) {
    float args[5] = {};
    int i = 0;
    for (float value : values) args[i++] = value;
    int result = 0;
    Dispatch(engine, classCode, name, args, result);
    return result;
}

// One object of the demo scene: model, image and where the demo script puts it.
struct DemoObject {
    const char* model;
    const char* image;
    float position[3];   // script coordinates
};
const DemoObject kDemoObjects[] = {
    {"court", "stone", {0, 0, 0}},
    {"grid", "tiles", {0, 0, 0}},
    {"torus", "chrome", {0, 30, 0}},
    {"sphere", "marble", {-42, 14, 38}},
};
constexpr int kReflector = 2;
constexpr float kSun[3] = {450, 320, 830};

// The demo objects loaded into `engine` as the demo script does it; returns their slots.
std::vector<int> LoadDemoObjects(Engine& engine) {
    std::vector<int> slots;
    for (const DemoObject& demo : kDemoObjects) {
        const int slot = Run(engine, kClassLoad, demo.model);
        const int texture = Run(engine, kClassLoad, demo.image);
        if (texture > 0) Run(engine, kClassObject, "texture", {float(slot), float(texture)});
        Run(engine, kClassObject, "diffuse", {float(slot), 1, 1, 1});
        Run(engine, kClassObject, "position", {float(slot), demo.position[0], demo.position[1], demo.position[2]});
        Run(engine, kClassObject, "lighted", {float(slot), 1});
        Run(engine, kClassObject, "active", {float(slot), 1});
        slots.push_back(slot);
    }
    return slots;
}

std::unique_ptr<Engine> StartKorvane(benchmark::State& state) {
    return StartBenchEngine(state, false, kData);   // Irrlicht's render target has no samples either
}

void BM_KorvaneEnvironmentView(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartKorvane(state);
    if (!engine) return;
    Run(*engine, kClassScene, "tfilter", {5});   // trilinear, as the demo script has it
    Run(*engine, kClassNew, "cSkybox");
    Run(*engine, kClassSkybox, "sky");
    Run(*engine, kClassSkybox, "active", {1});
    const std::vector<int> slots = LoadDemoObjects(*engine);
    const int sun = Run(*engine, kClassNew, "cLight", {-1});
    Run(*engine, kClassLight, "position", {float(sun), kSun[0], kSun[1], kSun[2]});
    Run(*engine, kClassLight, "ambient", {float(sun), 0.3f, 0.3f, 0.35f});
    Run(*engine, kClassLight, "active", {float(sun), 1});
    Run(*engine, kClassScene, "position", {0, 0, -190});
    Run(*engine, kClassScene, "setspin", {0, -20});
    if (state.range(0) == 0) {
        engine->lightmaps = 0;
        engine->offsetBump = 0;
        engine->dot3Bump = 0;
    }
    int cube = engine->textures.FreeEntry();
    if (!RecreateSquareTarget(*engine, cube, true) || engine->textures.entries[cube].width != kEdge) {
        state.SkipWithError("no 512 x 512 cube map");
        ShutdownEngine(std::move(engine));
        return;
    }
    SceneObject* reflector = engine->ObjectAt(slots[kReflector]);
    reflector->cubeMap = cube;
    const int effect = Run(*engine, kClassNew, "cTexgfx", {float(slots[kReflector])});
    Run(*engine, kClassTexgfx, "target", {float(effect), 999});
    Run(*engine, kClassTexgfx, "reflect", {float(effect), 0, 0, -1});
    Run(*engine, kClassTexgfx, "active", {float(effect), 1});
    // Frames first: the views need the reflector seen once, and warm caches.
    for (int frame = 0; frame < 5; ++frame) {
        PumpEvents(engine->window);
        if (BeginFrame(*engine)) {
            DrawScene(*engine);
            EndFrame(*engine);
        }
    }
    std::int64_t triangles = 0;
    for (auto _ : state) {
        engine->triangleCount = 0;
        RenderTextureEffects(*engine);
        glFinish();
        triangles = engine->triangleCount;
    }
    state.counters["triangles"] = double(triangles);
    state.counters["cube edge"] = engine->textures.entries[cube].width;
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_KorvaneEnvironmentView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Arg(0)->Arg(1);


#ifdef KORVANE_HAVE_IRRLICHT
// One mesh of the demo, read by Korvane's own loaders (Irrlicht cannot read the mesh cache).
struct PeerMesh {
    std::vector<float> positions, normals, uvs;
    std::vector<std::vector<std::uint16_t>> materials;
    float position[3];
};

std::vector<PeerMesh> ReadDemoMeshes() {
    StartOptions options;
    options.dataPath = kData;
    options.startScript = false;
    options.openWindow = false;
    std::unique_ptr<Engine> engine = StartEngine(options);
    std::vector<PeerMesh> meshes;
    if (!engine) return meshes;
    for (int slot : LoadDemoObjects(*engine)) {
        const SceneObject* object = engine->ObjectAt(slot);
        for (const MeshGroup& group : object->meshGroups) {
            PeerMesh mesh;
            mesh.positions = group.vertices;
            mesh.normals = group.normals;
            mesh.uvs = group.texCoords;
            for (const FaceGroup& face : group.faceGroups) mesh.materials.push_back(face.indices);
            for (int k = 0; k < 3; ++k) mesh.position[k] = object->position[k];
            meshes.push_back(mesh);
        }
        meshes.push_back(PeerMesh{});   // marks the end of one object
    }
    ShutdownEngine(std::move(engine));
    return meshes;
}

// Irrlicht is left-handed and looks down +z: z is mirrored. Its front faces are the clockwise
// ones, so each triangle's corners are given in reverse order, else Irrlicht would cull the
// faces Korvane draws and draw the ones it culls.
irr::scene::SMesh* PeerSceneMesh(const PeerMesh& source) {
    irr::scene::SMesh* mesh = new irr::scene::SMesh();   // reference counted by Irrlicht
    const std::size_t count = source.positions.size() / 3;
    for (const std::vector<std::uint16_t>& indices : source.materials) {
        irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
        buffer->Vertices.reallocate(irr::u32(count));
        for (std::size_t v = 0; v < count; ++v)
            buffer->Vertices.push_back(irr::video::S3DVertex(
                source.positions[3 * v], source.positions[3 * v + 1], -source.positions[3 * v + 2],
                source.normals[3 * v], source.normals[3 * v + 1], -source.normals[3 * v + 2],
                irr::video::SColor(255, 255, 255, 255), source.uvs[2 * v], source.uvs[2 * v + 1]));
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            for (std::size_t k : {i, i + 2, i + 1}) buffer->Indices.push_back(indices[k]);
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer);
        buffer->drop();
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

void BM_IrrlichtSixViewsToRenderTarget(benchmark::State& state) {
    const std::vector<PeerMesh> meshes = ReadDemoMeshes();
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2d<irr::u32>(1200, 800);
    params.Bits = 24;
    params.ZBufferBits = 24;
    params.Stencilbuffer = true;
    params.Vsync = false;
    irr::IrrlichtDevice* device = meshes.empty() ? nullptr : irr::createDeviceEx(params);
    if (!device) {
        state.SkipWithError("no Irrlicht OpenGL device or no demo meshes");
        return;
    }
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    auto image = [&](const std::string& name) { return driver->getTexture((kData + name).c_str()); };
    irr::scene::ISceneNode* sky =
        scene->addSkyBoxSceneNode(image("sky_top.jpg"), image("sky_bottom.jpg"), image("sky_left.jpg"),
                                  image("sky_right.jpg"), image("sky_front.jpg"), image("sky_back.jpg"));
    sky->setMaterialFlag(irr::video::EMF_TRILINEAR_FILTER, true);   // as the engine filters it
    std::size_t object = 0;
    for (const PeerMesh& source : meshes) {
        if (source.materials.empty()) {
            ++object;
            continue;
        }
        irr::scene::SMesh* mesh = PeerSceneMesh(source);
        irr::scene::IMeshSceneNode* node = scene->addMeshSceneNode(
            mesh, nullptr, -1, irr::core::vector3df(source.position[0], source.position[1], -source.position[2]));
        mesh->drop();
        irr::video::ITexture* texture = image(std::string(kDemoObjects[object].image) + ".jpg");
        for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
            node->getMaterial(i).Lighting = true;
            node->getMaterial(i).setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
            node->getMaterial(i).setTexture(0, texture);
        }
        // The reflector is left out of its own views, as the environment view does.
        if (object == std::size_t(kReflector)) node->setVisible(false);
    }
    scene->addLightSceneNode(nullptr, irr::core::vector3df(kSun[0], kSun[1], kSun[2]),
                             irr::video::SColorf(1, 0.95f, 0.85f), 80000.0f);
    scene->setAmbientLight(irr::video::SColorf(0.3f, 0.3f, 0.35f));
    irr::video::ITexture* target =
        driver->addRenderTargetTexture(irr::core::dimension2d<irr::u32>(kEdge, kEdge), "cube face");
    const irr::core::vector3df eye(0, 30, 0);
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, eye, eye + irr::core::vector3df(0, 0, 1));
    camera->setFOV(90.0f * irr::core::DEGTORAD);
    camera->setAspectRatio(1.0f);
    camera->setNearValue(1.0f);
    camera->setFarValue(80000.0f);
    const irr::core::vector3df directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const irr::core::vector3df ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    auto sixViews = [&] {
        device->run();
        driver->beginScene(false, false);
        for (int face = 0; face < 6; ++face) {
            camera->setUpVector(ups[face]);
            camera->setTarget(eye + directions[face]);
            driver->setRenderTarget(target, true, true, irr::video::SColor(255, 140, 165, 205));
            scene->drawAll();
        }
        driver->setRenderTarget(nullptr, false, false);
        glFinish();
    };
    for (int warm = 0; warm < 5; ++warm) sixViews();
    for (auto _ : state) sixViews();
    // Irrlicht counts what a frame drew when the frame ends.
    driver->beginScene(false, false);
    sixViews();
    driver->endScene();
    state.counters["triangles"] = double(driver->getPrimitiveCountDrawn());

    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtSixViewsToRenderTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
#endif
}

BENCHMARK_MAIN();
