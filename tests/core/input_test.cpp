/*
 * Feeds key, wheel, button and cursor events to the input handlers of a headless engine and checks
 * what they do to the camera and the engine's switches. The handlers share inputState, which holds
 * the last key pressed, -1 or -2 for a held mouse button, or 0 after a button is released. A drag
 * needs a button press first, since that sets the position from which the next cursor step is
 * measured. What a drag then does depends on focus: -1 turns the camera and -2 moves it on its
 * orbit.
 */
#include "core/input.h"

#include <gtest/gtest.h>

#include "core/camera.h"
#include "core/engine.h"
#include "support/script_poster.h"

namespace {
// Letters and digits have their upper-case ASCII codes, such as 71 for G and 49 for 1.
constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kEscape = 27, kG = 71, kC = 67, kD = 68, kI = 73,
              kF = 70, kS = 83, k1 = 49, k2 = 50, k3 = 51, k4 = 52;

std::unique_ptr<Engine> Headless() {
    auto engine = MakeHeadlessEngine();
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function has to
    // return the engine.
    EXPECT_TRUE(engine);
    return engine;
}
}

// The step in stored coordinates is 10 times (-sin y · cos x, sin x, cos y · cos x) for rotations
// x and y. With y = 90 that gives (-10, 0, 0), and with x = 90 it gives (0, 10, 0).
TEST(InputKeys, UpStepsAlongTheViewDirection) {
    // Rotations as stored (x is the negated script angle); deltas of the stored position.
    struct Case { float rotX, rotY, dx, dy, dz; };
    const Case cases[] = {{0, 0, 0, 0, 10}, {0, 90, -10, 0, 0}, {90, 0, 0, 10, 0}, {0, -90, 10, 0, 0},
                          {0, 180, 0, 0, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotX << ", " << c.rotY);
        auto engine = Headless();
        engine->cameraRotation[0] = c.rotX;
        engine->cameraRotation[1] = c.rotY;
        // A start away from the origin shows that the step is added to the position and does not
        // replace it.
        engine->cameraPosition[0] = 5;
        engine->cameraPosition[1] = 6;
        engine->cameraPosition[2] = 7;
        engine->matricesDirty = 0;
        OnKey(*engine, kUp, true);
        EXPECT_NEAR(engine->cameraPosition[0], 5 + c.dx, 1e-4f);
        EXPECT_NEAR(engine->cameraPosition[1], 6 + c.dy, 1e-4f);
        EXPECT_NEAR(engine->cameraPosition[2], 7 + c.dz, 1e-4f);
        EXPECT_EQ(engine->matricesDirty, 1);
        EXPECT_EQ(engine->inputState, kUp);
        OnKey(*engine, kDown, true);   // and back
        EXPECT_NEAR(engine->cameraPosition[0], 5, 1e-4f);
        EXPECT_NEAR(engine->cameraPosition[1], 6, 1e-4f);
        EXPECT_NEAR(engine->cameraPosition[2], 7, 1e-4f);
        EXPECT_EQ(engine->inputState, kDown);
    }
}

// The first value of "speed" is the length of a step and the second the angle of a turn, so Up now
// adds 2.5 where the default adds 10.
TEST(InputKeys, MoveSpeedScalesTheStep) {
    auto engine = Headless();
    RunCommand(*engine, kClassScene, "speed", {2.5f, 3});
    OnKey(*engine, kUp, true);
    EXPECT_NEAR(engine->cameraPosition[2], 2.5f, 1e-5f);
}

// The setter negates x, while the field already holds the negated value. The handler has to turn
// the sign back before it calls the setter, or x would flip from -10 to 10 at a key press.
TEST(InputKeys, ArrowsTurnThroughTheRotationSetter) {
    auto engine = Headless();
    RunCommand(*engine, kClassScene, "rotation", {10, 20, 30});
    RunCommand(*engine, kClassScene, "speed", {10, 4});
    OnKey(*engine, kRight, true);
    EXPECT_FLOAT_EQ(engine->cameraRotation[0], -10.0f);
    EXPECT_FLOAT_EQ(engine->cameraRotation[1], 24.0f);
    EXPECT_FLOAT_EQ(engine->cameraRotation[2], 30.0f);
    OnKey(*engine, kLeft, true);
    OnKey(*engine, kLeft, true);
    // Two turns of 4 back from 24 give 16.
    EXPECT_FLOAT_EQ(engine->cameraRotation[1], 16.0f);
    EXPECT_FLOAT_EQ(engine->cameraRotation[0], -10.0f);
}

