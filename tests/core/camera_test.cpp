/*
 * Drives the camera with script commands and view functions, then reads the outcome back. The
 * headless tests compare the engine's fields, or fill them by hand. The GL tests open a window and
 * compare GL's own viewport, projection and fog with the engine's copy, since both must agree.
 * Values are stored with some signs turned from the script's, and matricesDirty tells that the
 * view must be applied again before the frustum can be trusted.
 */
#include "core/camera.h"

#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>

#include "core/engine.h"
#include "core/input.h"
#include "core/windowed_engine.h"
#include "support/script_poster.h"

namespace {
float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}

TEST(Camera, ProjectionCommandsApplyTheirDefaults) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // An angle of 0 selects the default of 60 instead of being stored, as a projection with no
    // opening could not be built.
    RunCommand(*engine, kClassScene, "fov", {0});
    EXPECT_FLOAT_EQ(engine->fov, 60.0f);
    // The near distance of 0.2 ends up as 1, while the far distance of 500 passes through
    // unchanged.
    RunCommand(*engine, kClassScene, "clip", {0.2f, 500});
    EXPECT_FLOAT_EQ(engine->nearClip, 1.0f);
    EXPECT_FLOAT_EQ(engine->farClip, 500.0f);
    // Here the order is near, far, angle, so a swapped pair would show up in the three checks
    // below.
    RunCommand(*engine, kClassScene, "camera", {2, 900, 45});
    EXPECT_FLOAT_EQ(engine->nearClip, 2.0f);
    EXPECT_FLOAT_EQ(engine->farClip, 900.0f);
    EXPECT_FLOAT_EQ(engine->fov, 45.0f);
    EXPECT_EQ(engine->matricesDirty, 1);
}

// Script coordinates are turned when they are stored: a position loses the sign of x and y but
// keeps z, and a rotation has just its x negated. Code that reads these fields and hands them back
// to a command must undo this first.
TEST(Camera, PositionAndRotationAreStoredReadyForGl) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // Cleared by hand, so the 1 expected below can come from nothing but the "position" command.
    engine->matricesDirty = 0;
    RunCommand(*engine, kClassScene, "position", {1, 2, 3});
    EXPECT_FLOAT_EQ(engine->cameraPosition[0], -1.0f);
    EXPECT_FLOAT_EQ(engine->cameraPosition[1], -2.0f);
    EXPECT_FLOAT_EQ(engine->cameraPosition[2], 3.0f);
    EXPECT_EQ(engine->matricesDirty, 1);
    RunCommand(*engine, kClassScene, "rotation", {10, 20, 30});
    EXPECT_FLOAT_EQ(engine->cameraRotation[0], -10.0f);
    EXPECT_FLOAT_EQ(engine->cameraRotation[1], 20.0f);
    EXPECT_FLOAT_EQ(engine->cameraRotation[2], 30.0f);
}

// The orbit takes its radius from where the camera stands: sqrt(60² + 80²) = 100. Angles of 0, 0
// then put the stored position at (0, 0, -100) with no rotation, which leaves the origin straight
// ahead.
TEST(Camera, SetSpinPutsTheCameraOnTheOrbitAtItsDistance) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    RunCommand(*engine, kClassScene, "position", {60, 0, 80});   // 100 from the origin
    RunCommand(*engine, kClassScene, "setspin", {0, 0});
    EXPECT_NEAR(engine->cameraPosition[0], 0.0f, 1e-3f);
    EXPECT_NEAR(engine->cameraPosition[1], 0.0f, 1e-3f);
    EXPECT_NEAR(engine->cameraPosition[2], -100.0f, 1e-3f);
    for (float angle : engine->cameraRotation) EXPECT_NEAR(angle, 0.0f, 1e-4f);
    // Script angle 0 is kept as azimuth 90. The rotation about y is 90 minus the azimuth, so this
    // pairs with the 0 rotation checked above.
    EXPECT_FLOAT_EQ(engine->spinAzimuth, 90.0f);
    EXPECT_NEAR(engine->spinDistance, 100.0f, 1e-3f);
}

