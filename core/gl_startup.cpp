#include "core/gl_startup.h"

#include <GL/gl.h>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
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
    glClearDepth(1.0);
    glClearStencil(0);
    glShadeModel(GL_FLAT);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    glLineWidth(1.0f);
}

void StartGl(Engine& engine) {
    ApplyFixedGlState();
    ProbeExtensions(engine);
    SetSwapInterval(engine, engine.vsync != 0);
    ApplyFog(engine);
    SetViewportSize(engine, 0.0f, -1, -1);
    ReleaseAllTextures(engine);
    LoadFont(engine);
    BuildBuiltinPrograms(engine);
    engine.extraDelay = engine.frameCount = engine.fps = 0;
}

bool OpenEngineWindow(Engine& engine, int x, int y, int width, int height) {
    if (!CreateWindowAndContext(engine, x, y, width, height)) return false;
    StartGl(engine);
    ShowMainWindow(engine);
    return true;
}

bool OpenMainWindow(Engine& engine) { return OpenEngineWindow(engine, 360, 140, 1200, 800); }
