#include "effects/screen_effects.h"

#include <GL/gl.h>

#include "core/engine.h"
#include "effects/screen_passes.h"

// Fade, frame end (after the viewport is back on the whole window, before the HUD): a quad of
// `fadeColor` over everything, then one step of its alpha when 21 ms or more have passed since
// the last step. The fade ends once the alpha leaves (0, 1), so the next "fade" can start one.
// Leaves blending off, depth testing on and 2D texturing off.
void DrawFadeOverlay(Engine& engine) {
    if (!engine.fadeActive || !engine.HasContext()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    {
        IdentityMatrices identity;
        glColor4fv(engine.fadeColor);
        DrawFullQuad();
    }
    // The tick is the frame's, so there is at most one step per frame.
    if (engine.frameTick > engine.fadeNextTick + 10u) {
        engine.fadeNextTick = engine.frameTick + 10u;
        engine.fadeColor[3] += engine.fadeStep;
        if (engine.fadeColor[3] <= 0.0f || engine.fadeColor[3] >= 1.0f) engine.fadeActive = 0;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