// Sixty relative steps go past the pole, to an elevation of 120, and past a full turn, to an
// azimuth of 90 + 420 = 510. Neither angle is wrapped or clamped, and the rotation follows them as
// -420 about y and -120 about x.
TEST(Camera, SpinCamKeepsTheDistanceFromTheOrigin) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    RunCommand(*engine, kClassScene, "position", {0, 0, 100});
    RunCommand(*engine, kClassScene, "setspin", {0, 0});
    float previous[3] = {engine->cameraPosition[0], engine->cameraPosition[1], engine->cameraPosition[2]};
    for (int step = 0; step < 60; ++step) {
        RunCommand(*engine, kClassScene, "spincam", {7, 2});
        // Checked at each step, so that a rounding error building up from one step to the next is
        // caught as well.
        EXPECT_NEAR(Length(engine->cameraPosition), 100.0f, 0.01f);
        // It really moves.
        float moved[3] = {engine->cameraPosition[0] - previous[0], engine->cameraPosition[1] - previous[1],
                          engine->cameraPosition[2] - previous[2]};
        // Near the pole the 7 degrees of azimuth move the camera very little, but 2 degrees of
        // elevation alone span 200 · sin(1°), about 3.5 units at this radius, so 1 is a safe lower
        // bound.
        EXPECT_GT(Length(moved), 1.0f);
        for (int i = 0; i < 3; ++i) previous[i] = engine->cameraPosition[i];
    }
    EXPECT_FLOAT_EQ(engine->spinAzimuth, 90.0f + 60 * 7.0f);
    EXPECT_FLOAT_EQ(engine->spinElevation, 120.0f);
    EXPECT_NEAR(engine->cameraRotation[1], 90.0f - engine->spinAzimuth, 1e-3f);
    EXPECT_NEAR(engine->cameraRotation[0], -engine->spinElevation, 1e-3f);
}

// Dividing by a height of 0 would give infinity, or NaN for 0 by 0, and either would spoil the
// projection matrix. The fallback of 1 applies whatever the width is.
TEST(Camera, AspectRatioOfAZeroHeightIsOne) {
    EXPECT_FLOAT_EQ(AspectRatio(1200, 800), 1.5f);
    EXPECT_FLOAT_EQ(AspectRatio(1200, 0), 1.0f);
    EXPECT_FLOAT_EQ(AspectRatio(0, 0), 1.0f);
}

// Four numbers a, b, c, d make a plane, and a point is inside when a·x + b·y + c·z + d is above 0
// for the six of them. For the right plane, x = 9.5 gives 0.5 and is inside, while x = 10 gives
// exactly 0 and is outside.
TEST(Camera, PointExactlyOnAPlaneIsOutside) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // A box |x|, |y|, |z| < 10 as right, left, bottom, top, far, near.
    const float planes[24] = {-1, 0, 0, 10, 1, 0, 0, 10, 0, 1, 0, 10, 0, -1, 0, 10, 0, 0, 1, 10, 0, 0, -1, 10};
    // Writing the planes directly keeps GL out of the test, so it needs no context and the
    // distances are exact.
    for (int i = 0; i < 24; ++i) engine->frustum[i] = planes[i];
    struct Case { float x, y, z; bool inside; };
    const Case cases[] = {{0, 0, 0, true},     {9.5f, 0, 0, true},  {10, 0, 0, false}, {-10, 0, 0, false},
                          {0, 10, 0, false},   {0, -10, 0, false},  {0, 0, 10, false}, {0, 0, -10, false},
                          {0, 0, -9.99f, true}, {11, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_EQ(PointInFrustum(*engine, c.x, c.y, c.z), c.inside);
    }
}

// Uses the start-up projection, with near 1 and far 80000, which is why -0.5 and -90000 fall
// outside. With a 60 degree angle the view at depth 100 is far narrower than 1000, so that point
// is off to the side.
TEST(CameraGl, FrustumFollowsTheViewAndProjection) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    // The view goes first, because the planes are meant to describe the view just applied. After
    // both calls the dirty flag is down.
    ApplyView(engine);
    UpdateFrustum(engine);
    EXPECT_EQ(engine.matricesDirty, 0);
    EXPECT_TRUE(PointInFrustum(engine, 0, 0, -100));
    EXPECT_FALSE(PointInFrustum(engine, 0, 0, 100));       // behind the camera
    EXPECT_FALSE(PointInFrustum(engine, 0, 0, -0.5f));     // before the near plane
    EXPECT_FALSE(PointInFrustum(engine, 0, 0, -90000));    // beyond the far plane
    EXPECT_FALSE(PointInFrustum(engine, 1000, 0, -100));   // off to the right
    // Turned half round, the camera sees what was behind it.
    RunCommand(engine, kClassScene, "rotation", {0, 180, 0});
    // The command changes just the stored rotation; the planes still describe the old view until
    // both calls have run again.
    ApplyView(engine);
    UpdateFrustum(engine);
    EXPECT_TRUE(PointInFrustum(engine, 0, 0, 100));
    EXPECT_FALSE(PointInFrustum(engine, 0, 0, -100));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Equal start and end distances mean no fog, which is also the start-up state. Different ones
