/*
 * Brings up the window, its GL context and the fixed state the passes draw with. The window comes
 * first, because the GL calls need a current context; the probe then trims the engine's capability
 * switches before anything is built from them. Those switches live in Engine, so they carry a
 * request in and the outcome out. Closing clears the window handle that the open stored.
 */
#include "core/gl_startup.h"

#include <GL/gl.h>

#include <cstdint>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/input.h"
#include "hud/font.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "platform/window.h"

// Clockwise front faces with back faces culled, flat shading, depth test less-or-equal with
// writes on, no blending (but the blend function ready for source-alpha blending), alpha test
// off, 2D texturing on, texture unit 0 in modulate mode. Passes that change any of this either
// restore it or say why they leave it.
void ApplyFixedGlState() {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The far end of the depth range, so after a clear the first fragment at a pixel passes the
    // less-or-equal test.
    glClearDepth(1.0);
    glClearStencil(0);
    glShadeModel(GL_FLAT);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_AUTO_NORMAL);
    // Rescales normals to unit length after the modelview transform, so scaled objects are still
    // lit correctly.
    glEnable(GL_NORMALIZE);
    glLineWidth(1.0f);
}

// Switches are only ever turned off here: one that is already 0 stays 0 whatever the driver
// offers.
void DecideCapabilities(Engine& engine, const GlProbe& probe) {
    const char* ext = probe.extensions;
    if (engine.gpuPrograms)
        engine.gpuPrograms =
            HasExtension(ext, "GL_ARB_fragment_program") && HasExtension(ext, "GL_ARB_vertex_program");
    // A format without sample buffers cannot multisample whatever the string says.
    if (!(engine.multisample && HasExtension(ext, "GL_ARB_multisample") && probe.sampleBuffers))
        engine.multisample = 0;
    if (engine.anisotropic && !HasExtension(ext, "GL_EXT_texture_filter_anisotropic")) {
        engine.anisotropic = 0;
        engine.anisotropyLevel = 0;
    }
    // Reads gpuPrograms as settled above, so this must stay after it: without both program
    // extensions, bump mapping goes off too.
    if (engine.dot3Bump)
        engine.dot3Bump = engine.gpuPrograms && HasExtension(ext, "GL_ARB_texture_env_combine") &&
                          HasExtension(ext, "GL_ARB_texture_env_dot3") &&
                          HasExtension(ext, "GL_EXT_secondary_color");
    // A limit of 4096 with a probed maximum of 2048 becomes 2048; a limit of 1024 stays. A probed
    // 0 changes nothing.
    if (probe.maxTextureSize > 0 && engine.textureSizeLimit > probe.maxTextureSize)
        engine.textureSizeLimit = static_cast<std::int16_t>(probe.maxTextureSize);
}

void ProbeExtensions(Engine& engine) {
    const GlProbe probe = ReadGlProbe();
    DecideCapabilities(engine, probe);
    FetchExtensions(probe, engine.gpuPrograms != 0, engine.dot3Bump != 0);
    EnableMultisampling(probe, engine.multisample != 0);
}

void StartGl(Engine& engine) {
    ApplyFixedGlState();
    ProbeExtensions(engine);
    SetSwapInterval(engine.window, engine.vsync != 0);
    ApplyFog(engine);
    SetViewportSize(engine, 0.0f, -1, -1);
    ReleaseAllTextures(engine);
    LoadFont(engine);
    BuildBuiltinPrograms(engine);
    // With extraDelay 0 the first frame is not held back; AdjustFrameLimiter then moves the delay
    // by one per frame.
    engine.extraDelay = engine.frameCount = engine.fps = 0;
}

bool CreateWindowAndContext(Engine& engine, int x, int y, int width, int height) {
    WindowRequest request;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.multisample = engine.multisample != 0;
    request.samples = engine.samples;
    engine.windowHandlers = InputHandlers(engine);
    engine.window = OpenWindowAndContext(request, &engine.windowHandlers);
    // Read back before the window test, so the switch is cleared even when opening fails.
    if (!request.multisample) engine.multisample = 0;
    if (!engine.window) return false;
    engine.windowX = static_cast<std::int16_t>(x);
    engine.windowY = static_cast<std::int16_t>(y);
    engine.width = static_cast<std::int16_t>(width);
    engine.height = static_cast<std::int16_t>(height);
    return true;
}

void DestroyMainWindow(Engine& engine) {
    if (!engine.window) return;
    CloseWindowAndContext(engine.window);
    engine.window = nullptr;
}

bool OpenEngineWindow(Engine& engine, int x, int y, int width, int height) {
    if (!CreateWindowAndContext(engine, x, y, width, height)) return false;
    StartGl(engine);
    // Shown last, once state, font and programs are set up.
    ShowWindow(engine.window);
    return true;
}

bool OpenMainWindow(Engine& engine) { return OpenEngineWindow(engine, 360, 140, 1200, 800); }
