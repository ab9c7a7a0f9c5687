#include "lighting/radiosity_sampling.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/camera.h"
#include "core/engine.h"
#include "core/scene_passes.h"
#include "lighting/radiosity.h"
#include "lighting/radiosity_layout.h"
#include "platform/gl_extensions.h"
#include "platform/gl_scopes.h"
#include "platform/ticks.h"
#include "scene/scene_object.h"

namespace {
// Clears colour, depth and stencil of the square at the origin only: a sample or a lightmap
// never pays for clearing the rest of the target.
void ClearSquare(int edge) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, edge, edge);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// A view straight up or down would make the look-at's up vector parallel to the view and the
// matrix degenerate (every floor and ceiling sample black); such views turn the up vector to
// -z. The mask is symmetric, so the sample's average does not change.
void LookUpVector(const float from[3], const float to[3], double up[3]) {
    const double d[3] = {double(to[0]) - from[0], double(to[1]) - from[1], double(to[2]) - from[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const bool vertical = length > 0.0 && std::fabs(d[1] / length) > 0.999;
    up[0] = 0.0;
    up[1] = vertical ? 0.0 : 1.0;
    up[2] = vertical ? -1.0 : 0.0;
}

// Mask: the "lambert" image's alpha darkens the sample view by direction. Expects the scene
// drawn under the sample view; draws one screen quad in front of everything with identity
// matrices, and leaves blending on and the depth test off for the closing switches.
void DrawMask(const Engine& engine, const Radiosity& radiosity) {
    IdentityMatrices identity;
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, engine.textures.entries[radiosity.maskTexture].glName);
    glFrontFace(GL_CW);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCallList(radiosity.maskList);
    glFrontFace(GL_CCW);
}

// One sample view from `corner` towards `target`. Expects the sample view's projection and
// viewport; leaves texturing, depth test and culling on, blending off and depth writes on. The
// camera fields keep the view, as the frame after the calculation shows.
void RenderSample(Engine& engine, const Radiosity& radiosity, const float corner[3], const float target[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        engine.cameraPosition[axis] = corner[axis];
        engine.cameraRotation[axis] = target[axis];
    }
    glPushMatrix();
    ClearSquare(radiosity.sampleSize);
    glLoadIdentity();
    double up[3];
    LookUpVector(corner, target, up);
    gluLookAt(corner[0], corner[1], corner[2], target[0], target[1], target[2], up[0], up[1], up[2]);
    UpdateFrustum(engine);
    {
        // Only the pass flag is put back, not the camera as an OffscreenView would: the last
        // sample's camera stays for the next frame.
        const OffscreenPassScope offscreen(engine);
        DrawScenePasses(engine);
    }
    const bool masked = radiosity.maskAvailable && radiosity.maskList != 0 &&
                        engine.textures.At(radiosity.maskTexture) && engine.textures.entries[radiosity.maskTexture].inUse;
    if (masked) DrawMask(engine, radiosity);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

// The view just drawn as one sample: the channel averages over every pixel, then amplified
// and clamped.
void ReadSample(const Radiosity& radiosity, std::uint8_t sample[3]) {
    const int edge = radiosity.sampleSize;
    std::uint8_t* pixels = radiosity.readback.data.get();
    ReadSquare(edge, pixels);
    const std::size_t count = std::size_t(edge) * std::size_t(edge);
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        sum[0] += pixels[3 * i];
        sum[1] += pixels[3 * i + 1];
        sum[2] += pixels[3 * i + 2];
    }
    const float average[3] = {float(sum[0]) / float(count), float(sum[1]) / float(count),
                              float(sum[2]) / float(count)};
    StoreSample(average, radiosity.darkLevel, radiosity.litPower, sample);
}

void Midpoint(const float a[3], const float b[3], float m[3]) {
    for (int axis = 0; axis < 3; ++axis) m[axis] = (a[axis] + b[axis]) / 2.0f;
}

// Paints one cell triangle with the next three samples as its corner colours, then its four
// halves (integer midpoints) at one level less; finer levels paint over coarser ones.
void PaintTriangle(const int v0[2], const int v1[2], const int v2[2], int level, const std::uint8_t* samples,
                   std::uint64_t count, std::uint64_t& next) {
    if (next + 3 > count) return;
    const int* corners[3] = {v0, v1, v2};
    for (const int* corner : corners) {
        glColor3ubv(samples + 3 * next++);
        glVertex2i(corner[0], corner[1]);
    }
    if (level - 1 < 1) return;
    const int m01[2] = {(v0[0] + v1[0]) / 2, (v0[1] + v1[1]) / 2};
    const int m02[2] = {(v0[0] + v2[0]) / 2, (v0[1] + v2[1]) / 2};
    const int m12[2] = {(v1[0] + v2[0]) / 2, (v1[1] + v2[1]) / 2};
    PaintTriangle(v0, m01, m02, level - 1, samples, count, next);
    PaintTriangle(v1, m12, m01, level - 1, samples, count, next);
    PaintTriangle(v2, m02, m12, level - 1, samples, count, next);
    PaintTriangle(m01, m12, m02, level - 1, samples, count, next);
}
}

