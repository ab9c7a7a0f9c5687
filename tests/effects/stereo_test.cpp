#include "effects/stereo.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/camera.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "core/input.h"
#include "lighting/gpu_programs.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
constexpr int kWidth = 128, kHeight = 64, kHalf = kWidth / 2;
constexpr int kSquare = 3;

// A 128 x 64 window, so each eye gets a 64 x 64 half; the camera at the origin looking down
// -z; one white unlit square in front of it.
struct StereoView : ::testing::Test {
    GlContext gl;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        ASSERT_TRUE(gl.Create(kWidth, kHeight)) << "no GL context (is Xvfb running?)";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        AttachToWindow(*engine, gl, kWidth, kHeight, true);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override { DetachAndDrop(engine); }

    // A white 2 x 2 square facing the camera at script position (x, y, 10).
    void AddSquare(float x, float y) {
        MeshGroup square = SquareGroup(-1.0f, 1.0f);
        for (float& c : square.faceGroups[0].diffuse) c = 1.0f;
        PutObject(*engine, kSquare, std::move(square), x, y, -10.0f);
    }

    // The stereo frame as the loop runs it, up to the swap; returns the window's red channel,
    // rows bottom first.
    std::vector<std::uint8_t> StereoFrame() {
        engine->stereo = 1;
        EXPECT_TRUE(BeginFrame(*engine));
        ApplyEyeView(*engine, true);
        DrawScene(*engine);
        ApplyEyeView(*engine, false);
        DrawScene(*engine);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<std::uint8_t> rgba(std::size_t(4 * kWidth * kHeight));
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::uint8_t> red(std::size_t(kWidth * kHeight));
        for (std::size_t i = 0; i < red.size(); ++i) red[i] = rgba[4 * i];
        return red;
    }
};

// Middle of the lit columns of row `y` within the half starting at column `first`, in that
// half's own columns; -1 when the row shows nothing.
double Centre(const std::vector<std::uint8_t>& red, int first, int y = kHeight / 2) {
    int low = -1, high = -1;
    for (int x = 0; x < kHalf; ++x) {
        if (red[std::size_t(y * kWidth + first + x)] < 128) continue;
        if (low < 0) low = x;
        high = x;
    }
    return low < 0 ? -1.0 : (low + high) * 0.5;
}
}

TEST_F(StereoView, WithoutOffsetAndAngleBothHalvesAreTheSame) {
    AddSquare(1.5f, 0.5f);
    engine->eyeOffset = 0.0f;
    engine->eyeAngle = 0.0f;
    const std::vector<std::uint8_t> red = StereoFrame();
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kHalf; ++x) {
            const std::uint8_t left = red[std::size_t(y * kWidth + x)];
            ASSERT_EQ(left, red[std::size_t(y * kWidth + kHalf + x)]) << "at " << x << ", " << y;
            lit += left > 128;
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_GT(Centre(red, 0), kHalf / 2.0);   // right of the middle, as placed
}

TEST_F(StereoView, EyesSeeTheSquareShiftedOppositeWaysByTheSameAmount) {
    struct Case {
        const char* what;
        float offset, angle;
        int rightEyeSign;   // the way the right eye's picture moves
    };
    // The offset moves the right eye's camera right, so its picture moves left; its turn of
    // -angle about the vertical axis through the origin carries a square in front to the right.
    const Case cases[] = {{"offset", 2.0f, 0.0f, -1}, {"angle", 0.0f, 10.0f, +1}};
    AddSquare(0, 0);
    engine->eyeOffset = engine->eyeAngle = 0.0f;
    const double straight = Centre(StereoFrame(), 0);
    ASSERT_NEAR(straight, (kHalf - 1) / 2.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->eyeOffset = c.offset;
        engine->eyeAngle = c.angle;
        const std::vector<std::uint8_t> red = StereoFrame();
        const double rightShift = Centre(red, kHalf) - straight;
        const double leftShift = Centre(red, 0) - straight;
        EXPECT_GE(rightShift * c.rightEyeSign, 3.0);
        EXPECT_NEAR(leftShift, -rightShift, 1.0);
    }
}

TEST_F(StereoView, SelectionAimsAtTheCentreOnceStereoIsSwitchedOff) {
    AddSquare(0, 0);
    OnKey(*engine, engine->keyS, true);
    ASSERT_EQ(engine->stereo, 1);
    ASSERT_EQ(RunMainLoop(*engine, 1), 1);
    EXPECT_EQ(engine->viewport[2], kHalf);   // the left eye's half was the last view read back

    OnKey(*engine, engine->keyS, true);
    EXPECT_EQ(engine->stereo, 0);
    EXPECT_EQ(engine->matricesDirty, 1);
    ASSERT_EQ(RunMainLoop(*engine, 1), 1);
    EXPECT_EQ(engine->viewport[0], 0);
    EXPECT_EQ(engine->viewport[2], kWidth);
    int picked = -9;
    EXPECT_EQ(RunCommand(*engine, kClassStatus, "selection", {}, &picked), 0);
    EXPECT_EQ(picked, kSquare);
}
