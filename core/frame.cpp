#include "core/frame.h"

#include <GL/gl.h>

#include <climits>

#include "commands/drain.h"
#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/skybox.h"
#include "core/camera.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "core/screenshot.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/stereo.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "hud/overlays.h"
#include "lighting/csg.h"
#include "lighting/lights.h"
#include "lighting/stencil_shadow.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "scene/object_render.h"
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

bool BeginFrame(Engine& engine) {
    // A fixed-step run moves engine time one step here, in lockstep with the script thread.
    StepFixedFrame();
    engine.frameTick = TickCount();
    engine.triangleCount = 0;
    // Every script command takes effect here, before any update or drawing.
    DrainCommands(engine);
    if (!engine.running || !engine.HasContext()) return false;
    MakeContextCurrent(engine);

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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (engine.blur) BlurPrePass(engine);
}

namespace {
// First draw of every object that is not a CSG operand (the CSG pass draws those).
void DrawObjectsFirstPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && !object->csgOwned) Draw(engine, *object, 0);
    }
}

// Second, blended draw of the objects marked transparent; CSG operands are drawn by their pair.
void DrawObjectsSecondPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && object->hasTransparency && !object->csgOwned) Draw(engine, *object, 1);
    }
}

// Shadow volumes go into the stencil only: depth writes, lighting and texturing off, flat
// shading. Leaves smooth shading on for the CSG and blended passes that follow.
void ShadowPass(Engine& engine) {
    if (engine.shadows.count <= 0) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    DrawShadowVolumes(engine);
    DarkenShadowedArea(engine);
    glShadeModel(GL_SMOOTH);   // left smooth for the CSG and blended passes
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
}

// Lights, skybox, then the objects with their shadows and CSG pairs. The object passes expect
// vertex, texture-coordinate and normal arrays on, 2D texturing on and blending off, and leave
// the arrays on.
void OpaquePass(Engine& engine) {
    PlaceLights(engine);
    if (engine.skybox) DrawSkybox(engine);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (engine.objects.count == 0) return;   // shadows and CSG need objects to act on
    DrawObjectsFirstPass(engine);
    if (engine.shadowsEnabled) {
        ShadowPass(engine);
        DrawCsgPairs(engine);
    }
    DrawObjectsSecondPass(engine);
}

// Flares and particles: additive blending without depth writes, lighting or fog, clockwise
// front faces culled, alpha test from `transp`. Leaves counter-clockwise front faces and
// source-alpha blending on, as the following frame's first passes expect.
void AdditivePass(Engine& engine) {
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    if (engine.transp != 0.0f) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, engine.transp);
    }
    DrawFlares(engine);
    DrawParticleSystems(engine);
    glDisable(GL_ALPHA_TEST);
    glFrontFace(GL_CCW);                                 // left for the next frame's object passes
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);                                  // left on: the passes after it blend
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);   // with source alpha over the frame
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Lighting and fog stay off: each object switches them on for itself.
}
}

void DrawScenePasses(Engine& engine) {
    if (!engine.HasContext()) return;
    OpaquePass(engine);
    AdditivePass(engine);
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
    // The front buffer cannot be read back here, so the image is taken from the finished back
    // buffer: the same pixels the swap presents.
    if (engine.screenshotPending) {
        engine.screenshotPending = false;
        SaveScreenshot(engine);
    }
    SwapBuffers(engine);
    if (bloomFullScreen) BloomAfterSwap(engine);
    for (int i = 0; i < engine.objects.count; ++i)
        if (SceneObject* object = engine.objects.At(i)) object->changed = false;
    UpdateFrameStatistics(engine);
    AdjustFrameLimiter(engine);
}

namespace {
// The scene once, or once per eye in stereo: the right half first, then the left.
void DrawSceneOrEyes(Engine& engine) {
    if (engine.stereo) {
        ApplyEyeView(engine, true);
        DrawScene(engine);
        ApplyEyeView(engine, false);
        DrawScene(engine);
    } else {
        DrawScene(engine);
    }
}
}

void CaptureLastFrame(Engine& engine) {
    if (!engine.screenshotPending || !engine.HasContext()) return;
    MakeContextCurrent(engine);
    if (!engine.stereo) glViewport(0, 0, engine.width, engine.height);
    PrepareFrame(engine);
    DrawSceneOrEyes(engine);
    EndFrame(engine);
}

int RunMainLoop(Engine& engine, int maxFrames, bool screenshotLast) {
    int frames = 0;
    while (engine.running) {
        // Every waiting window event is handled before the next frame.
        PumpEvents(engine);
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