// GL's default pack alignment of 4 would pad rows whose length is not a multiple of 4 and
// write past `pixels`.
void ReadSquare(int edge, std::uint8_t* pixels) {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, edge, edge, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

bool SampleSizesUsable(int sampleSize, int lightmapSize, std::string& why) {
    char line[160];
    if (sampleSize < 1 || lightmapSize < 1) {
        std::snprintf(line, sizeof line, "sample size %d and lightmap size %d must both be at least 1", sampleSize,
                      lightmapSize);
        why = line;
        return false;
    }
    GLint limits[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits);
    const int edge = std::max(sampleSize, lightmapSize);
    if (edge > limits[0] || edge > limits[1]) {
        std::snprintf(line, sizeof line, "size %d is above GL's largest viewport (%d x %d)", edge, limits[0], limits[1]);
        why = line;
        return false;
    }
    // Colour and depth-stencil, four bytes each per pixel.
    if (std::uint64_t(edge) * std::uint64_t(edge) * 8 > kSampleTargetLimit) {
        std::snprintf(line, sizeof line, "size %d needs a drawing target above %llu MiB", edge,
                      static_cast<unsigned long long>(kSampleTargetLimit >> 20));
        why = line;
        return false;
    }
    return true;
}

bool SampleTarget::Begin(Engine& engine, int edge, std::string& why) {
    End();
    GLint largest = 0;
    if (glExtensions.framebufferObjects) glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (glExtensions.framebufferObjects && edge <= largest && MakeOffscreenBuffers(edge, GL_RGB8, buffers)) {
        offscreen = true;
        glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, buffers.framebuffer);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return true;
    }
    if (edge > engine.width || edge > engine.height) {
        char line[160];
        std::snprintf(line, sizeof line, "size %d is larger than the window (%d x %d) and there is no off-screen target",
                      edge, engine.width, engine.height);
        why = line;
        return false;
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    return true;
}

void SampleTarget::End() {
    if (!offscreen) return;
    offscreen = false;
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    FreeOffscreenBuffers(buffers);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

void CalcProgress::Start(std::uint64_t samples) {
    total = samples;
    done = 0;
    startTick = lastReport = WallClockMs();
}

void CalcProgress::Count() {
    ++done;
    const std::uint32_t now = WallClockMs();   // real time, also in a fixed-step run
    if (now - lastReport < 1000) return;
    lastReport = now;
    std::fprintf(stderr, "korvane: %s\n", ProgressLine(objectName, group, faceGroup, done, total, now - startTick).c_str());
    std::fflush(stderr);
}

void CalcProgress::Finish() const {
    if (total == 0) return;
    std::fprintf(stderr, "korvane: radiosity: %llu samples in %.1f s\n", static_cast<unsigned long long>(done),
                 double(WallClockMs() - startTick) / 1000.0);
    std::fflush(stderr);
}

// Sample view: the switches that would put bump, environment, lightmap, shadow, fog or
// multisample passes into a sample are cleared (and stay so until the calculator is finished);
// identity modelview, the object's square perspective, the viewport of one sample.
void SetUpSampleView(Engine& engine, const SceneObject& object, int sampleSize) {
    engine.offsetBump = 0;
    engine.dot3Bump = 0;
    engine.lightmaps = 0;
    engine.envMaps = 0;
    engine.shadowsEnabled = 0;
    engine.fogOn = 0;
    engine.multisample = 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(double(object.lightmapAngle), 1.0, engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, sampleSize, sampleSize);
}

void SampleTriangle(SampleRun& run, const float p0[3], const float p1[3], const float p2[3], const float target[3],
                    int level) {
    const float* corners[3] = {p0, p1, p2};
    for (const float* corner : corners) {
        if (run.next >= run.capacity) return;
        RenderSample(run.engine, run.radiosity, corner, target);
        ReadSample(run.radiosity, run.samples + 3 * run.next);
        ++run.next;
        run.progress.Count();
    }
    if (level - 1 < 1) return;
    float m01[3], m02[3], m12[3];
    Midpoint(p0, p1, m01);
    Midpoint(p0, p2, m02);
    Midpoint(p1, p2, m12);
    SampleTriangle(run, p0, m01, m02, target, level - 1);
    SampleTriangle(run, p1, m12, m01, target, level - 1);
    SampleTriangle(run, p2, m02, m12, target, level - 1);
    SampleTriangle(run, m01, m12, m02, target, level - 1);
}

// Painting: vertex colours only, in an orthographic view of the lightmap's texels. Culling is
// off because the cells are clockwise while the scene passes leave counter-clockwise front
// faces. Saves and restores every attribute group it changes; leaves the viewport as the
// sample view needs it set up again.
void PaintLightmap(const std::vector<std::int32_t>& coords, int triangles, const std::uint8_t* samples,
                   std::uint64_t sampleCount, int level, int size, std::uint8_t* image) {
    {
        AttribScope saved(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
                          GL_POLYGON_BIT | GL_SCISSOR_BIT | GL_CURRENT_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, size, 0, size, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glViewport(0, 0, size, size);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        ClearSquare(size);
        std::uint64_t next = 0;
        glBegin(GL_TRIANGLES);
        for (int t = 0; t < triangles && 12 * std::size_t(t) + 12 <= coords.size(); ++t) {
            const std::int32_t* c = &coords[12 * std::size_t(t)];
            const int v[3][2] = {{c[0], c[1]}, {c[4], c[5]}, {c[8], c[9]}};
            PaintTriangle(v[0], v[1], v[2], level, samples, sampleCount, next);
        }
        glEnd();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    ReadSquare(size, image);
}

unsigned CompileMaskList() {
    const GLuint list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glEnd();
    glEndList();
    return list;
}
