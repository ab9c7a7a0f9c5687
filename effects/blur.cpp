#include "effects/screen_effects.h"

#include <GL/gl.h>

#include <climits>

#include "assets/texture_table.h"
#include "core/engine.h"
#include "effects/screen_passes.h"
#include "effects/screen_textures.h"

// Blur background, frame start (right after the frame's clear): the last capture, tinted by
// `color` and scaled about the centre by `scale`, under everything the scene draws. Leaves
// depth testing and blending on.
void BlurPrePass(Engine& engine) {
    const Blur& blur = *engine.blur;
    if (!blur.active || !engine.HasContext()) return;
    const TextureEntry* capture = EffectEntry(engine, blur.captureTexture);
    if (!capture) return;   // nothing captured yet
    MultisampleOff multisample(engine);
    WholeWindowInStereo whole(engine);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    {
        IdentityMatrices identity;
        glBindTexture(GL_TEXTURE_2D, capture->glName);
        glColor4fv(blur.color);
        // The frame fills the capture's lower-left corner only.
        DrawQuad(blur.scale[0], blur.scale[1], float(engine.width) / float(capture->width),
                 float(engine.height) / float(capture->height));
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

// Blur capture, frame end: every `duration` frames the finished frame is copied for the next
// frames' background. Leaves blending off.
void BlurPostPass(Engine& engine) {
    Blur& blur = *engine.blur;
    if (!blur.active || !engine.HasContext()) return;
    if (blur.frameCounter < INT_MAX) ++blur.frameCounter;
    if (blur.frameCounter < blur.duration) return;
    WholeWindowInStereo whole(engine);
    MultisampleOff multisample(engine);
    const Provided capture = ProvideScreenTexture(engine, blur.captureTexture, -1, GL_CLAMP_TO_EDGE);
    if (capture == Provided::TooLarge) {
        blur.active = false;
        ReportWindowTooLarge(engine, "blur");
        return;
    }
    if (capture == Provided::TableFull) return;   // tried again at the next frame
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    CopyInto(engine, blur.captureTexture, engine.width, engine.height);
    blur.frameCounter = 0;
}
