#pragma once
#include <memory>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/gl_startup.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "support/gl_context.h"

// An engine drawing into a test's window with GL as the engine's own start-up leaves it: the
// fixed state, the probed extensions, the built-in programs when asked for, and the viewport
// at width x height.
inline void AttachToWindow(Engine& engine, const GlContext& gl, int width, int height, bool programs) {
    engine.window = gl.window;
    ApplyFixedGlState();
    ProbeExtensions(engine);
    if (programs) BuildBuiltinPrograms(engine);
    SetViewportSize(engine, 0.0f, width, height);
}

// Releases what the engine and AttachToWindow made, in the engine's order, then drops the
// engine while the window's context is still current. Nothing when there is no engine.
inline void DetachAndDrop(std::unique_ptr<Engine>& engine) {
    if (!engine) return;
    engine->Cleanup();
    ReleaseBuiltinPrograms(*engine);
    ReleaseAllTextures(*engine);
    engine->window = nullptr;
    engine.reset();
    ClearExtensions();
}
