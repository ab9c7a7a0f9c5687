#include "effects/screen_effects.h"

#include <GL/gl.h>

#include "assets/texture_table.h"
#include "core/engine.h"
#include "core/scene_passes.h"
#include "effects/screen_passes.h"
#include "effects/screen_textures.h"

namespace {
// The render target's bright parts, blurred, in place. Expects the scene image in the target,
// identity matrices, the target's viewport and clockwise front faces; leaves blending on with
// source alpha / one.
void BrightAndBlur(const Engine& engine, const Bloom& bloom, int source, float u, float v) {
    const int edge = engine.textures.entries[bloom.targetTexture].width;
    ClearArea(edge, edge, false);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    BrightPass(engine, source, bloom.threshold, u, v);
    CopyInto(engine, bloom.targetTexture, edge, edge);
    glEnable(GL_BLEND);
    ShiftedCopyBlur(engine, bloom.targetTexture, bloom.numelems, bloom.offset, bloom.passAlpha);
}
}

// Bloom, frame start in normal mode (before the frame's clear): the whole scene a second time
// into the render target's corner (off-screen, or the back buffer's), then its bright parts
// blurred there. Expects nothing drawn yet; leaves the window's viewport and projection,
// blending off, depth test on.
void BloomPrePass(Engine& engine) {
    Bloom& bloom = *engine.bloom;
    if (!bloom.active || !engine.HasContext()) return;
    MultisampleOff multisample(engine);
    if (!ProvideRenderTarget(engine, bloom.targetTexture, bloom.targetSize)) return;
    const int edge = engine.textures.entries[bloom.targetTexture].width;
    DrawInCorner corner(engine, bloom.corner, edge);
    engine.particlesHeld = true;   // the frame's own pass moves them
    RenderIntoTarget(engine, edge, false, DrawScenePasses);
    engine.particlesHeld = false;
    glEnable(GL_TEXTURE_2D);
    CopyInto(engine, bloom.targetTexture, edge, edge);
    {
        IdentityMatrices identity;
        glFrontFace(GL_CW);
        // Depth testing stays as the scene left it; the corner's clear makes the quads pass.
        BrightAndBlur(engine, bloom, bloom.targetTexture, 1.0f, 1.0f);
    }
    RestoreBlending();
    FinishTargetView(engine);
}

// Bloom, frame end. Normal mode adds this frame's target. Full-screen mode first captures the
// finished frame (without this frame's bloom) for the step after the swap, then adds the target
// that step made from the previous frame, so the bloom follows the picture one frame late.
void BloomPostPass(Engine& engine, bool fullScreen) {
    Bloom& bloom = *engine.bloom;
    if (!bloom.active || !engine.HasContext()) return;
    if (fullScreen) {
        MultisampleOff multisample(engine);
        glEnable(GL_TEXTURE_2D);
        const Provided screen = ProvideScreenTexture(engine, bloom.screenTexture, 0, GL_CLAMP);
        if (screen == Provided::TooLarge) {
            bloom.active = false;
            ReportWindowTooLarge(engine, "bloom");
            return;
        }
        if (screen == Provided::TableFull || !ProvideRenderTarget(engine, bloom.targetTexture, bloom.targetSize))
            return;
        CopyInto(engine, bloom.screenTexture, engine.width, engine.height);
    }
    if (EffectEntry(engine, bloom.targetTexture)) AddOverWindow(engine, bloom.targetTexture);
}

// Bloom, after the swap in full-screen mode: the bright parts of the frame just captured,
// blurred into the render target for the next frame's composite. Draws in the corner
// (off-screen, or the back buffer's, which the next frame clears); leaves the window's viewport, blending off, depth test on.
void BloomAfterSwap(Engine& engine) {
    Bloom& bloom = *engine.bloom;
    if (!bloom.active || !engine.HasContext()) return;
    const TextureEntry* screen = EffectEntry(engine, bloom.screenTexture);
    const TextureEntry* target = EffectEntry(engine, bloom.targetTexture);
    if (!screen || !target) return;
    MultisampleOff multisample(engine);
    glEnable(GL_TEXTURE_2D);
    {
        DrawInCorner corner(engine, bloom.corner, target->width);
        IdentityMatrices identity;
        glViewport(0, 0, target->width, target->height);
        glDisable(GL_DEPTH_TEST);
        glFrontFace(GL_CW);
        // Only the window's corner of the capture holds the frame.
        BrightAndBlur(engine, bloom, bloom.screenTexture, float(engine.width) / float(screen->width),
                      float(engine.height) / float(screen->height));
    }
    RestoreBlending();
    glViewport(0, 0, engine.width, engine.height);
}
