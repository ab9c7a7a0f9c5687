#include "platform/window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    ASSERT_TRUE(PumpUntil(engine, [&] { return engine.width == 800 && engine.height == 600; }))
        << "size " << engine.width << " x " << engine.height;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_EQ(engine.viewport[2], 800);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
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

TEST(Window, NoDisplayFailsWithAReason) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    Engine engine;
    engine.running = 1;
    const bool created = CreateWindowAndContext(engine, 0, 0, 100, 100);
    const std::string reason = LastWindowError();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_FALSE(created);
    EXPECT_FALSE(engine.HasContext());
    EXPECT_FALSE(reason.empty());
    DestroyMainWindow(engine);   // nothing to release
}
