/*
 * Turns a view of the scene into a blurred texture and adds it over the window. RenderIntoTarget
 * draws the view into a square at the lower left of the current framebuffer, which is an offscreen
 * one while a DrawInCorner lives; CopyInto moves that square into a texture, and BrightPass and
 * ShiftedCopyBlur work on it. The blur uses the square as scratch space, so FinishTargetView may
 * restore the window's viewport only after it. AddOverWindow then stretches the texture over the
 * window. The small guard types change GL state in their constructors and put it back when they go
 * out of scope.
 */
#include "effects/screen_passes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/camera.h"
#include "core/engine.h"
#include "effects/stereo.h"
#include "platform/gl_extensions.h"

namespace {
// Every attribute group but multisampling: what the bright pass saves and restores.
constexpr GLbitfield kAllPassAttribs = 0xFFFFF;

// True when the viewport is exactly width x height at the origin, so that one texel of a
// width x height texture drawn over it covers one pixel.
bool ViewportIs(int width, int height) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height;
}

// Switches the bound texture to nearest sampling for its lifetime when `on`, then puts its own
// filters back.
struct UnfilteredWhileShifting {
    explicit UnfilteredWhileShifting(bool on) : on(on) {
        if (!on) return;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    ~UnfilteredWhileShifting() {
        if (!on) return;
        // Bound again first, because filters belong to the texture bound at the time and other
        // binds may have happened since the constructor.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    }
    UnfilteredWhileShifting(const UnfilteredWhileShifting&) = delete;
    UnfilteredWhileShifting& operator=(const UnfilteredWhileShifting&) = delete;
    const bool on;
    GLint texture = 0, minFilter = GL_LINEAR, magFilter = GL_LINEAR;
};

// One row of shifted copies, sideways or upright, starting from a fresh modelview.
void DrawCopies(const CopySpan& span, float step, bool upright) {
    // The translations add up from copy to copy. With 4 copies, centre 1 and first 0, the quads
    // land at -1, 0, 1 and 2 steps.
    glLoadIdentity();
    const float start = float(span.first - span.centre) * step;
    glTranslatef(upright ? 0.0f : start, upright ? start : 0.0f, 0.0f);
    for (int i = 0; i < span.count; ++i) {
        DrawFullQuad();
        glTranslatef(upright ? 0.0f : step, upright ? step : 0.0f, 0.0f);
    }
}
}

// Without a context the GL names are only forgotten. Either way the record ends up empty, so the
// next DrawInCorner makes new buffers.
void CornerTarget::Release(const Engine& engine) {
    if (engine.HasContext()) FreeOffscreenBuffers(buffers);
    buffers = OffscreenBuffers{};
    edge = 0;
}

DrawInCorner::DrawInCorner(const Engine& engine, CornerTarget& corner, int edge) {
    if (!glExtensions.framebufferObjects || !engine.HasContext()) return;
    // Buffers are kept between frames and remade only when the edge changes. After a failure
    // `corner.edge` stays 0, so a later call with a usable edge tries again, and drawing meanwhile
    // goes to the framebuffer already bound.
    if (corner.buffers.framebuffer == 0 || corner.edge != edge) {
        corner.Release(engine);
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        if (edge < 1 || edge > largest || !MakeOffscreenBuffers(edge, GL_RGBA8, corner.buffers)) return;
        corner.edge = edge;
    }
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, corner.buffers.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // glCopyTexSubImage2D takes its pixels from the read buffer, so CopyInto depends on this as
    // much as drawing depends on the line before.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    offscreen = true;
}

DrawInCorner::~DrawInCorner() {
    if (!offscreen) return;
    // The window's framebuffer has to be bound first: GL_BACK is no valid buffer of a framebuffer
    // object.
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

MultisampleOff::MultisampleOff(const Engine& engine) : multisample(engine.multisample != 0) {
    if (multisample) glDisable(GL_MULTISAMPLE_ARB);
}

// Goes by the engine's setting, not by the state found, so an inner guard of two nested ones would
// switch multisampling on again too early.
MultisampleOff::~MultisampleOff() {
    if (multisample) glEnable(GL_MULTISAMPLE_ARB);
}

WholeWindowInStereo::WholeWindowInStereo(const Engine& engine) : stereo(engine.stereo != 0) {
    if (!stereo) return;
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, engine.width, engine.height);
}

WholeWindowInStereo::~WholeWindowInStereo() {
    if (stereo) glPopAttrib();
}

// Index 0 counts as "no texture", like a negative one, so slot 0 of the table can't be used for an
// effect.
const TextureEntry* EffectEntry(const Engine& engine, int index) {
    if (index <= 0 || index >= kTextureSlots) return nullptr;
    const TextureEntry& entry = engine.textures.entries[index];
    return entry.inUse ? &entry : nullptr;
}

void BindEffectTexture(const Engine& engine, int index) {
    if (const TextureEntry* entry = EffectEntry(engine, index)) glBindTexture(GL_TEXTURE_2D, entry->glName);
}

void DrawFullQuad() { DrawQuad(1.0f, 1.0f, 1.0f, 1.0f); }

// `u` and `v` are the texture coordinates at the right and top edges: 0.5 and 1 show the left half
// of the texture. The corners run clockwise, which AddOverWindow relies on when it culls back
// faces.
void DrawQuad(float sx, float sy, float u, float v) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, v);
    glVertex2f(-sx, sy);
    glTexCoord2f(u, v);
    glVertex2f(sx, sy);
    glTexCoord2f(u, 0.0f);
    glVertex2f(sx, -sy);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-sx, -sy);
    glEnd();
}

