#include "platform/window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/gl_startup.h"
#include "core/windowed_engine.h"

namespace {
// Handles window events until `done` holds or about ten seconds of waiting went by.
template <class Condition>
bool PumpUntil(Engine& engine, Condition done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        glfwWaitEventsTimeout(0.05);
        PumpEvents(engine.window);
    }
    return done();
}
}

TEST(WindowGl, OpensAtItsStartupPlaceAndSize) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    EXPECT_EQ(engine.windowX, 360);
    EXPECT_EQ(engine.windowY, 140);
    int width = 0, height = 0;
    FramebufferSize(engine.window, width, height);
    // No window manager under the virtual server: the frame is empty and the client area is
    // the whole window.
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 800);
    EXPECT_EQ(engine.width, 1200);
    EXPECT_EQ(engine.height, 800);
    int x = -1, y = -1;
    glfwGetWindowPos(engine.window, &x, &y);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 140);
    EXPECT_TRUE(glfwGetWindowAttrib(engine.window, GLFW_VISIBLE));
    EXPECT_EQ(glfwGetCurrentContext(), engine.window);
    EXPECT_EQ(engine.extraDelay, 0);
    EXPECT_EQ(engine.fps, 0);
    EXPECT_EQ(engine.frameCount, 0);
}

TEST(WindowGl, AResizeEventSetsViewportAndProjection) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    glfwSetWindowSize(engine.window, 800, 600);
    // A new size may arrive some time after the request, so the test waits for the engine to take
    // it over before checking anything else.
    ASSERT_TRUE(PumpUntil(engine, [&] { return engine.width == 800 && engine.height == 600; }))
        << "size " << engine.width << " x " << engine.height;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_EQ(engine.viewport[2], 800);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Elements 0 and 5 are the horizontal and vertical scales, so their quotient is the aspect
    // ratio, here 1.333, whatever the field of view.
    EXPECT_NEAR(projection[5] / projection[0], 800.0f / 600.0f, 1e-4f);
    EXPECT_EQ(engine.matricesDirty, 1);
}

TEST(WindowGl, AStoppedEngineIgnoresWindowEvents) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    engine.running = 0;
    glfwSetWindowSize(engine.window, 640, 480);
    int width = 0, height = 0;
    ASSERT_TRUE(PumpUntil(engine, [&] {
        FramebufferSize(engine.window, width, height);
        return width == 640;
    }));
    PumpEvents(engine.window);
    EXPECT_EQ(engine.width, 1200);
    EXPECT_EQ(engine.height, 800);
}

namespace {
// A white triangle on black drawn in eye space, read back from the back buffer as a screenshot
// reads it: the colours at the triangle's middle and at the window's four corners.
struct TriangleReadBack {
    std::uint8_t inside[3];
    std::uint8_t corners[4][3];
};

TriangleReadBack DrawAndReadTriangle(const Engine& engine) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f, -0.8f);
    glVertex2f(0.7f, -0.6f);
    glVertex2f(-0.2f, 0.9f);
    glEnd();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    TriangleReadBack read{};
    // The middle (-0.13, -0.17) in normalised coordinates.
    glReadPixels(int(0.435f * engine.width), int(0.415f * engine.height), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, read.inside);
    const int xs[2] = {0, engine.width - 1}, ys[2] = {0, engine.height - 1};
    for (int k = 0; k < 4; ++k)
        glReadPixels(xs[k % 2], ys[k / 2], 1, 1, GL_RGB, GL_UNSIGNED_BYTE, read.corners[k]);
    return read;
}
}

// The pixel format follows the asked sample count (none: no sample buffers and multisampling
// off; four: at least four samples and multisampling on), and either way the frame reads back
// with the drawn colours where they were drawn.
TEST(WindowGl, SamplesChooseThePixelFormat) {
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        WindowedEngine run;
        ASSERT_TRUE(run.Start(samples));
        Engine& engine = *run.engine;
        GLint got = -1, buffers = -1;
        glGetIntegerv(GL_SAMPLES, &got);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
        EXPECT_EQ(engine.samples, samples);
        if (samples == 0) {
            EXPECT_EQ(engine.multisample, 0);
            EXPECT_EQ(got, 0);
            EXPECT_EQ(buffers, 0);
            EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
        } else {
            EXPECT_EQ(engine.multisample, 1);
            EXPECT_GE(got, samples);
            EXPECT_EQ(buffers, 1);
            EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
        }
        const TriangleReadBack read = DrawAndReadTriangle(engine);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(read.inside[c], 255) << c;
        for (const auto& corner : read.corners)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(corner[c], 0) << c;
    }
}

TEST(Window, NoDisplayFailsWithAReason) {
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not stay valid once the environment changes.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    Engine engine;
    engine.running = 1;
    const bool created = CreateWindowAndContext(engine, 0, 0, 100, 100);
    const std::string reason = LastWindowError();
    // Restored before the expectations, so later tests in this process find their display again.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_FALSE(created);
    EXPECT_FALSE(engine.HasContext());
    EXPECT_FALSE(reason.empty());
    DestroyMainWindow(engine);   // nothing to release
}
