#include "effects/screen_effects.h"

#include <GL/gl.h>

#include "assets/texture_table.h"
#include "core/engine.h"
#include "effects/screen_passes.h"
#include "effects/screen_textures.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

namespace {
// The glow image: every object's lightmap layer, unlit; objects without one draw black, so
// they hide what glows behind them.
void DrawGlowLayers(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot)
        if (SceneObject* object = engine.objects.At(slot)) DrawLayer(engine, *object, 2, 0);
}
}

// Glow, frame start (before the frame's clear): renders the glow image into the render
// target's corner (off-screen, or the back buffer's), copies it, blurs it there and copies it
// again. Expects nothing drawn yet; leaves the window's viewport and projection, blending off,
// depth test on.
void GlowPrePass(Engine& engine) {
    Glow& glow = *engine.glow;
    if (!glow.active || !engine.HasContext()) return;
    MultisampleOff multisample(engine);
    if (!ProvideRenderTarget(engine, glow.targetTexture, glow.targetSize)) return;
    const int edge = engine.textures.entries[glow.targetTexture].width;
    DrawInCorner corner(engine, glow.corner, edge);
    RenderIntoTarget(engine, edge, true, DrawGlowLayers);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    CopyInto(engine, glow.targetTexture, edge, edge);
    {
        IdentityMatrices identity;
        glViewport(0, 0, edge, edge);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        ShiftedCopyBlur(engine, glow.targetTexture, glow.numelems, glow.offset, glow.color[3]);
    }
    RestoreBlending();
    FinishTargetView(engine);
}

// Glow, frame end: the blurred glow image added over the finished frame.
void GlowPostPass(Engine& engine) {
    const Glow& glow = *engine.glow;
    if (!glow.active || !engine.HasContext() || !EffectEntry(engine, glow.targetTexture)) return;
    AddOverWindow(engine, glow.targetTexture);
    engine.triangleCount += 2;
}
