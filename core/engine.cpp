#include "core/engine.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/image_reader.h"
#include "assets/skybox.h"
#include "core/camera.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "lighting/csg.h"
#include "lighting/gpu_programs.h"
#include "lighting/lights.h"
#include "lighting/radiosity.h"
#include "lighting/stencil_shadow.h"
#include "platform/random.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "scene/scene_object.h"
#include "script/script_runner.h"

int Engine::liveCount = 0;

Engine::Engine() { ++liveCount; }

Engine::~Engine() { --liveCount; }

namespace {
template <class Table>
void ClearTable(Table& table) {
    for (auto& slot : table.slots) slot.reset();
    table.count = 0;
}

// Releases and frees the entity in `slot` of each table, in the order cleanup walks them.
template <class Table>
void ReleaseSlot(Engine& engine, Table& table, int slot) {
    if (auto* entity = table.At(slot)) {
        entity->Release(engine);
        table.slots[slot].reset();
    }
}

template <class T>
void ReleaseSingle(Engine& engine, std::unique_ptr<T>& single) {
    if (single) single->Release(engine);
    single.reset();
}
}

void Engine::Reset() {
    running = 0;
    SeedRandom(RandomSeedFromTime());
    // Settings and camera back to their declared defaults; tables emptied; paths to "/".
    // A fresh record holds every declared default.
    const auto fresh = std::make_unique<Engine>();
    const Engine& defaults = *fresh;
    std::uint8_t keepRunning = running;
    inputState = defaults.inputState;
    pressPosition = defaults.pressPosition;
    mouseY = defaults.mouseY;
    mouseX = defaults.mouseX;
    height = defaults.height;
    width = defaults.width;
    windowY = defaults.windowY;
    windowX = defaults.windowX;
    wantFps = defaults.wantFps;
    extraDelay = fps = frameCount = 0;
    textureSizeLimit = 0;
    moveSpeed = defaults.moveSpeed;
    turnSpeed = defaults.turnSpeed;
    eyeAngle = defaults.eyeAngle;
    eyeOffset = defaults.eyeOffset;
    textureFilter = defaults.textureFilter;
    stereo = 0;
    anisotropic = defaults.anisotropic;
    anisotropyLevel = defaults.anisotropyLevel;
    trilinear = defaults.trilinear;
    vsync = 0;   // start-up sets vsync and keybd again
    multisample = defaults.multisample;
    samples = defaults.samples;
    envMaps = defaults.envMaps;
    shadowsEnabled = defaults.shadowsEnabled;
    fogOn = 0;
    gpuPrograms = defaults.gpuPrograms;
    offsetBump = defaults.offsetBump;
    dot3Bump = defaults.dot3Bump;
    offscreenPass = 0;
    transp = 0.0f;
    showInfo = 0;
    geometry = 0;
    lightmaps = defaults.lightmaps;
    collide = 0;
    keybd = 0;
    focus = -1;
    fov = defaults.fov;
    for (int i = 0; i < 3; ++i) cameraPosition[i] = cameraRotation[i] = 0.0f;
    spinElevation = defaults.spinElevation;
    spinAzimuth = defaults.spinAzimuth;
    spinDistance = defaults.spinDistance;
    dataPath = exePath = "/";
    for (int& id : builtinPrograms) id = -1;
    frameTick = TickCount();
    lastFpsTick = lastFrameTick = 0;
    drawPrimitive = 4;
    fogStart = fogEnd = 1.0f;
    for (int i = 0; i < 4; ++i) clearColor[i] = defaults.clearColor[i];
    farClip = defaults.farClip;
    nearClip = defaults.nearClip;
    matricesDirty = 1;
    triangleCount = 0;
    sceneCubeMap = 0;
    fontTexture = 0;
    for (int i = 0; i < 16; ++i) modelview[i] = defaults.modelview[i];
    ClearTable(objects);
    ClearTable(shadows);
    ClearTable(flares);
    ClearTable(csgs);
    ClearTable(lights);
    ClearTable(waters);
    ClearTable(fluids);
    ClearTable(texgfx);
    ClearTable(particles);
    ClearTable(deforms);
    ClearTable(framers);
    skybox.reset();
    blur.reset();
    glow.reset();
    bloom.reset();
    scriptRunner.reset();
    radiosity.reset();
    running = keepRunning;
}

void Engine::Cleanup() {
    ReleaseSingle(*this, radiosity);
    skybox.reset();
    if (blur) blur->active = false;
    ReleaseSingle(*this, blur);
    if (glow) glow->active = false;
    ReleaseSingle(*this, glow);
    ReleaseSingle(*this, bloom);
    // The script thread itself runs on; from now on nothing it posts is consumed.
    if (scriptRunner) scriptRunner->active = 0;
    scriptRunner.reset();
    for (int slot = 0; slot < kEntitySlots; ++slot) {
        ReleaseSlot(*this, texgfx, slot);
        ReleaseSlot(*this, flares, slot);
        ReleaseSlot(*this, particles, slot);
        ReleaseSlot(*this, deforms, slot);
        ReleaseSlot(*this, waters, slot);
        ReleaseSlot(*this, fluids, slot);
        ReleaseSlot(*this, shadows, slot);
        ReleaseSlot(*this, csgs, slot);
        ReleaseSlot(*this, objects, slot);
        ReleaseSlot(*this, framers, slot);
    }
    for (int slot = 0; slot < kLightSlots; ++slot) ReleaseSlot(*this, lights, slot);
    objects.count = shadows.count = flares.count = csgs.count = lights.count = waters.count = 0;
    fluids.count = texgfx.count = particles.count = deforms.count = framers.count = 0;
    fontGlyphs[0].reset();
    fontGlyphs[1].reset();
    ReleaseTexture(*this, fontTexture);
    ReleaseTexture(*this, sceneCubeMap);
    fontTexture = 0;
    sceneCubeMap = 0;
}

void Engine::InvalidateView() {
    matricesDirty = 1;
    for (int i = 0; i < objects.count; ++i)
        if (SceneObject* object = objects.At(i)) object->changed = true;
}

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "./";
    path[length] = '\0';
    std::string full(path);
    std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

std::unique_ptr<Engine> StartEngine(const StartOptions& options) {
    if (Engine::liveCount > 0) return nullptr;
    auto engine = std::make_unique<Engine>();
    engine->Reset();
    engine->vsync = 1;
    engine->keybd = 1;
    engine->exePath = ExecutableDirectory();
    engine->dataPath = options.dataPath.empty() ? engine->exePath + "Data/" : options.dataPath;
    if (engine->dataPath.back() != '/') engine->dataPath += '/';
    InitImageLibrary();
    if (options.openWindow && !CreateMainWindow(*engine)) {
        ShutdownEngine(std::move(engine));
        return nullptr;
    }
    if (options.startScript) ScriptRunner::Start(*engine);
    engine->running = 1;
    return engine;
}

void ShutdownEngine(std::unique_ptr<Engine> engine) {
    if (!engine) return;
    engine->running = 0;
    if (engine->HasContext()) MakeContextCurrent(*engine);
    engine->Cleanup();
    ReleaseBuiltinPrograms(*engine);
    ReleaseAllTextures(*engine);
    ReleaseImageLibrary();
    DestroyMainWindow(*engine);
    engine.reset();
}
