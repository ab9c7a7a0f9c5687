#pragma once
// The windows the benchmark programs draw into: the engine's own, opened the way the program
// opens it, and, where a benchmark compares, Irrlicht's OpenGL device of the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/engine.h"
#include "core/startup.h"
#include "core/gl_startup.h"
#include "platform/window.h"
#include "script/script_runner.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

// The engine's start-up window size; both programs are compared at it.
constexpr int kBenchWidth = 1200, kBenchHeight = 800;

// The engine with its window (multisampled with the 4 samples this stack offers, or not), a
// runner that drains whatever the benchmark posts (or, with `startScript`, runs the script in
// `dataPath`), and a swap that does not wait for the display. Null, with the benchmark skipped
// and the reason given, when no window can be made.
inline std::unique_ptr<Engine> StartBenchEngine(benchmark::State& state, bool multisample,
                                                const std::string& dataPath = "/nonexistent/",
                                                bool startScript = false) {
    StartOptions options;
    options.dataPath = dataPath;
    options.startScript = startScript;
    options.openWindow = false;
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (engine) {
        engine->multisample = multisample;
        if (!OpenMainWindow(*engine)) {
            ShutdownEngine(std::move(engine));
            engine = nullptr;
        }
    }
    if (!engine) {
        state.SkipWithError("no window and GL context (run under xvfb-run)");
        return nullptr;
    }
    if (!startScript) ScriptRunner::StartWithoutScript(*engine);
    SetSwapInterval(engine->window, false);
    return engine;
}

#ifdef KORVANE_HAVE_IRRLICHT
// Irrlicht's OpenGL device at the engine's window size with a stencil buffer, no vsync and no
// log, multisampled or not; null (benchmark skipped) when it cannot open one.
inline irr::IrrlichtDevice* StartBenchIrrlicht(benchmark::State& state, bool multisample) {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2d<irr::u32>(kBenchWidth, kBenchHeight);
    params.Bits = 24;
    params.ZBufferBits = 24;
    params.Stencilbuffer = true;
    params.Vsync = false;
    params.AntiAlias = multisample ? 4 : 0;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) {
        state.SkipWithError("Irrlicht could not open an OpenGL window");
        return nullptr;
    }
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    return device;
}

// A camera like the engine's: 60 degrees high, the window's aspect, near 1, far 80000.
inline irr::scene::ICameraSceneNode* AddBenchCamera(irr::IrrlichtDevice* device, const irr::core::vector3df& eye,
                                                    const irr::core::vector3df& target) {
    irr::scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, eye, target);
    camera->setFOV(60.0f * irr::core::DEGTORAD);
    camera->setAspectRatio(float(kBenchWidth) / float(kBenchHeight));
    camera->setNearValue(1.0f);
    camera->setFarValue(80000.0f);
    return camera;
}
#endif
