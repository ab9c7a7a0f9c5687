#include "effects/lens_flares.h"

#include <GL/gl.h>

#include <cmath>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "platform/gl_scopes.h"
#include "platform/numeric.h"
#include "platform/ticks.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

void InitFlare(Engine& engine, LensFlare& flare, const float* args) {
    flare.object = TruncToInt(args[0]);
    flare.nextImageTick = flare.nextVisibilityTick = int(engine.frameTick + 10);
}

namespace {
// The interval is in milliseconds and the step spreads one full fade over 255 of them. Without a
// positive interval there is no step to compute: the levels then move at every draw by the step
// they had.
void SetFadeSpeed(LensFlare& f, const float* args) {
    const std::int16_t interval = Int16(args, 1);
    if (interval <= 0) {
        f.visibilityInterval = 0;
        return;
    }
    f.visibilityInterval = interval;
    f.visibilityStep = std::int16_t(255 / interval);
}

void AddImage(LensFlare& f, const float* args) {
    if (f.imageCount >= kEmitPoints) return;
    f.images[std::size_t(f.imageCount)] = std::int16_t(Int(args, 1));
    ++f.imageCount;
    f.imageIndex = 0;
}

using FlareRun = void (*)(LensFlare& flare, const float* args);

// Matched in this order, the first keyword found in the name wins ("offset" before "set").
// args[0] is the slot.
const CommandRow<FlareRun> kFlareRows[] = {
    {"active", [](LensFlare& f, const float* a) { f.active = Int(a, 1) != 0; }},
    {"test", [](LensFlare& f, const float* a) {
         if (Int(a, 1) >= 0 && Int(a, 1) <= 2) f.test = Int(a, 1);
     }},
    {"speed", SetFadeSpeed},
    {"color", [](LensFlare& f, const float* a) {
         for (int c = 0; c < 4; ++c) f.color[c] = a[1 + c];
     }},
    {"size", [](LensFlare& f, const float* a) { f.size = a[1]; }},
    {"texture", AddImage},
    {"change", [](LensFlare& f, const float* a) { f.imageInterval = Int16(a, 1); }},
    {"position", [](LensFlare& f, const float* a) {
         f.position[0] = a[1];
         f.position[1] = a[2];
         f.position[2] = -a[3];
     }},
    {"add", AddEmitPoint<LensFlare, kEmitPoints>},
    {"offset", SetEmitOffset<LensFlare>},
    {"lens", [](LensFlare& f, const float* a) {
         f.lensIntensity = a[1];
         f.glare = a[2];
         f.segments = Int16(a, 3);
         f.solidDiscs = a[4] != 0.0f;
     }},
    {"set", [](LensFlare& f, const float* a) { f.preset = Int16(a, 1); }},
};
}

int FlareCommand(LensFlare& flare, const char* name, const float* args) {
    const auto* row = FirstKeyword(kFlareRows, name);
    if (!row) return 1;
    row->run(flare, args);
    return 0;
}

