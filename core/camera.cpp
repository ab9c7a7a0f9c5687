/*
 * Keeps the camera, projection, viewport and fog settings in the engine and mirrors them into
 * OpenGL's fixed-function state. Changes to the view mark the matrices and all objects stale
 * through InvalidateView. ApplyView then loads the stored camera into the modelview matrix, and
 * UpdateFrustum reads the matrices back, derives the planes PointInFrustum tests and clears the
 * stale mark. UpdateFrustum therefore has to run after ApplyView.
 */
#include "core/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "core/engine.h"
#include "platform/window.h"
#include "scene/scene_object.h"

namespace {
// Sizes are 16-bit fields; anything larger is cut to the largest they hold.
std::int16_t ClampToField(int size) { return static_cast<std::int16_t>(size > 32767 ? 32767 : size); }
}

void Engine::InvalidateView() {
    matricesDirty = 1;
    for (int i = 0; i < objects.count; ++i)
        if (SceneObject* object = objects.At(i)) object->changed = true;
}

// The casts come before the division: 1200 by 800 gives 1.5, where whole numbers would give 1.
float AspectRatio(int width, int height) {
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

void SetProjection(Engine& engine, float nearClip, float farClip, float fov) {
    // The stored values can differ from the arguments: a field of view of 0 becomes 60 and a near
    // plane below 1 becomes 1. gluPerspective needs a near distance above zero.
    engine.fov = fov == 0.0f ? 60.0f : fov;
    engine.nearClip = nearClip < 1.0f ? 1.0f : nearClip;
    engine.farClip = farClip;
    if (engine.HasContext()) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(engine.fov, AspectRatio(engine.width, engine.height), engine.nearClip, engine.farClip);
        // Leaves the modelview matrix selected and reset to identity, so the camera is gone from
        // it until ApplyView runs again.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    engine.InvalidateView();
}

void SetViewportSize(Engine& engine, float aspect, int width, int height) {
    // Without a context this returns before storing anything, so width and height stay as they
    // were.
    if (!engine.HasContext()) return;
    MakeContextCurrent(engine.window);
    int w = width, h = height;
    // Either side being negative means "use the window": both are replaced by its framebuffer
    // size.
    if (w < 0 || h < 0) FramebufferSize(engine.window, w, h);
    // A minimised window reports 0 x 0, and a zero size has no aspect ratio: keep the last size,
    // viewport and projection.
    if (w <= 0 || h <= 0) return;
    engine.width = ClampToField(w);
    engine.height = ClampToField(h);
    glViewport(0, 0, engine.width, engine.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A non-zero aspect overrides the ratio of the sizes.
    gluPerspective(engine.fov, aspect != 0.0f ? aspect : AspectRatio(engine.width, engine.height),
                   engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLint viewport[4];
    // Read back rather than copied, because OpenGL may clamp a viewport that is too large.
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 4; ++i) engine.viewport[i] = viewport[i];
    engine.InvalidateView();
}

void ApplyView(Engine& engine) {
    if (!engine.HasContext()) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(engine.cameraRotation[0], 1, 0, 0);
    glRotatef(engine.cameraRotation[1], 0, 1, 0);
    glRotatef(engine.cameraRotation[2], 0, 0, 1);
    // OpenGL applies the last call to a vertex first: translate, then turn about z, y and x. With
    // a stored position of (-10, -5, -20) and no rotation, the point (10, 5, 0) lands at (0, 0,
    // -20), straight ahead of the camera.
    glTranslatef(engine.cameraPosition[0], engine.cameraPosition[1], engine.cameraPosition[2]);
}

void UpdateFrustum(Engine& engine) {
    if (!engine.HasContext()) return;
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 16; ++i) engine.modelview[i] = static_cast<float>(modelview[i]);
    for (int i = 0; i < 4; ++i) engine.viewport[i] = viewport[i];
    // clip = projection x modelview, column-major; row r of clip is (clip[r], clip[4+r], ...).
    double clip[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[col * 4 + k];
            clip[col * 4 + row] = sum;
        }
    auto rowAt = [&](int row, int col) { return clip[col * 4 + row]; };
    // Right, left, bottom, top, far, near: r3 -+ r0, r3 + r1, r3 - r1, r3 -+ r2.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    // Each plane is one clip test. For the right plane, w - x must be positive: x = 2 and w = 5
    // give 3, and the left plane gives 7, so the point is between them. The planes are not
    // normalised, so only the sign of a result has meaning, not its size.
    const double signs[6] = {-1, 1, 1, -1, -1, 1};
    for (int plane = 0; plane < 6; ++plane)
        for (int col = 0; col < 4; ++col)
            engine.frustum[plane * 4 + col] =
                static_cast<float>(rowAt(3, col) + signs[plane] * rowAt(rows[plane], col));
    engine.matricesDirty = 0;
}

// A point exactly on a plane counts as outside, and so does one with a NaN coordinate. Before the
// first UpdateFrustum all planes are zero and every point is outside.
bool PointInFrustum(const Engine& engine, float x, float y, float z) {
    for (int plane = 0; plane < 6; ++plane) {
        const float* p = &engine.frustum[plane * 4];
        if (!(p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f)) return false;
    }
    return true;
}

void ApplyFog(Engine& engine) {
    SetProjection(engine, engine.nearClip, engine.farClip, engine.fov);
    // Linear fog divides by end minus start, so equal values have to mean no fog. The defaults, 1
    // and 1, start without it.
    engine.fogOn = engine.fogStart != engine.fogEnd ? 1 : 0;
    if (!engine.HasContext()) return;
    if (engine.fogOn) {
        // Fog takes the clear colour so that distant objects fade into the background.
        const GLfloat color[4] = {engine.clearColor[0], engine.clearColor[1], engine.clearColor[2], 0.0f};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, engine.fogStart);
        glFogf(GL_FOG_END, engine.fogEnd);
        glFogf(GL_FOG_DENSITY, 0.035f);
        glFogfv(GL_FOG_COLOR, color);
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }
    glClearColor(engine.clearColor[0], engine.clearColor[1], engine.clearColor[2], 0.0f);
    glClearStencil(0);
}

