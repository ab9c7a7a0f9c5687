/*
 * Draws the debug overlay and the statistics HUD with a box font and judges them by the pixels
 * read back and by the engine's triangle count, where a character costs two triangles. A test
 * opens the engine, fills slots with objects or framers, sets the view, draws and reads the frame.
 * World points become window pixels through Project, so those checks follow the camera. The last
 * test runs whole frames instead, to see that the HUD leaves nothing behind for the next one.
 */
#include "hud/overlays.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "animation/keyframes.h"
#include "assets/skybox.h"
#include "core/camera.h"
#include "core/frame.h"
#include "hud/hud_fixture.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "script/entity_class.h"
#include "support/script_poster.h"

namespace {
// Builds on the HUD fixture, which supplies the engine and the window size. Open must have
// succeeded before SceneView, AddObject or Overlay is called.
struct OverlayTest : HudTest {
    // A box-font engine with the camera at the origin looking down -z.
    bool OpenWithFont(int w = 64, int h = 64) {
        if (!WritePage()) return false;
        WriteDescriptor(BoxFont());
        return Open(w, h);
    }
    // The scene's view as the frame leaves it, on a cleared black frame.
    void SceneView() {
        glViewport(0, 0, width, height);
        SetViewportSize(*engine, 0.0f, width, height);
        ApplyView(*engine);
        UpdateFrustum(*engine);
        // Black, so that a lit pixel comes from the overlay; the depth clear keeps an earlier draw
        // from hiding the next one.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // An object of one mesh group: `vertices` (x, y, z) triangles 0-1-2, 0-2-3, ... at `position`.
    SceneObject& AddObject(int slot, std::vector<float> vertices, const float position[3]) {
        auto object = std::make_unique<SceneObject>(*engine);
        MeshGroup group;
        group.vertexCount = std::int32_t(vertices.size() / 3);
        group.vertices = std::move(vertices);
        group.texCoords.assign(2 * std::size_t(group.vertexCount), 0.0f);
        FaceGroup faces;
        // A fan of n - 2 triangles: 4 vertices give 2 and 12 give 10, while fewer than 3 give
        // none.
        for (int v = 1; v + 1 < group.vertexCount; ++v)
            faces.indices.insert(faces.indices.end(), {0, std::uint16_t(v), std::uint16_t(v + 1)});
        faces.faceCount = std::int32_t(faces.indices.size() / 3);
        group.faceGroups.push_back(faces);
        group.faceGroupCount = 1;
        group.visible = 1;
        object->meshGroups.push_back(std::move(group));
        object->meshGroupCount = 1;
        std::memcpy(object->position, position, sizeof object->position);
        ComputeBounds(*object);
        object->RebuildMatrix();
        // Taken before the pointer is moved away; the object stays at its heap address, so the
        // reference holds while the slot keeps it.
        SceneObject& placed = *object;
        engine->objects.Put(slot, std::move(object));
        return placed;
    }
    // The window pixel of a point in world space under the current view.
    void Project(const float p[3], int& x, int& yFromTop) const {
        // The matrices and viewport are read from GL, not from the engine, so the caller has to
        // load the modelview it means first.
        GLdouble modelview[16], projection[16], wx = 0, wy = 0, wz = 0;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(p[0], p[1], p[2], modelview, projection, viewport, &wx, &wy, &wz);
        x = int(wx);
        // gluProject counts y from the bottom: in a window 64 high, wy = 40.5 becomes row 64 - 1 -
        // 40 = 23.
        yFromTop = height - 1 - int(wy);
    }
    // True when a pixel of colour (r, g, b) lies within one pixel of (x, y).
    bool ColourNear(const std::vector<std::uint8_t>& frame, int x, int y, int r, int g, int b) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height) continue;
                const std::uint8_t* p = At(frame, x + dx, y + dy);
                // Less than 8 off per channel leaves room for rounding: 248 passes for 255, 247
                // does not.
                if (std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8) return true;
            }
        return false;
    }
    // Draws once in `mode` and returns the triangles counted, from zero so that earlier draws do
    // not add in. It also checks that the shared GL state is unchanged and that blending is off
    // and the other switches are on. The frame is not cleared here, so call SceneView first when
    // pixels matter.
    int Overlay(int mode) {
        engine->geometry = mode;
        engine->triangleCount = 0;
        const SharedState before = SharedState::Now();
        DrawDebugOverlay(*engine);
        before.ExpectSameNow();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        return engine->triangleCount;
    }
};