namespace {
constexpr float kTwoPi = 6.2831855f;

// The rim angles of a lens disc. The angle is summed in 32-bit floats on purpose: the rounding
// decides whether the last wedge closes (6 segments close, 4 leave it open), and scenes were
// made looking at that.
template <class Visit>
void ForEachRimAngle(int segments, Visit visit) {
    if (segments <= 0) return;   // a negative step would never reach 2 pi
    const float step = kTwoPi / float(segments);
    for (float t = 0.0f; t < kTwoPi; t += step) visit(t);
}

// The discs of every preset, grouped so that preset 0 is preset 4 followed by preset 1.
const LensDisc kDiscs[] = {
    // Preset 4, in the flare's colour.
    {0.7f, 0.2f, {}, true}, {0.4f, 0.4f, {}, true}, {0.2f, 0.5f, {}, true}, {-0.2f, 0.3f, {}, true},
    {-0.6f, 0.4f, {}, true}, {-0.8f, 0.6f, {}, true}, {-1.2f, 0.3f, {}, true},
    // Preset 1.
    {0.6f, 0.3f, {1.0f, 0.3f, 0.3f}}, {0.3f, 0.6f, {0.8f, 0.8f, 0.3f}}, {-0.1f, 0.4f, {0.3f, 1.0f, 0.3f}},
    {-0.4f, 0.2f, {0.3f, 0.8f, 0.8f}}, {-0.7f, 0.5f, {0.3f, 0.3f, 1.0f}}, {-0.9f, 0.5f, {0.8f, 0.3f, 0.8f}},
    {1.4f, 0.2f, {0.3f, 0.3f, 0.8f}}, {1.8f, 0.4f, {0.3f, 0.3f, 0.8f}},
    // Preset 2.
    {0.5f, 0.6f, {0.2f, 0.8f, 1.0f}}, {-0.1f, 0.3f, {0.2f, 0.8f, 1.0f}}, {-0.5f, 0.3f, {0.2f, 0.8f, 1.0f}},
    {-0.9f, 0.6f, {0.2f, 0.8f, 1.0f}}, {1.2f, 0.3f, {0.2f, 0.8f, 1.0f}}, {1.4f, 0.6f, {0.2f, 0.8f, 1.0f}},
    {0.7f, 0.3f, {1.0f, 1.0f, 0.5f}}, {-1.1f, 0.3f, {1.0f, 1.0f, 0.5f}}, {-1.0f, 1.0f, {1.0f, 1.0f, 0.4f}},
    // Preset 3, in the flare's colour; it sets the flare's solid-disc switch as it goes.
    {-1.0f, 0.6f, {}, true, 0}, {-0.8f, 0.4f, {}, true, 0}, {-0.6f, 0.6f, {}, true, 1}, {0.4f, 0.6f, {}, true, 0},
    {0.2f, 0.8f, {}, true, 0}, {0.3f, 0.6f, {}, true, 1}, {1.2f, 0.4f, {}, true, 0},
    // Preset 5, likewise.
    {-1.0f, 1.0f, {0.4f, 0.4f, 0.6f}, false, 0}, {-0.6f, 0.5f, {0.3f, 0.5f, 0.2f}, false, 0},
    {-0.3f, 0.4f, {0.0f, 0.0f, 1.0f}, false, 1}, {-0.25f, 0.2f, {0.3f, 0.5f, 0.2f}, false, 0},
    {0.0f, 0.4f, {0.7f, 0.5f, 0.2f}, false, 0}, {0.1f, 0.6f, {0.7f, 0.5f, 0.2f}, false, 1},
    {0.2f, 0.1f, {0.7f, 0.5f, 0.2f}, false, 0}, {0.5f, 0.2f, {0.7f, 0.5f, 0.2f}, false, 0},
    {0.7f, 0.1f, {0.2f, 0.5f, 0.7f}, false, 0}, {1.7f, 0.3f, {0.4f, 0.4f, 0.6f}, false, 0},
};

struct DiscRange {
    int first, count;
};
const DiscRange kPresets[] = {{0, 15}, {7, 8}, {15, 9}, {24, 7}, {0, 7}, {31, 10}};
}

const LensDisc* LensPreset(int preset, int& count) {
    if (preset < 0 || preset >= int(sizeof kPresets / sizeof kPresets[0])) {
        count = 0;
        return nullptr;
    }
    count = kPresets[preset].count;
    return &kDiscs[kPresets[preset].first];
}

int LensRimVertexCount(int segments) {
    int count = 0;
    ForEachRimAngle(segments, [&](float) { ++count; });
    return count;
}