void SetClearColor(Engine& engine, float r, float g, float b, float a) {
    engine.clearColor[0] = r;
    engine.clearColor[1] = g;
    engine.clearColor[2] = b;
    engine.clearColor[3] = a;
    if (engine.HasContext()) {
        glDrawBuffer(GL_BACK);
        glClearColor(r, g, b, a);
    }
    // OpenGL holds the fog colour separately, so it must be sent again while fog is on.
    if (engine.fogOn) ApplyFog(engine);
}

void SetCameraPosition(Engine& engine, float x, float y, float z) {
    // Stored ready for glTranslatef: (10, 5, -20) is kept as (-10, -5, -20).
    engine.cameraPosition[0] = -x;
    engine.cameraPosition[1] = -y;
    engine.cameraPosition[2] = z;
    engine.InvalidateView();
}

void SetCameraRotation(Engine& engine, float rx, float ry, float rz) {
    engine.cameraRotation[0] = -rx;
    engine.cameraRotation[1] = ry;
    engine.cameraRotation[2] = rz;
    engine.InvalidateView();
}

namespace {
// Puts the camera on the orbit sphere at its current distance from the origin.
void PlaceOnOrbit(Engine& engine) {
    const float* p = engine.cameraPosition;
    // Taken before the position is overwritten below, as p points at the live array. A camera at
    // the origin has distance 0 and stays there, so a position must be set before spinning.
    float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    engine.spinDistance = r;
    float a = engine.spinAzimuth * 3.14159265359f / 180.0f;
    float e = engine.spinElevation * 3.14159265359f / 180.0f;
    engine.cameraPosition[0] = std::cos(a) * std::cos(e) * r;
    engine.cameraPosition[1] = std::sin(e) * r;
    engine.cameraPosition[2] = -(std::sin(a) * std::cos(e) * r);
    engine.cameraRotation[0] = -engine.spinElevation;
    // Turns the view back to the origin. At distance 10, SetSpin(0, 0) stores azimuth 90, which
    // gives position (0, 0, -10) and no rotation: the origin lies 10 units ahead.
    engine.cameraRotation[1] = 90.0f - engine.spinAzimuth;
    engine.cameraRotation[2] = 0.0f;
    engine.InvalidateView();
}
}

void SetSpin(Engine& engine, float azimuth, float elevation) {
    engine.spinAzimuth = azimuth + 90.0f;
    engine.spinElevation = elevation;
    PlaceOnOrbit(engine);
}

// Adds to the stored angles, unlike SetSpin, which replaces them. They are not wrapped at 360.
void Spin(Engine& engine, float azimuthStep, float elevationStep) {
    engine.spinAzimuth += azimuthStep;
    engine.spinElevation += elevationStep;
    PlaceOnOrbit(engine);
}