// switch it on with a linear ramp, and GL's switch must match fogOn after each change.
TEST(CameraGl, FogRangeSwitchesFogOnAndOff) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(engine.fogOn, 0);

    RunCommand(engine, kClassScene, "fogrange", {10, 200});
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(engine.fogOn, 1);
    GLfloat start = 0, end = 0, mode = 0;
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    glGetFloatv(GL_FOG_MODE, &mode);
    EXPECT_FLOAT_EQ(start, 10.0f);
    EXPECT_FLOAT_EQ(end, 200.0f);
    EXPECT_EQ(static_cast<GLenum>(mode), static_cast<GLenum>(GL_LINEAR));

    // A colour change while fog is on reaches the fog at once.
    RunCommand(engine, kClassScene, "fogcolor", {0.5f, 0.25f, 1.0f});
    GLfloat fogColor[4] = {}, clear[4] = {};
    glGetFloatv(GL_FOG_COLOR, fogColor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Three components were given, so alpha is expected as 0. The same colour goes to the clear
    // colour, which lets distant objects fade into the background.
    const float expected[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(fogColor[i], expected[i], 1e-6f) << i;
        EXPECT_NEAR(clear[i], expected[i], 1e-6f) << i;
    }

    RunCommand(engine, kClassScene, "fogrange", {50, 50});
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(engine.fogOn, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {
// Width over height of the loaded perspective projection.
float ProjectionAspect() {
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // GL stores matrices by column: element 0 is the cotangent of the half angle divided by the
    // aspect, element 5 the cotangent itself. Their quotient is the aspect, whatever the angle is.
    return projection[5] / projection[0];
}

// The size is held in three places: GL's viewport, the engine's copy of it and width and height. A
// size change must reach them together, or drawing and picking would work with different sizes.
void ExpectViewport(const Engine& engine, int width, int height) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    EXPECT_EQ(engine.viewport[2], width);
    EXPECT_EQ(engine.viewport[3], height);
    EXPECT_EQ(engine.width, width);
    EXPECT_EQ(engine.height, height);
}
}

// The "size" command and a window resize both replace the viewport and the aspect, and the later
// one wins: 1.5, then 640 / 480 = 1.333, then 1.5 again.
TEST(CameraGl, SizeSetsViewportAndAspectUntilTheNextResize) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    ExpectViewport(engine, 1200, 800);
    EXPECT_NEAR(ProjectionAspect(), 1.5f, 1e-4f);

    RunCommand(engine, kClassScene, "size", {640, 480});
    ExpectViewport(engine, 640, 480);
    EXPECT_NEAR(ProjectionAspect(), 640.0f / 480.0f, 1e-4f);

    // The window kept its size; a resize takes the client area again.
    OnResize(engine, 1200, 800);
    ExpectViewport(engine, 1200, 800);
    EXPECT_NEAR(ProjectionAspect(), 1.5f, 1e-4f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A size with a zero height is dropped as a whole, so the previous viewport and a usable
// projection survive while the window is minimised.
TEST(CameraGl, ZeroSizeKeepsTheLastViewAndProjection) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "size", {640, 480});
    RunCommand(engine, kClassScene, "size", {640, 0});
    ExpectViewport(engine, 640, 480);
    OnResize(engine, 0, 0);   // minimised
    ExpectViewport(engine, 640, 480);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (float value : projection) EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(ProjectionAspect(), 640.0f / 480.0f, 1e-4f);
    // Projection commands still use a finite aspect.
    RunCommand(engine, kClassScene, "fov", {50});
    // The array is a snapshot, so it has to be fetched again to see the matrix after the command.
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (float value : projection) EXPECT_TRUE(std::isfinite(value));
}
