/*
 * Drives the skybox through its script commands and through real OpenGL frames read back from a 64
 * by 64 window. The record tests need no GL context: they check how creation sizes the box and how
 * commands change its fields. The drawn tests write small face images, load them as a set by
 * command, aim the camera and compare single pixels with the colour of the face that should be in
 * view. The last test asks whether the pass would replace the whole window, toggling one GL state
 * at a time. The face order of the file suffixes, the colours and the enum is shared with the
 * skybox's own texture array, so the orders must change together.
 */
#include "assets/skybox.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "assets/image_fixtures.h"
#include "core/camera.h"
#include "core/engine.h"
#include "support/script_poster.h"

namespace {
using Rgb = std::array<std::uint8_t, 3>;

// Indexed by Face and in step with kFaceColours: a set named "sky" is read from "sky_top.png",
// "sky_bottom.png" and so on.
const char* const kFaceFiles[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};
// Six distinct colours, none of them black, so one pixel tells which face was drawn and black
// means that nothing was.
const Rgb kFaceColours[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
// The values 0 to 5 index the two arrays above as well as Skybox::faceTextures, so reordering them
// breaks the lookups.
enum Face { kTop, kBottom, kLeft, kRight, kBack, kFront };

// Gives a drawn test an engine with a GL context, a square viewport and a fresh skybox that is not
// yet active.
struct SkyboxTest : GlEngineFixture {
    Skybox* sky = nullptr;

    void SetUp() override {
        GlEngineFixture::SetUp();
        // The base fixture can return without an engine; the lines below would then dereference
        // null.
        if (!engine) return;
        engine->textures.entries[0].inUse = true;   // the font's entry
        std::strcpy(engine->textures.entries[0].name, "font");
        // The square window puts the view axis at pixel (32, 32), which the tests read as the
        // middle of the face in view.
        engine->width = engine->height = 64;
        SetViewportSize(*engine, 0.0f, 64, 64);
        ASSERT_TRUE(CreateSkybox(*engine));
        sky = engine->skybox.get();
    }
    // With withTop false the "_top" image is left out, which gives an incomplete set while the
    // other five files exist.
    void WriteFaces(const std::string& name, bool withTop = true) {
        for (int face = 0; face < 6; ++face) {
            if (face == kTop && !withTop) continue;
            const Rgb& c = kFaceColours[face];
            ASSERT_TRUE(Write(name + kFaceFiles[face] + ".png", 64, 64, 24, SolidFill(c[0], c[1], c[2])));
        }
    }
    // Clears to black, loads the camera's view and draws the skybox pass alone.
    void DrawFrame() {
        // Black differs from the six face colours, so a pixel that still reads black was not
        // touched by the pass.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        ApplyView(*engine);
        DrawSkybox(*engine);
    }
    // The position falls back to the origin, so a call with angles alone also undoes an earlier
    // move.
    void SetCamera(float rx, float ry, float rz, float px = 0, float py = 0, float pz = 0) {
        engine->cameraRotation[0] = rx;
        engine->cameraRotation[1] = ry;
        engine->cameraRotation[2] = rz;
        engine->cameraPosition[0] = px;
        engine->cameraPosition[1] = py;
        engine->cameraPosition[2] = pz;
    }
};

// Drops alpha. Rows count from the bottom of the window, so y 48 lies in the upper half.
Rgb PixelAt(int x, int y) {
    std::uint8_t rgba[4];
    ReadPixel(x, y, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

void ExpectColour(const Rgb& actual, const Rgb& expected, int tolerance = 2) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}
}

// The half size loses its fraction: a far plane at 1001.9 gives 500, not 500.95. A second creation
// reports false and keeps the existing box.
TEST(SkyboxRecord, CreationTakesHalfTheFarPlaneOnce) {
    Engine engine;
    EXPECT_TRUE(CreateSkybox(engine));
    ASSERT_TRUE(engine.skybox);
    EXPECT_EQ(engine.skybox->halfSize, 40000);
    EXPECT_FALSE(engine.skybox->active);
    EXPECT_EQ(engine.skybox->engine, &engine);
    // 7 is a marker that creation would not produce here, so finding it again after the second
    // call shows that the box was neither rebuilt nor resized.
    engine.skybox->halfSize = 7;
    EXPECT_FALSE(CreateSkybox(engine));
    EXPECT_EQ(engine.skybox->halfSize, 7);
    // Without the reset the next creation would be refused and the new far plane would have no
    // effect.
    engine.skybox.reset();
    engine.farClip = 1001.9f;
    EXPECT_TRUE(CreateSkybox(engine));
    EXPECT_EQ(engine.skybox->halfSize, 500);
}

TEST(SkyboxRecord, CommandsSetTheirFields) {
    Engine engine;
    // Starts at a value the commands do not give, so that reading 0 afterwards proves the command
    // wrote it.
    int result = -1;
    // Without a skybox every name is handled and does nothing.
    EXPECT_EQ(RunCommand(engine, kClassSkybox, "anything", {1}, &result), 0);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(CreateSkybox(engine));
    Skybox& sky = *engine.skybox;
    struct Case { const char* name; std::vector<float> args; int halfSize; bool active; };
    // Size is halved towards zero: 1001 gives 500, -1001 gives -500 and 7.9 gives 3. The active
    // flag goes by the whole part, so 0.5 is off and -1 is on. Names may carry extra letters:
    // "sizes" still sets the size, and "activesize" is taken as "active", since its 0 clears the
    // flag and leaves the size at 3.
    const Case cases[] = {
        {"size", {1001}, 500, false}, {"size", {-1001}, -500, false}, {"sizes", {7.9f}, 3, false},
        {"active", {0.5f}, 3, false}, {"active", {-1}, 3, true}, {"activesize", {0}, 3, false},
    };
    // The rows run in order on one skybox, so each expects the fields left by the rows before it;
    // "active" with 0.5, for example, still sees the 3 set by "sizes".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunCommand(engine, kClassSkybox, c.name, c.args, &result), 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sky.halfSize, c.halfSize);
        EXPECT_EQ(sky.active, c.active);
    }
    EXPECT_EQ(RunCommand(engine, kClassSkybox, "rotation", {10, -20, 30}), 0);
    EXPECT_FLOAT_EQ(sky.rotation[0], 10);
    EXPECT_FLOAT_EQ(sky.rotation[1], -20);
    EXPECT_FLOAT_EQ(sky.rotation[2], 30);
    // The fourth argument is ignored: alpha stays 1 although 0.1 is passed.
    EXPECT_EQ(RunCommand(engine, kClassSkybox, "color", {0.25f, 0.5f, 0.75f, 0.1f}), 0);
    const float expected[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sky.color[i], expected[i]);
    // Any other name is a face set; without a GL context nothing loads, so it is not recognised.
    EXPECT_EQ(RunCommand(engine, kClassSkybox, "sky", {}), 1);
}

// Covers the pairing of files with directions: a swapped pair of faces or a reversed angle shows a
// different colour.
TEST_F(SkyboxTest, EachDirectionShowsItsFace) {
    WriteFaces("sky");
    EXPECT_EQ(RunCommand(*engine, kClassSkybox, "sky", {}), 0);
    // Entry 0 is taken by the font, so an index above 0 means that the face really loaded.
    for (int face = 0; face < 6; ++face) EXPECT_GT(sky->faceTextures[face], 0) << kFaceFiles[face];
    sky->active = true;
    struct Case { const char* direction; float rx, ry; Face face; };
    // A positive ry turns the view to the right and a negative rx tilts it up, so -90 about x must
    // show the top.
    const Case cases[] = {{"ahead", 0, 0, kFront}, {"turned right", 0, 90, kRight}, {"turned left", 0, -90, kLeft},
                          {"turned round", 0, 180, kBack}, {"looking up", -90, 0, kTop}, {"looking down", 90, 0, kBottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Moving the camera changes nothing: the box stays centred on the eye.
        for (float distance : {0.0f, 30000.0f}) {
            SCOPED_TRACE(distance);
            // At 30000 the camera stands at (30000, -10000, 60000), far enough that a box left at
            // the world's origin would no longer surround it evenly.
            SetCamera(c.rx, c.ry, 0, distance, -distance / 3, distance * 2);
            DrawFrame();
            ExpectColour(PixelAt(32, 32), kFaceColours[c.face]);
            // Near the upper left corner as well as in the middle, so the face has to fill the
            // view rather than just cross its centre.
            ExpectColour(PixelAt(3, 60), kFaceColours[c.face]);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SkyboxTest, ImagesAppearUprightAndUnmirrored) {
    // Quadrants as seen on the screen: top-left red, top-right green, bottom-left blue, bottom-right white.
    auto quadrants = [](int x, int y) {
        // Image rows count from the bottom here, as pixels do on the screen, so y from 32 up is
        // the upper half.
        if (y >= 32) return x < 32 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 255};
        return x < 32 ? std::array<std::uint8_t, 4>{0, 0, 255, 255} : std::array<std::uint8_t, 4>{255, 255, 255, 255};
    };
    ASSERT_TRUE(Write("quad_front.png", 64, 64, 24, quadrants));
    ASSERT_TRUE(Write("quad_right.png", 64, 64, 24, quadrants));
    // The return value is not checked because this set has no top image, which makes the command
    // answer 1 even though the faces used here load.
    RunCommand(*engine, kClassSkybox, "quad", {});
    sky->active = true;
    for (float turn : {0.0f, 90.0f}) {
        SCOPED_TRACE(turn);
        SetCamera(0, turn, 0);
        DrawFrame();
        // The sample points sit in the middle of the quadrants, 16 pixels from the borders, so
        // filtering cannot blend two colours into them.
        ExpectColour(PixelAt(16, 48), {255, 0, 0});
        ExpectColour(PixelAt(48, 48), {0, 255, 0});
        ExpectColour(PixelAt(16, 16), {0, 0, 255});
        ExpectColour(PixelAt(48, 16), {255, 255, 255});
    }
}

TEST_F(SkyboxTest, OwnRotationAddsToTheCameraAndColourModulates) {
    WriteFaces("sky");
    RunCommand(*engine, kClassSkybox, "sky", {});
    RunCommand(*engine, kClassSkybox, "active", {1});
    // The skybox's 45 degrees and the camera's 45 add up to 90, which brings the right face to the
    // centre; either one alone would leave the view between front and right.
    RunCommand(*engine, kClassSkybox, "rotation", {0, 45, 0});
    SetCamera(0, 45, 0);
    DrawFrame();
    ExpectColour(PixelAt(32, 32), kFaceColours[kRight]);
    RunCommand(*engine, kClassSkybox, "rotation", {0, 0, 0});
    RunCommand(*engine, kClassSkybox, "color", {1, 0.5f, 1});
    SetCamera(0, 0, 0);
    DrawFrame();
    // The front colour (0, 255, 255) times (1, 0.5, 1) is (0, 127.5, 255), hence 128 with a
    // tolerance of 3.
    ExpectColour(PixelAt(32, 32), {0, 128, 255}, 3);
}

TEST_F(SkyboxTest, InactiveDrawsNothingAndThePassLeavesItsState) {
    WriteFaces("sky");
    RunCommand(*engine, kClassSkybox, "sky", {});
    GLfloat before[16], after[16];
    glMatrixMode(GL_MODELVIEW);
    // The images are loaded but the flag is still off, so the frame must keep its clear colour.
    DrawFrame();
    ExpectColour(PixelAt(32, 32), {0, 0, 0});
    sky->active = true;
    // These three are set opposite to what is expected after the frame: the pass leaves fixed
    // values behind and does not put back what it found.
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    SetCamera(10, 20, 30, 1, 2, 3);
    DrawFrame();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // The reference matrix comes second: rebuilding the view from the unchanged camera and finding
    // it equal shows that the pass left no rotation or shift of its own on the modelview matrix.
    ApplyView(*engine);
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
    GLboolean depthMask = GL_FALSE;
    GLint frontFace = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_TRUE(depthMask);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(frontFace, GL_CCW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SkyboxTest, MissingTopIsUnrecognisedButTheOtherFivesLoad) {
    WriteFaces("cloudy", false);
    int result = -1;
    // The missing top alone turns the answer into 1; it does not stop the remaining faces from
    // loading.
    EXPECT_EQ(RunCommand(*engine, kClassSkybox, "cloudy", {}, &result), 1);
    EXPECT_EQ(sky->faceTextures[kTop], 0);
    for (int face = kBottom; face <= kFront; ++face) EXPECT_GT(sky->faceTextures[face], 0) << kFaceFiles[face];
    // The square without a texture shows the skybox colour alone.
    RunCommand(*engine, kClassSkybox, "color", {0.5f, 0.5f, 0.5f});
    sky->active = true;
    SetCamera(-90, 0, 0);
    DrawFrame();
    // With no texture to multiply, the colour 0.5 comes through as 127.5, read as about 128.
    ExpectColour(PixelAt(32, 32), {128, 128, 128}, 3);
    // Faces are clamped to the edge and shared by name with any later load.
    const TextureEntry& front = engine->textures.entries[sky->faceTextures[kFront]];
    EXPECT_STREQ(front.name, "cloudy_front");
    glBindTexture(GL_TEXTURE_2D, front.glName);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // The name is already in the table, so the same index comes back even though another wrap mode
    // is asked for.
    EXPECT_EQ(LoadTexture(*engine, "cloudy_front", GL_REPEAT), sky->faceTextures[kFront]);
}

// The frame leaves its colour clear out only while the pass would replace every pixel: each
// state that keeps pixels out or mixes them with the frame brings the clear back.
TEST_F(SkyboxTest, CoversTheWindowOnlyWhileNothingKeepsPixelsOut) {
    WriteFaces("sky");
    RunCommand(*engine, kClassSkybox, "sky", {});
    EXPECT_FALSE(SkyboxCoversTheWindow(*engine));   // not active yet
    sky->active = true;
    // The starting point for the rows below: with the set loaded and the box active, nothing else
    // is in the way.
    ASSERT_TRUE(SkyboxCoversTheWindow(*engine));
    // Plain function pointers suffice because the lambdas capture nothing. Each undo has to
    // restore exactly what its set changed, or the next row would start from a state that already
    // fails.
    struct Case { const char* name; void (*set)(); void (*undo)(); };
    // A single closed channel, a viewport over half the width or a blend that adds to the frame is
    // enough to need the clear. The orthographic row pushes the projection matrix so that its undo
    // can pop the original one.
    const Case cases[] = {
        {"scissor", [] { glEnable(GL_SCISSOR_TEST); }, [] { glDisable(GL_SCISSOR_TEST); }},
        {"stencil test", [] { glEnable(GL_STENCIL_TEST); }, [] { glDisable(GL_STENCIL_TEST); }},
        {"alpha test", [] { glEnable(GL_ALPHA_TEST); }, [] { glDisable(GL_ALPHA_TEST); }},
        {"clip plane", [] { glEnable(GL_CLIP_PLANE3); }, [] { glDisable(GL_CLIP_PLANE3); }},
        {"stipple", [] { glEnable(GL_POLYGON_STIPPLE); }, [] { glDisable(GL_POLYGON_STIPPLE); }},
        {"logic operation", [] { glEnable(GL_COLOR_LOGIC_OP); }, [] { glDisable(GL_COLOR_LOGIC_OP); }},
        {"alpha to coverage", [] { glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE); }, [] { glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE); }},
        {"colour mask", [] { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); }, [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
        {"outlines", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }},
        {"additive blending", [] { glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); },
         [] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); glDisable(GL_BLEND); }},
        {"part of the window", [] { glViewport(0, 0, 32, 64); }, [] { glViewport(0, 0, 64, 64); }},
        {"orthographic", [] { glMatrixMode(GL_PROJECTION); glPushMatrix(); glLoadIdentity(); glOrtho(-1, 1, -1, 1, 1, 100); glMatrixMode(GL_MODELVIEW); },
         [] { glMatrixMode(GL_PROJECTION); glPopMatrix(); glMatrixMode(GL_MODELVIEW); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_FALSE(SkyboxCoversTheWindow(*engine));
        c.undo();
        // Also proves that the undo worked, so a false answer in the next row comes from that
        // row's own state.
        EXPECT_TRUE(SkyboxCoversTheWindow(*engine));
    }
    // Source-alpha blending over images without alpha still replaces the frame.
    glEnable(GL_BLEND);
    // The blend function is still source alpha and one minus source alpha, left by the additive
    // row's undo. Images without alpha sample as 1, so the result is source * 1 + frame * 0.
    EXPECT_TRUE(SkyboxCoversTheWindow(*engine));
    glDisable(GL_BLEND);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