void CopyInto(const Engine& engine, int index, int width, int height) {
    const TextureEntry* entry = EffectEntry(engine, index);
    if (!entry) return;
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    // Clipped to the texture, since GL rejects a copy that reaches past its edges and would then
    // copy nothing.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min<int>(width, entry->width),
                        std::min<int>(height, entry->height));
}

void ClearArea(int width, int height, bool black) {
    GLfloat sceneClear[4] = {0, 0, 0, 0};
    if (black) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, sceneClear);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // glClear ignores the viewport; only the scissor box keeps the rest of the buffer intact.
    glScissor(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (black) glClearColor(sceneClear[0], sceneClear[1], sceneClear[2], sceneClear[3]);
}

void RestoreBlending() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

CopySpan VisibleCopies(int copies, float step) {
    CopySpan span;
    // A target width of 0 makes the step infinite, or NaN when the offset is 0 too.
    if (copies <= 0 || !std::isfinite(step)) return span;
    span.centre = (copies - 1) / 2;
    // In 64 bits, because centre plus farthest can pass the int range when `copies` is near its
    // maximum.
    std::int64_t first = 0, last = std::int64_t(copies) - 1;
    const double reach = std::fabs(double(step));
    if (reach > 0.0) {
        // The quad is two units wide: a copy k steps out covers part of the viewport only
        // while |k| x reach < 2.
        const double limit = std::min(2.0 / reach, double(copies));
        // Strictly less than the limit: 9 copies at step 0.5 give centre 4 and limit 4, so
        // farthest is 3 and copies 1 to 7 remain. A copy 4 steps out would only touch the edge.
        const std::int64_t farthest = std::int64_t(std::ceil(limit)) - 1;
        first = std::max<std::int64_t>(first, span.centre - farthest);
        last = std::min<std::int64_t>(last, span.centre + farthest);
    }
    // Copies that all sit in one place add the same amount to a pixel every time, at least one
    // level where they change it at all: a channel of 8 (even 10) bits is full after 1,023.
    const std::int64_t most = reach > 0.0 ? kMaxCopies : kMaxStackedCopies;
    // When the cap applies, copies are kept from `first` on and dropped at the far end.
    const std::int64_t count = std::min<std::int64_t>(last - first + 1, most);
    span.first = int(first);
    span.count = int(std::max<std::int64_t>(count, 0));
    return span;
}

// Blurs sideways, copies the result back, then blurs that upright, so 4 copies cost 8 quads
// instead of 16. The texture must already hold the picture, and the caller must have blending and
// texturing on, the modelview matrix current and the viewport over the target.
void ShiftedCopyBlur(const Engine& engine, int index, int copies, int offset, float alpha,
                     CopySampling sampling) {
    const TextureEntry* target = EffectEntry(engine, index);
    if (!target) return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBindTexture(GL_TEXTURE_2D, target->glName);
    // Computed from the width for both directions; targets are square.
    const float step = 1.0f / float(target->width) * float(offset);
    const CopySpan span = VisibleCopies(copies, step);
    // A viewport of `width` pixels spans two units, so a step is offset / 2 pixels: offset 2 at
    // width 512 moves by exactly one. Even offsets thus hit texel centres, where nearest sampling
    // gives the same result as linear.
    UnfilteredWhileShifting unfiltered(sampling == CopySampling::Fastest && offset % 2 == 0 &&
                                       ViewportIs(target->width, target->height));
    ClearArea(target->width, target->height, true);
    DrawCopies(span, step, false);
    CopyInto(engine, index, target->width, target->height);
    // The copies are added to what is there, so the sideways result must go before the upright row
    // starts.
    ClearArea(target->width, target->height, true);
    DrawCopies(span, step, true);
    CopyInto(engine, index, target->width, target->height);
}

// With a threshold of 0.5, a channel of 0.8 becomes 0.6 and one of 0.4 becomes 0.
void BrightPass(const Engine& engine, int index, const float threshold[4], float u, float v) {
    AttribScope saved(kAllPassAttribs);
    BindEffectTexture(engine, index);
    // (texel - threshold) x 2 per channel; GL clamps the result to 0..1.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, threshold);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    DrawQuad(1.0f, 1.0f, u, v);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void RenderIntoTarget(Engine& engine, int edge, bool black, void (*draw)(Engine&)) {
    const std::int16_t width = engine.width, height = engine.height;
    // The window's aspect ratio is kept, so the square holds the whole view squeezed, and
    // stretching it over the window undoes that.
    SetViewportSize(engine, AspectRatio(width, height), edge, edge);   // width, height = edge
    ClearArea(edge, edge, black);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (engine.stereo) {
        // The halves follow from `width`, which is the corner's edge here.
        ApplyEyeView(engine, true);
        draw(engine);
        ApplyEyeView(engine, false);
        draw(engine);
        // Back to the whole square after the two eye halves, for the passes that follow.
        glViewport(0, 0, edge, edge);
    } else {
        ApplyView(engine);
        UpdateFrustum(engine);   // objects are culled against this view
        draw(engine);
    }
    // Only the engine's fields return to the window size here; the GL viewport stays on the square
    // until FinishTargetView, which reads these fields.
    engine.width = width;
    engine.height = height;
}

void FinishTargetView(Engine& engine) { SetViewportSize(engine, 0.0f, engine.width, engine.height); }

void AddOverWindow(const Engine& engine, int index) {
    WholeWindowInStereo whole(engine);
    MultisampleOff multisample(engine);
    glEnable(GL_TEXTURE_2D);
    IdentityMatrices identity;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    // White, so that modulating leaves the texture's own colours unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    BindEffectTexture(engine, index);
    DrawFullQuad();
    RestoreBlending();
}
