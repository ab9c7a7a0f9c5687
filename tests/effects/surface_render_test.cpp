#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/effects_gl.h"
#include "effects/surface_fixture.h"
#include "effects/water.h"
#include "platform/random.h"

namespace {
// A lit 32 x 32 water grid filling a 64 x 64 view from above, under one white light far
// overhead (so a flat surface is evenly lit), after a second of 10 ms frames.
class WaterOnScreen : public EffectsGl {
protected:
    // Darkest and brightest red value in the middle of the view.
    std::pair<int, int> RunAndMeasure(float waveKind) {
        Start(64, 64);
        GridShape shape;
        shape.side = 32;
        shape.vertices = 32 * 32;
        shape.rowStep = -1.0f;   // rows run away from the viewer: normals come out pointing up
        SceneObject& grid = AddGridObject(*engine, 0, shape);
        grid.position[0] = -15.5f;
        grid.position[2] = 15.5f;
        grid.RebuildMatrix();
        grid.unlit = false;
        FaceGroup& face = grid.meshGroups[0].faceGroups[0];
        for (int c = 0; c < 3; ++c) face.diffuse[c] = face.ambient[c] = 0.6f;

        const int light = NewEntity(*engine, "cLight", -1);
        Send(*engine, kClassLight, light, "ambient", {0, 0, 0});
        Send(*engine, kClassLight, light, "specular", {0, 0, 0});
        Send(*engine, kClassLight, light, "position", {0, 100000, 0});
        Send(*engine, kClassLight, light, "active", {1});
        // Camera 20 above the middle of the grid, looking straight down.
        engine->cameraPosition[1] = -20.0f;
        engine->cameraRotation[0] = 90.0f;
        engine->InvalidateView();

        const int water = NewEntity(*engine, "cWater", 0);
        Send(*engine, kClassWater, water, "wave", {waveKind, 5.0f, 0.02f});
        Send(*engine, kClassWater, water, "speed", {10, 50});
        Send(*engine, kClassWater, water, "active", {1});
        SeedRandom(7);
        for (int frame = 0; frame < 100; ++frame) Frame();
        int darkest = 255, brightest = 0;
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x) {
                const int red = Pixel(x, y)[0];
                darkest = std::min(darkest, red);
                brightest = std::max(brightest, red);
            }
        return {darkest, brightest};
    }
};
}

TEST_F(WaterOnScreen, WavesShadeTheSurfaceUnevenly) {
    const auto [darkest, brightest] = RunAndMeasure(0);
    EXPECT_GT(brightest - darkest, 30) << darkest << " .. " << brightest;
}

TEST_F(WaterOnScreen, AStillSurfaceIsEvenlyLit) {
    const auto [darkest, brightest] = RunAndMeasure(9);
    EXPECT_GT(darkest, 100);
    EXPECT_LE(brightest - darkest, 2) << darkest << " .. " << brightest;
}