// snprintf returns the length without the terminator: "%d-%d" with 0 and 10 gives 4. Arguments the
// format does not use are ignored, so one helper serves labels with one, two or three numbers.
int Characters(const char* format, int a, int b, int c = 0) {
    char text[64];
    return std::snprintf(text, sizeof text, format, a, b, c);
}

const float kAhead[3] = {0, 0, -10};
}

TEST_F(OverlayTest, BoxesDrawTheObjectBoxInYellowOverTheMeshBoxes) {
    ASSERT_TRUE(OpenWithFont());
    SceneObject& object = AddObject(0, {-3, -3, -2, 3, -3, -2, 3, 3, 2, -3, 3, 2}, kAhead);
    SceneView();
    EXPECT_EQ(Overlay(1), 2) << "the mesh number \"0\"";
    const auto frame = Frame();
    // Corners 0 and 1 are the top front edge; halfway along it the object's box is yellow.
    const float* a = object.worldBox[0];
    const float* b = object.worldBox[1];
    const float middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(engine->modelview);
    int x = 0, y = 0;
    Project(middle, x, y);
    ASSERT_GT(y, 2);
    EXPECT_TRUE(ColourNear(frame, x, y, 255, 255, 0)) << x << "," << y;
    EXPECT_FALSE(Lit(frame, width / 2, height / 2 + 4)) << "boxes are wire frames";
}

TEST_F(OverlayTest, VertexAndTriangleNumbersAddTwoTrianglesPerCharacter) {
    ASSERT_TRUE(OpenWithFont());
    std::vector<float> fan;
    // A grid of 4 by 3: v = 5 gives (-1, 0, 0). Twelve vertices are enough to bring in two-digit
    // numbers.
    for (int v = 0; v < 12; ++v) fan.insert(fan.end(), {float(v % 4) - 2, float(v / 4) - 1, 0});
    SceneObject& object = AddObject(0, fan, kAhead);
    SceneObject& hidden = AddObject(3, {0, 0, 0, 1, 0, 0, 1, 1, 0}, kAhead);
    hidden.meshGroups[0].visible = 0;
    SceneView();

    int vertexLabels = 0;
    for (int v = 0; v < 12; ++v) vertexLabels += Characters("%d-%d", 0, v);
    // Ten labels of 3 characters and two of 4 make 38, so 76 triangles.
    EXPECT_EQ(Overlay(2), 2 * vertexLabels) << "only meshes marked visible";

    int triangleLabels = 0;
    for (int t = 0; t < object.meshGroups[0].faceGroups[0].faceCount; ++t) triangleLabels += Characters("%d,%d,%d", 0, 0, t);
    SceneView();
    // Ten faces with labels such as "0,0,9" make 50 characters, so 100 triangles.
    EXPECT_EQ(Overlay(3), 2 * triangleLabels);
    EXPECT_EQ(Overlay(7), 0) << "modes past 4 draw nothing";
}

