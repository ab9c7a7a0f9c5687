/*
 * Builds an engine, tears it down, and swaps one scene for another inside a running one.
 * StartEngine and ShutdownEngine bracket the engine's life, while ReplaceScene keeps the same
 * Engine and window and empties only what a scene fills. Both teardown paths go through
 * Engine::Cleanup, and GL objects are released while the context still exists. SceneSettings
 * carries the scene-changeable fields across a replacement, since Cleanup does not put them back.
 */
#include "core/startup.h"

#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <type_traits>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/file_lookup.h"
#include "assets/image_reader.h"
#include "assets/parsed_models.h"
#include "assets/skybox.h"
#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/data_directory.h"
#include "core/gl_startup.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "hud/font.h"
#include "lighting/csg.h"
#include "lighting/gpu_programs.h"
#include "lighting/lights.h"
#include "lighting/radiosity.h"
#include "lighting/stencil_shadow.h"
#include "platform/file_activity.h"
#include "platform/random.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "scene/scene_object.h"
#include "script/command_ring.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"

// The count of living engines is what StartEngine tests to refuse a second one.
Engine::Engine() { ++liveCount; }

Engine::~Engine() { --liveCount; }

namespace {
// Releases and frees the entity in `slot` of each table, in the order cleanup walks them.
template <class Table>
void ReleaseSlot(Engine& engine, Table& table, int slot) {
    // Release needs the engine, which a destructor could not be given, so it runs before the
    // slot's pointer is reset. Empty slots are skipped.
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

// Leaves the Engine object itself usable: pointers are null, counts and texture numbers are 0, so
// ReplaceScene can fill it again and a second call finds nothing left to release.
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
    // ReleaseSlot resets only the pointers, so the counts are zeroed here; the draw loops use them
    // as their bound.
    objects.count = shadows.count = flares.count = csgs.count = lights.count = waters.count = 0;
    fluids.count = texgfx.count = particles.count = deforms.count = framers.count = 0;
    FreeFontTables(*this);
    ReleaseTexture(*this, fontTexture);
    ReleaseTexture(*this, sceneCubeMap);
    fontTexture = 0;
    fontImageLoaded = false;
    sceneCubeMap = 0;
}

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so one byte of the buffer is kept back for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "./";
    path[length] = '\0';
    std::string full(path);
    std::size_t slash = full.rfind('/');
    // The slash itself is kept: "/opt/demo/run" gives "/opt/demo/".
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

std::unique_ptr<Engine> StartEngine(const StartOptions& options) {
    if (Engine::liveCount > 0) return nullptr;
    auto engine = std::make_unique<Engine>();   // every setting at its default
    SeedRandom(RandomSeedFromTime());
    engine->frameTick = TickCount();
    engine->exePath = ExecutableDirectory();
    engine->dataPath = options.dataPath.empty() ? DefaultDataPath(engine->exePath) : options.dataPath;
    // File names are appended directly to this path, so "/tmp/scene" has to become "/tmp/scene/".
    if (engine->dataPath.back() != '/') engine->dataPath += '/';
    InitImageLibrary();
    // With 4, samples is 4 and multisampling is on; with 0 it is off; with -1 both defaults stay.
    // This must precede opening the window.
    if (options.samples >= 0) {
        engine->samples = options.samples;
        engine->multisample = options.samples > 0;
    }
    if (options.openWindow && !OpenMainWindow(*engine)) {
        // The image library is already initialised here, so a failed start takes the full shutdown
        // path.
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
    // The releases below act on the current context, so the engine's own is selected first.
    if (engine->HasContext()) MakeContextCurrent(engine->window);
    engine->Cleanup();
    ReleaseBuiltinPrograms(*engine);
    ReleaseAllTextures(*engine);
    ReleaseImageLibrary();
    DestroyMainWindow(*engine);
    // Destroying the engine lowers the live count, which lets StartEngine succeed again.
    engine.reset();
}

namespace {
// C++ arrays cannot be assigned, so they are copied element by element; other types use plain
// assignment.
template <class T>
void CopySetting(T& to, const T& from) {
    if constexpr (std::is_array_v<T>)
        std::copy(std::begin(from), std::end(from), std::begin(to));
    else
        to = from;
}
}

// The field list in the header generates the members, this copy and Restore alike, so a setting
// added there is handled in all three.
void SceneSettings::Capture(const Engine& engine) {
#define KORVANE_CAPTURE(field) CopySetting(field, engine.field);
    KORVANE_SCENE_SETTINGS(KORVANE_CAPTURE)
#undef KORVANE_CAPTURE
}

void SceneSettings::Restore(Engine& engine) const {
#define KORVANE_RESTORE(field) CopySetting(engine.field, field);
    KORVANE_SCENE_SETTINGS(KORVANE_RESTORE)
#undef KORVANE_RESTORE
}

void ReplaceScene(Engine& engine, const SceneSettings& settings, std::unique_ptr<ScriptProgram> script) {
    // The thread first, so that nothing more is posted while the scene goes.
    if (engine.scriptRunner)
        engine.scriptRunner->Stop();
    else
        StopScriptThreads();   // a thread that a "cleanup" left running ends too
    if (engine.HasContext()) MakeContextCurrent(engine.window);
    engine.Cleanup();
    ReleaseLoadedPrograms(engine);
    ReleaseAllTextures(engine);
    ForgetFilesRead();
    ForgetListing(engine.dataPath);   // files added since are found by any spelling
    // Must come before the GL block, which reads the restored clear colour and fog settings.
    settings.Restore(engine);
    if (engine.HasContext()) {
        ApplyFixedGlState();
        glClearColor(engine.clearColor[0], engine.clearColor[1], engine.clearColor[2], engine.clearColor[3]);
        ApplyFog(engine);
        SetViewportSize(engine, 0.0f, -1, -1);
        // The font texture went with all the others above, so it is loaded again before the new
        // script can run.
        LoadFont(engine);
    }
    engine.InvalidateView();
    engine.screenshotPending = false;
    engine.endDrain = false;
    engine.frameTick = TickCount();
    // Comes last, so the new script's commands meet an emptied scene with its settings restored.
    ScriptRunner::Start(engine, std::move(script));
}