namespace {
struct WindowPoint {
    double x = 0, y = 0, z = 0;
};

// `p` under the current modelview and projection into window coordinates of the engine's
// viewport, as gluProject computes them. False for a point on or behind the eye plane (clip
// w <= 0), whose projection would come out mirrored.
bool ProjectToWindow(const Engine& engine, const float p[3], WindowPoint& out) {
    double mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    double eye[4], clip[4];
    for (int r = 0; r < 4; ++r) eye[r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
    for (int r = 0; r < 4; ++r) clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
    if (!(clip[3] > 0.0)) return false;
    const std::int32_t* vp = engine.viewport;
    out.x = vp[0] + (clip[0] / clip[3] + 1.0) * vp[2] / 2.0;
    out.y = vp[1] + (clip[1] / clip[3] + 1.0) * vp[3] / 2.0;
    out.z = (clip[2] / clip[3] + 1.0) / 2.0;
    return true;
}

// The depth read-back test: visible when the depth buffer at the point's pixel is not nearer
// than the point. The opaque pass filled the buffer and flares write no depth, so scene geometry
// alone hides a flare. A point that does not project into the view is hidden without a read:
// GL would return nothing for a pixel outside the window.
bool DepthVisible(const Engine& engine, const float p[3]) {
    WindowPoint w;
    if (!ProjectToWindow(engine, p, w)) return false;
    const int x = TruncToInt(w.x), y = TruncToInt(w.y);
    const std::int32_t* vp = engine.viewport;
    if (x < vp[0] || y < vp[1] || x >= vp[0] + vp[2] || y >= vp[1] + vp[3]) return false;
    if (x < 0 || y < 0 || x >= engine.width || y >= engine.height) return false;
    float depth = 0.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth >= w.z;
}

void StepVisibility(LensFlare& f, int point, bool visible) {
    std::int16_t& level = f.visibility[std::size_t(point)];
    if (visible && level < 255)
        level = std::int16_t(level + f.visibilityStep);
    else if (!visible && level > 0)
        level = std::int16_t(level - f.visibilityStep);
}

void AdvanceImage(LensFlare& f, std::uint32_t frameTick) {
    if (f.imageInterval == 0 || !TickPassed(frameTick, f.nextImageTick)) return;
    ++f.imageIndex;
    // An empty list keeps index 0, which names entry 0 like a flare without images.
    if (f.imageIndex >= f.imageCount) f.imageIndex = 0;
    f.nextImageTick = int(frameTick + std::uint32_t(f.imageInterval));
}

// An image outside the texture table shows entry 0, as a flare without images does.
void BindFlareImage(const Engine& engine, const LensFlare& f) {
    const int slot = f.imageIndex >= 0 && f.imageIndex < kEmitPoints ? f.imageIndex : 0;
    int index = f.images[std::size_t(slot)];
    if (!IsTextureIndex(index)) index = 0;
    glBindTexture(GL_TEXTURE_2D, engine.textures.entries[std::size_t(index)].glName);
}

void DrawDisc(const LensFlare& f, const LensDisc& disc, float nx, float ny, float intensity) {
    const float* rgb = disc.flareColor ? f.color : disc.color;
    const float cx = nx * disc.place, cy = ny * disc.place;
    const float reach = disc.radius * intensity;
    const float lit[4] = {rgb[0], rgb[1], rgb[2], intensity * 0.5f};
    const float dark[4] = {0, 0, 0, 0};
    glBegin(GL_TRIANGLE_FAN);
    glColor4fv(f.solidDiscs ? lit : dark);
    glVertex2f(cx, cy);
    glColor4fv(f.solidDiscs ? dark : lit);
    ForEachRimAngle(f.segments, [&](float t) { glVertex2f(cx + std::sin(t) * reach, cy + std::cos(t) * reach); });
    glEnd();
}

void DrawDiscs(LensFlare& f, float nx, float ny, float intensity) {
    int count = 0;
    const LensDisc* discs = LensPreset(f.preset, count);
    for (int i = 0; i < count; ++i) {
        if (discs[i].solid >= 0) f.solidDiscs = discs[i].solid != 0;
        DrawDisc(f, discs[i], nx, ny, intensity);
    }
}

// Lens elements: untextured, in normalised device coordinates, along the line from the light's
// projection through the screen centre. Expects the flare quad drawn and the image bound; leaves
// depth testing and shading as it found them, 2D texturing on and the image bound again.
void DrawLensElements(Engine& engine, LensFlare& f) {
    // A view rendered into a texture gets the quad but no lens: the lens belongs to the camera.
    if (engine.offscreenPass) return;
    WindowPoint w;
    const std::int32_t* vp = engine.viewport;
    if (vp[2] <= 0 || vp[3] <= 0 || !ProjectToWindow(engine, f.position, w)) return;
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint shading = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    glFrontFace(GL_CW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    {
        IdentityMatrices identity;
        const float nx = float((w.x - vp[0]) / vp[2] * 2.0 - 1.0);
        const float ny = float((w.y - vp[1]) / vp[3] * 2.0 - 1.0);
        // Largest at the centre, 0 at distance 1.2 and negative beyond, which turns the discs
        // inside out and makes them vanish under the additive blend.
        const float intensity = (1.2f - std::sqrt(nx * nx + ny * ny)) * f.color[3] * f.lensIntensity;
        if (f.glare != 0.0f) {
            glColor4f(f.color[0], f.color[1], f.color[2], f.glare * intensity);
            glBegin(GL_QUADS);
            glVertex3f(-1, 1, 0);
            glVertex3f(1, 1, 0);
            glVertex3f(1, -1, 0);
            glVertex3f(-1, -1, 0);
            glEnd();
        }
        DrawDiscs(f, nx, ny, intensity);
    }
    glShadeModel(GLenum(shading));
    if (depthTest) glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    BindFlareImage(engine, f);
}

// The quad's image is upside down compared with a particle's: flare images are made for it.
void DrawFlareQuad(Engine& engine, const float p[3], const float right[3], const float up[3]) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(p[0] - right[0] + up[0], p[1] - right[1] + up[1], p[2] - right[2] + up[2]);
    glTexCoord2f(1, 0);
    glVertex3f(p[0] + right[0] + up[0], p[1] + right[1] + up[1], p[2] + right[2] + up[2]);
    glTexCoord2f(1, 1);
    glVertex3f(p[0] + right[0] - up[0], p[1] + right[1] - up[1], p[2] + right[2] - up[2]);
    glTexCoord2f(0, 1);
    glVertex3f(p[0] - right[0] - up[0], p[1] - right[1] - up[1], p[2] - right[2] - up[2]);
    glEnd();
    engine.triangleCount += 2;
}

// The quad at `position` with alpha `v`, then its lens elements.
void DrawAt(Engine& engine, LensFlare& f, const float right[3], const float up[3], float v) {
    f.color[3] = v;
    glColor4fv(f.color);
    DrawFlareQuad(engine, f.position, right, up);
    if (f.lensIntensity != 0.0f) DrawLensElements(engine, f);
}

// True when this frame steps the visibility levels; moves the next step time on.
bool VisibilityDue(LensFlare& f, std::uint32_t now) {
    if (!TickPassed(now, f.nextVisibilityTick)) return false;
    f.nextVisibilityTick = int(now + std::uint32_t(f.visibilityInterval));
    return true;
}

// Whether the flare is drawn at all this frame, and with which test: a view rendered into a
// texture has no read-back, so there a fading flare is depth-tested instead (its stored mode
// stays).
bool Shown(const Engine& engine, const LensFlare& f, int& test) {
    if (!f.active) return false;
    if (f.object == -1 && f.test != 0 && !PointInFrustum(engine, f.position[0], f.position[1], f.position[2]))
        return false;
    test = engine.offscreenPass && f.test == 2 ? 1 : f.test;
    return true;
}

// Steps the visibility levels of a fading flare when its interval has passed: up a step where
// the depth buffer shows the point, down a step where it hides it. An attached flare steps all
// its points in the frame that finds the interval elapsed. The depth is read only when a step is
// due: any other read would go unused, and each one waits for the frame drawn so far.
void Fade(Engine& engine, LensFlare& f, std::uint32_t now) {
    if (f.object == -1) {
        if (VisibilityDue(f, now)) StepVisibility(f, 0, DepthVisible(engine, f.position));
        return;
    }
    const SceneObject* object = EmittingObject(engine, f.object);
    if (!object) return;
    const ObjectTransform placed(engine, *object);
    bool stepNow = false;
    for (int k = 0; k < f.emitCount; ++k) {
        if (!EmitPointPosition(*object, f.emitPoints[std::size_t(k)], f.emitOffsets[std::size_t(k)].data(), f.position))
            continue;
        if (VisibilityDue(f, now)) stepNow = true;
        if (stepNow) StepVisibility(f, k, DepthVisible(engine, f.position));
    }
}

// The quad's alpha at point `k`: the visibility level of a fading flare, full otherwise. 0 means
// the point is not drawn.
float Alpha(const LensFlare& f, int test, int k) {
    return test == 2 ? float(f.visibility[std::size_t(k)]) / 255.0f : 1.0f;
}

void DrawFree(Engine& engine, LensFlare& f, int test) {
    const float v = Alpha(f, test, 0);
    if (v == 0.0f) return;
    float right[3], up[3];
    BillboardAxes(f.size, right, up);
    DrawAt(engine, f, right, up, v);
}

// One flare per usable emission point, in the object's space.
void DrawAttached(Engine& engine, LensFlare& f, int test) {
    const SceneObject* object = EmittingObject(engine, f.object);
    if (!object) return;
    const ObjectTransform placed(engine, *object);
    float right[3], up[3];
    BillboardAxes(f.size, right, up);
    for (int k = 0; k < f.emitCount; ++k) {
        if (!EmitPointPosition(*object, f.emitPoints[std::size_t(k)], f.emitOffsets[std::size_t(k)].data(), f.position))
            continue;
        const float v = Alpha(f, test, k);
        if (v != 0.0f) DrawAt(engine, f, right, up, v);
    }
}

// Expects the additive pass state (depth test on, depth writes off, additive blending, clockwise
// front faces). Leaves depth testing on and the flare's image bound.
void DrawFlare(Engine& engine, LensFlare& f) {
    int test = 0;
    if (!Shown(engine, f, test)) return;
    AdvanceImage(f, engine.frameTick);
    if (test != 1) glDisable(GL_DEPTH_TEST);
    BindFlareImage(engine, f);
    if (f.object == -1)
        DrawFree(engine, f, test);
    else
        DrawAttached(engine, f, test);
    glEnable(GL_DEPTH_TEST);
}
}

// Flare pass, inside the additive pass before the particles, in slot order. Every depth read of
// the frame is taken before the first flare quad: flares write no depth, so the reads see the
// same buffer either way, and a read that follows a draw must wait for that draw to finish.
// Fading runs on the system clock, so it keeps its pace when frames are paced or skipped.
void DrawFlares(Engine& engine) {
    if (!engine.HasContext()) return;
    const std::uint32_t now = TickCount();
    for (int slot = 0; slot < engine.flares.count; ++slot) {
        LensFlare* flare = engine.flares.At(slot);
        int test = 0;
        if (flare && Shown(engine, *flare, test) && test == 2) Fade(engine, *flare, now);
    }
    for (int slot = 0; slot < engine.flares.count; ++slot)
        if (LensFlare* flare = engine.flares.At(slot)) DrawFlare(engine, *flare);
}

KeywordList FlareKeywords() { return KeywordsOf(kFlareRows); }
