#include "core/frame.h"

#include <GL/gl.h>

#include <climits>

#include "commands/drain.h"
#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/skybox.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/live_reload.h"
#include "platform/numeric.h"
#include "core/screenshot.h"
#include "effects/fluid.h"
#include "effects/screen_effects.h"
#include "effects/stereo.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "hud/overlays.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "scene/scene_object.h"
#include "script/command_ring.h"
#include "script/lockstep.h"
#include "script/script_runner.h"

bool FrameDue(const Engine& engine) {
    // Unsigned like the tick counter itself.
    return !(engine.lastFrameTick + static_cast<std::uint32_t>(engine.extraDelay) > engine.frameTick);
}

void UpdateFrameStatistics(Engine& engine) {
    ++engine.frameCount;
    if (engine.frameTick > engine.lastFpsTick + 1000u) {
        engine.fps = engine.frameCount - 1;
        engine.frameCount = 0;
        engine.lastFpsTick = engine.frameTick;
    }
}

void AdjustFrameLimiter(Engine& engine) {
    if (engine.wantFps >= 100) {
        engine.extraDelay = 0;   // no limit; lastFrameTick keeps its value
        return;
    }
    const std::uint32_t elapsed = engine.frameTick - engine.lastFrameTick;
    // Two frames in one tick count as faster than any wanted rate.
    const int rate = elapsed == 0 ? INT_MAX : TruncToInt(1000.0 / elapsed);
    if (rate < engine.wantFps && engine.extraDelay > 0)
        --engine.extraDelay;
    else if (rate > engine.wantFps)
        ++engine.extraDelay;
    engine.lastFrameTick = engine.frameTick;
}

namespace {
FrameHook frameHook = nullptr;
void* frameHookContext = nullptr;

// The loop comes back after 10 ms, or as soon as the drain may run a command the script posts
// meanwhile, so a waited statement costs no more than the drain interval and a frame.
void WaitOutPacing(Engine& engine) {
    const ScriptRunner* runner = engine.scriptRunner.get();
    if (!runner || !runner->active) {
        SleepMs(10);
        return;
    }
    const std::uint32_t started = TickCount();
    if (!WaitForPost(10)) return;
    const std::int32_t untilDrain = static_cast<std::int32_t>(runner->nextDrain - TickCount());
    const std::int32_t left = 10 - static_cast<std::int32_t>(TickCount() - started);
    SleepMs(untilDrain < left ? untilDrain : left);
}
}

void SetFrameHook(FrameHook hook, void* context) {
    frameHook = hook;
    frameHookContext = context;
}

bool BeginFrame(Engine& engine) {
    // A fixed-step run moves engine time one step here, in lockstep with the script thread.
    StepFixedFrame();
    engine.frameTick = TickCount();
    engine.triangleCount = 0;
    // Every script command takes effect here, before any update or drawing.
    DrainCommands(engine);
    if (!engine.running || !engine.HasContext()) return false;
    MakeContextCurrent(engine.window);

    UpdateFramers(engine);
    UpdateWaters(engine);
    UpdateFluids(engine);
    UpdateTextureEffects(engine);
    UpdateDeformers(engine);

    // Not due yet: the loop goes back to the window events and comes again 10 ms later. With a
    // fixed step every frame is due: the step is the pace.
    if (!FixedStepSet() && !FrameDue(engine)) {
        WaitOutPacing(engine);
        return false;
    }
    PrepareFrame(engine);
    return true;
}

void PrepareFrame(Engine& engine) {
    RenderTextureEffects(engine);
    if (engine.glow) GlowPrePass(engine);
    if (engine.bloom && !BloomFullScreen(engine)) BloomPrePass(engine);
    glDrawBuffer(GL_BACK);
    // A skybox that covers the window replaces every pixel, so clearing the colours first would
    // only cost a pass over the whole colour buffer (with multisampling, several times the
    // window's size). The blur's pre-pass draws before it; each eye draws part of the window.
    const bool covered = !engine.stereo && !engine.blur && SkyboxCoversTheWindow(engine);
    glClear((covered ? 0u : GLbitfield(GL_COLOR_BUFFER_BIT)) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (engine.blur) BlurPrePass(engine);
}

void DrawScene(Engine& engine) {
    if (!engine.HasContext()) return;
    if (!engine.stereo) ApplyView(engine);   // the eye views were applied by the loop
    if (engine.matricesDirty) UpdateFrustum(engine);
    DrawScenePasses(engine);
}

void EndFrame(Engine& engine) {
    if (!engine.HasContext()) return;
    const bool bloomFullScreen = engine.bloom && BloomFullScreen(engine);
    if (engine.glow) GlowPostPass(engine);
    if (engine.bloom) BloomPostPass(engine, bloomFullScreen);
    if (engine.blur) BlurPostPass(engine);
    if (engine.geometry != 0) DrawDebugOverlay(engine);
    glViewport(0, 0, engine.width, engine.height);
    if (engine.fadeActive) DrawFadeOverlay(engine);
    if (engine.showInfo) DrawStatisticsHud(engine);
    DrawReloadErrors(engine);
    // The front buffer cannot be read back here, so the image is taken from the finished back
    // buffer: the same pixels the swap presents.
    if (engine.screenshotPending) {
        engine.screenshotPending = false;
        SaveScreenshot(engine);
    }
    if (frameHook) frameHook(engine, frameHookContext);
    SwapBuffers(engine.window);
    if (bloomFullScreen) BloomAfterSwap(engine);
    for (int i = 0; i < engine.objects.count; ++i)
        if (SceneObject* object = engine.objects.At(i)) object->changed = false;
    UpdateFrameStatistics(engine);
    AdjustFrameLimiter(engine);
}

// The scene once, or once per eye in stereo: the right half first, then the left.
void DrawSceneOrEyes(Engine& engine) {
    if (engine.stereo) {
        ApplyEyeView(engine, true);
        engine.particlesHeld = true;   // the left eye's pass moves them
        DrawScene(engine);
        engine.particlesHeld = false;
        ApplyEyeView(engine, false);
        DrawScene(engine);
    } else {
        DrawScene(engine);
    }
}

void CaptureLastFrame(Engine& engine) {
    if (!engine.screenshotPending || !engine.HasContext()) return;
    MakeContextCurrent(engine.window);
    if (!engine.stereo) glViewport(0, 0, engine.width, engine.height);
    PrepareFrame(engine);
    DrawSceneOrEyes(engine);
    const FrameHook hook = frameHook;   // a repeat of the last frame, not a frame of its own
    frameHook = nullptr;
    EndFrame(engine);
    frameHook = hook;
}

int RunMainLoop(Engine& engine, int maxFrames, bool screenshotLast) {
    int frames = 0;
    while (engine.running) {
        // Every waiting window event is handled before the next frame.
        PumpEvents(engine.window);
        ServiceLiveReload(engine);
        if (!engine.running) break;
        if (!engine.stereo && engine.HasContext()) glViewport(0, 0, engine.width, engine.height);
        if (!BeginFrame(engine)) {
            // Headless, commands still run but nothing is drawn: do not spin.
            if (!engine.HasContext() && !FixedStepSet()) WaitOutPacing(engine);
            continue;
        }
        DrawSceneOrEyes(engine);
        const bool last = maxFrames > 0 && frames + 1 >= maxFrames;
        if (last && screenshotLast) engine.screenshotPending = true;
        EndFrame(engine);
        ++frames;
        if (last) break;
    }
    CaptureLastFrame(engine);
    return frames;
}