TEST_F(OverlayTest, FramerPathsAreLinesInTheDriverColourWithNumberedKeys) {
    ASSERT_TRUE(OpenWithFont());
    struct Case {
        int target;
        std::uint8_t r, g, b;
        const char* label;
    };
    const Case cases[] = {{-1, 255, 255, 0, "cam pos %d"}, {2, 0, 255, 0, "obj 2 pos %d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto framer = std::make_unique<Framer>();
        framer->target = c.target;
        // Script coordinates: z is negated on the way, so these keys lie 10 units ahead.
        for (float y : {-2.0f, 2.0f, 3.0f}) {
            Keyframe key;
            key.position[0] = -2;
            key.position[1] = y;
            key.position[2] = 10;
            framer->keys.push_back(key);
        }
        // Both rounds use slot 1, so the second count holds only when the first framer's labels
        // are gone.
        engine->framers.Put(1, std::move(framer));
        SceneView();
        int labels = 0;
        for (int k = 0; k < 3; ++k) labels += Characters(c.label, k, 0);
        EXPECT_EQ(Overlay(4), 2 * labels);
        const auto frame = Frame();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(engine->modelview);
        // The keys share x and z, so the path crosses y = 0 at this point, between the first two
        // keys.
        const float onPath[3] = {-2, 0, -10};
        int x = 0, y = 0;
        Project(onPath, x, y);
        EXPECT_TRUE(ColourNear(frame, x, y, c.r, c.g, c.b)) << x << "," << y;
        const float label[3] = {-1.6f, -1.2f, -10};   // inside the first key's first character
        Project(label, x, y);
        EXPECT_TRUE(ColourNear(frame, x, y, 255, 255, 255)) << "key label at " << x << "," << y;
    }
}

// The HUD line sits 10 units from the top left at 0.6 scale: 8-unit boxes cover rows 10..14.
// Stereo adds the eye settings 35 units lower.
TEST_F(OverlayTest, HudDrawsItsLinesInTheirBandsOnly) {
    ASSERT_TRUE(OpenWithFont(160, 80));
    struct Case {
        bool stereo;
        std::set<int> rows;
    };
    // 8 x 0.6 = 4.8, so a line reaches from 10 to 14.8 and covers the pixel centres 10.5 to 14.5;
    // the stereo line does the same from 45.
    const Case cases[] = {{false, {10, 11, 12, 13, 14}}, {true, {10, 11, 12, 13, 14, 45, 46, 47, 48, 49}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stereo ? "stereo" : "mono");
        engine->stereo = c.stereo ? 1 : 0;
        engine->triangleCount = 1234;
        engine->fps = 56;
        PixelView();
        // Switched on beforehand, so that the checks after the draw would notice if the HUD left
        // them off.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        const SharedState before = SharedState::Now();
        DrawStatisticsHud(*engine);
        before.ExpectSameNow();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        const auto frame = Frame();
        std::set<int> lit;
        int leftmost = width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Lit(frame, x, y)) {
                    lit.insert(y);
                    if (x < leftmost) leftmost = x;
                }
        EXPECT_EQ(lit, c.rows);
        EXPECT_EQ(leftmost, 10);
        // "1234 @56": 8 characters of 3 units (5 x 0.6) each.
        EXPECT_TRUE(Lit(frame, 10 + 7 * 3, 12));
        EXPECT_FALSE(Lit(frame, 10 + 8 * 3 + 1, 12));
        // The HUD's own characters are counted on top of the old value: 1234 + 16 = 1250, or 1234
        // + 50 = 1284 in stereo.
        EXPECT_EQ(engine->triangleCount, 1234 + 2 * (c.stereo ? 8 + 17 : 8));   // "1234 @56", "Eye 0.30 Len 0.40"
    }
}

// The HUD's additive text must not leak into the next frame: with a sky drawn over a grey
// clear colour, the sky looks the same whether the previous frame showed the HUD or not.
TEST_F(OverlayTest, NextFrameSkyIsTheSameWithTheHudOnOrOff) {
    ASSERT_TRUE(WritePage());
    WriteDescriptor(BoxFont());
    for (const char* face : {"sky_top", "sky_bottom", "sky_left", "sky_right", "sky_back", "sky_front"})
        ASSERT_TRUE(WriteImage(dir / (std::string(face) + ".png"), 64, 64, 24, SolidFill(100, 100, 100)));
    ASSERT_TRUE(Open());
    // 0.4 of 255 is 102, so a sky added to the clear colour would come out near 202, far outside
    // the tolerance around 100.
    RunCommand(*engine, kClassScene, "color", {0.4f, 0.4f, 0.4f});
    RunCommand(*engine, kClassNew, "cSkybox", {});
    ASSERT_EQ(RunCommand(*engine, kClassSkybox, "sky", {}), 0);
    RunCommand(*engine, kClassSkybox, "active", {1});
    std::uint8_t sky[2][4] = {};
    for (int showInfo : {0, 1}) {
        engine->showInfo = std::uint8_t(showInfo);
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        EndFrame(*engine);
        // The pixel is read in this second frame, before its EndFrame, so that what the first
        // frame left behind can show.
        ASSERT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        ReadPixel(width / 2, height / 2, sky[showInfo]);
        EndFrame(*engine);
    }
    EXPECT_EQ(std::memcmp(sky[0], sky[1], 3), 0) << int(sky[0][0]) << " vs " << int(sky[1][0]);
    EXPECT_NEAR(sky[1][0], 100, 3) << "the sky is drawn over the clear colour, not added to it";
}