// The size of the step does not follow the number of notches: half a notch moves the full 10 and
// three backward notches move no more than that.
TEST(InputWheel, OneNotchActsLikeUpOrDownWithoutChangingTheKeyState) {
    struct Case { double notches; float dz; };
    // Forward one notch = Up; backward = Down; two forward at once read as a large delta = Down.
    const Case cases[] = {{1.0, 10}, {-1.0, -10}, {2.0, -10}, {0.5, 10}, {-3.0, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        auto engine = Headless();
        // 55 is an arbitrary mark; if the wheel passed through the key handler unchanged, it would
        // be overwritten by the code of Up or Down.
        engine->inputState = 55;
        OnWheel(*engine, c.notches);
        EXPECT_NEAR(engine->cameraPosition[2], c.dz, 1e-4f);
        EXPECT_EQ(engine->inputState, 55);
    }
    auto engine = Headless();
    OnWheel(*engine, 0.0);   // sideways scrolling is not the wheel
    EXPECT_FLOAT_EQ(engine->cameraPosition[2], 0.0f);
}

// A button takes the place of the last key in inputState, so F no longer counts as pressed after
// the click. Releasing the button writes 0, and asking for key 0 then answers 1.
TEST(InputMouse, ButtonsSetAndReleaseTheKeyState) {
    auto engine = Headless();
    OnKey(*engine, kF, true);
    EXPECT_EQ(KeyState(*engine, kF), 1);
    OnMouseButton(*engine, kLeftButton, true, 30, 40);
    EXPECT_EQ(engine->inputState, -1);
    EXPECT_EQ(engine->mouseX, 30);
    EXPECT_EQ(engine->mouseY, 40);
    EXPECT_EQ(PressX(*engine), 30);
    EXPECT_EQ(PressY(*engine), 40);
    OnMouseButton(*engine, kLeftButton, false, 30, 40);
    EXPECT_EQ(engine->inputState, 0);
    EXPECT_EQ(KeyState(*engine, 0), 1);
    EXPECT_EQ(KeyState(*engine, kF), 0);
    OnMouseButton(*engine, kRightButton, true, -5, 900);
    EXPECT_EQ(engine->inputState, -2);
    // Scripts pass floats, so the argument is cut to an integer first: -2.7 becomes -2 and matches
    // the right button, where rounding down would give -3.
    EXPECT_EQ(KeyState(*engine, -2.7f), 1);   // truncated toward zero
    // A press left of the window has a negative x, which must survive the packing into 16 bits.
    EXPECT_EQ(PressX(*engine), -5);
    EXPECT_EQ(PressY(*engine), 900);
    // A key release changes nothing.
    OnKey(*engine, kF, false);
    EXPECT_EQ(engine->inputState, -2);
}

// Without a button held, a cursor event does not even update mouseX, so there is no stale movement
// to apply later.
TEST(InputMouse, MovesWithoutAButtonAreIgnored) {
    auto engine = Headless();
    OnCursor(*engine, 100, 100);
    EXPECT_EQ(engine->mouseX, 0);
    EXPECT_FLOAT_EQ(engine->cameraRotation[1], 0.0f);
}

// The same drag has two meanings, one for each block. The blocks also end the first engine's life
// before the second is made, as two cannot exist together.
TEST(InputDrag, FivePixelsRightTurnsTheCameraOrSpinsTheOrbit) {
    {
        auto engine = Headless();
        ASSERT_EQ(engine->focus, -1);
        OnMouseButton(*engine, kLeftButton, true, 100, 100);
        OnCursor(*engine, 105, 100);
        EXPECT_FLOAT_EQ(engine->cameraRotation[1], 5.0f);
        EXPECT_FLOAT_EQ(engine->cameraRotation[0], 0.0f);
        // Steps are relative to the previous one.
        OnCursor(*engine, 107, 97);
        // Measured from (105, 100), the step is 2 right and 3 up, which takes the angles from 5 to
        // 7 and from 0 to -3. Measured from the press at (100, 100), it would have added 7.
        EXPECT_FLOAT_EQ(engine->cameraRotation[1], 7.0f);
        EXPECT_FLOAT_EQ(engine->cameraRotation[0], -3.0f);
        EXPECT_EQ(PressX(*engine), 107);
        EXPECT_EQ(PressY(*engine), 97);
    }
    {
        auto engine = Headless();
        RunCommand(*engine, kClassScene, "position", {0, 0, 100});
        RunCommand(*engine, kClassScene, "focus", {-2});
        // Read after the focus command, so that just the drag's own change is compared.
        const float azimuth = engine->spinAzimuth;
        OnMouseButton(*engine, kRightButton, true, 100, 100);
        OnCursor(*engine, 105, 100);
        // The rotation about y is 90 minus the azimuth, so 5 less azimuth turns the view the same
        // way as the free camera's plus 5.
        EXPECT_FLOAT_EQ(engine->spinAzimuth, azimuth - 5.0f);
        EXPECT_FLOAT_EQ(engine->spinElevation, 0.0f);
        OnCursor(*engine, 105, 98);
        EXPECT_FLOAT_EQ(engine->spinElevation, 2.0f);
        EXPECT_NEAR(engine->spinDistance, 100.0f, 1e-3f);
    }
}

TEST(InputDrag, NothingMovesWithoutKeyboardControlOrWithAnEmptyFocus) {
    // The headless engine has no objects, so none of these values finds one, and none is -1 for
    // the camera or -2 for the orbit. The drag has nothing to act on, yet the pointer position is
    // kept.
    for (float focus : {3.0f, 999.0f, 5000.0f, -7.0f}) {
        SCOPED_TRACE(focus);
        auto engine = Headless();
        RunCommand(*engine, kClassScene, "focus", {focus});
        OnMouseButton(*engine, kLeftButton, true, 10, 10);
        OnCursor(*engine, 20, 30);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(engine->cameraRotation[i], 0.0f);
        EXPECT_EQ(engine->mouseX, 20);
    }
    auto engine = Headless();
    RunCommand(*engine, kClassScene, "keybd", {0});
    OnMouseButton(*engine, kLeftButton, true, 10, 10);
    OnCursor(*engine, 20, 30);
    EXPECT_FLOAT_EQ(engine->cameraRotation[1], 0.0f);
    EXPECT_EQ(engine->mouseX, 20);   // the pointer is still tracked
}

// With "keybd" at 0 a key is recorded for scripts to query but has no effect of its own. The
// checks after the loop compare with the start-up values.
TEST(InputKeys, KeyboardControlOffIgnoresEveryKeyEvenEscape) {
    auto engine = Headless();
    RunCommand(*engine, kClassScene, "keybd", {0});
    for (int key : {kUp, kDown, kLeft, kRight, kEscape, kG, kC, kD, kI, kF, kS, k1, k2, k3, k4}) {
        OnKey(*engine, key, true);
        EXPECT_EQ(engine->inputState, key);   // the state is still kept for "keystate"
    }
    EXPECT_EQ(engine->running, 1);
    EXPECT_FALSE(engine->screenshotPending);
    EXPECT_FLOAT_EQ(engine->cameraPosition[2], 0.0f);
    EXPECT_EQ(engine->showInfo, 0);
    EXPECT_EQ(engine->stereo, 0);
    EXPECT_EQ(engine->geometry, 0);
    EXPECT_EQ(engine->drawPrimitive, 4);
    EXPECT_FLOAT_EQ(engine->eyeAngle, 0.3f);
}

// A stopped engine drops events before recording them, so inputState and mouseX stay 0. This goes
// further than "keybd" 0, which still tracks both.
TEST(InputKeys, NothingIsHandledOnceTheEngineStopped) {
    auto engine = Headless();
    engine->running = 0;
    OnKey(*engine, kUp, true);
    OnMouseButton(*engine, kLeftButton, true, 3, 4);
    OnWheel(*engine, 1.0);
    EXPECT_EQ(engine->inputState, 0);
    EXPECT_EQ(engine->mouseX, 0);
    EXPECT_FLOAT_EQ(engine->cameraPosition[2], 0.0f);
}

TEST(InputKeys, EscapeStopsAndGAsksForAScreenshot) {
    auto engine = Headless();
    OnKey(*engine, kG, true);
    // The key just leaves a request behind; no frame is drawn in this test, so the flag stays set.
    EXPECT_TRUE(engine->screenshotPending);
    EXPECT_EQ(engine->running, 1);
    OnKey(*engine, kEscape, true);
    EXPECT_EQ(engine->running, 0);
}

TEST(InputKeys, FocusCyclesCameraPickedObjectOrbitCamera) {
    auto engine = Headless();
    // Nothing in the middle of the view: the first press keeps the camera.
    OnKey(*engine, kC, true);
    EXPECT_EQ(engine->focus, -1);
    // There is nothing to pick here, so the command puts focus on an object slot. The slot is
    // empty, but C treats it as an object and goes on to the orbit.
    RunCommand(*engine, kClassScene, "focus", {4});
    OnKey(*engine, kC, true);
    EXPECT_EQ(engine->focus, -2);
    OnKey(*engine, kC, true);
    EXPECT_EQ(engine->focus, -1);
    // A value outside the cycle leads back to the camera instead of leaving the key stuck.
    RunCommand(*engine, kClassScene, "focus", {-9});
    OnKey(*engine, kC, true);
    EXPECT_EQ(engine->focus, -1);
}

TEST(InputKeys, DebugAndStereoKeys) {
    auto engine = Headless();
    OnKey(*engine, kD, true);
    EXPECT_EQ(engine->drawPrimitive, 1);
    OnKey(*engine, kD, true);
    EXPECT_EQ(engine->drawPrimitive, 4);

    // Starting from 0, the mode goes up to 4 and wraps to 0 at the fifth press.
    const int geometrySteps[] = {1, 2, 3, 4, 0, 1};
    for (int expected : geometrySteps) {
        OnKey(*engine, kI, true);
        EXPECT_EQ(engine->geometry, expected);
    }
    // A script may set a mode beyond the key's range; the next press then goes to 0, not to 8.
    RunCommand(*engine, kClassScene, "geometry", {7});
    OnKey(*engine, kI, true);
    EXPECT_EQ(engine->geometry, 0);

    OnKey(*engine, kF, true);
    EXPECT_EQ(engine->showInfo, 1);
    OnKey(*engine, kF, true);
    EXPECT_EQ(engine->showInfo, 0);
    OnKey(*engine, kS, true);
    EXPECT_EQ(engine->stereo, 1);
    OnKey(*engine, kS, true);
    EXPECT_EQ(engine->stereo, 0);

    // Each press changes the angle by 0.01, so three raise it from 0.3 to 0.33. The comparison
    // allows for the rounding of repeated additions.
    for (int i = 0; i < 3; ++i) OnKey(*engine, k2, true);
    EXPECT_NEAR(engine->eyeAngle, 0.33f, 1e-5f);
    OnKey(*engine, k1, true);
    EXPECT_NEAR(engine->eyeAngle, 0.32f, 1e-5f);
    for (int i = 0; i < 8; ++i) OnKey(*engine, k3, true);
    EXPECT_NEAR(engine->eyeOffset, 0.0f, 1e-5f);
    OnKey(*engine, k4, true);
    EXPECT_NEAR(engine->eyeOffset, 0.05f, 1e-5f);
}

// Each half is read back as a signed 16-bit number. For (-1, -1) the sign bits of one half must
// not spill into the other, and 40000 does not fit, so it returns as 40000 - 65536 = -25536.
TEST(InputMouse, PressPositionPacksTwoSixteenBitHalves) {
    struct Case { int x, y; };
    const Case cases[] = {{0, 0}, {1199, 799}, {-1, -1}, {-32768, 32767}, {40000, 5}};
    // A plain engine object is enough, as the packing touches no more than pressPosition and needs
    // no start-up.
    Engine engine;
    for (const Case& c : cases) {
        engine.pressPosition = PackPosition(c.x, c.y);
        EXPECT_EQ(PressX(engine), static_cast<std::int16_t>(c.x));
        EXPECT_EQ(PressY(engine), static_cast<std::int16_t>(c.y));
    }
}
