// Procedural images of the demo scene. Colours are computed in floating point from integer
// hashes (no library random generator), so every run writes the same pixels.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asset_kit.h"
#include "tools/demo_data.h"

namespace {
// Sandstone bricks, four courses of two, every other course offset by half a brick. The same
// layout gives the bump heights. Returns the mortar weight 0..1 at (s, t) and the brick's id.
double Mortar(double s, double t, int& brick) {
    const double courses = 4, perCourse = 2, joint = 0.022;
    const int course = int(std::floor(t * courses));
    double u = s * perCourse + (course % 2 ? 0.5 : 0.0);
    const int column = int(std::floor(u));
    brick = course * 7 + (column % int(perCourse));
    const double fu = u - column, fv = t * courses - course;
    const double edge = std::min(std::min(fu, 1 - fu) / perCourse, std::min(fv, 1 - fv) / courses);
    return 1 - SmoothStep(joint * 0.5, joint * 1.5, edge);
}

bool WriteStone(const std::string& dir) {
    Image base(256, 256, 3);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double s = base.S(x), t = base.T(y);
            int brick = 0;
            const double mortar = Mortar(s, t, brick);
            const double grain = Fbm(s * 16, t * 16, 51, 16);
            const Colour tone = Mix({0.70, 0.52, 0.36}, {0.58, 0.44, 0.34}, Hash(brick, 3, 61));
            const Colour brickColour = Scaled(tone, 0.8 + 0.4 * grain);
            const Colour mortarColour = Scaled({0.72, 0.70, 0.64}, 0.85 + 0.2 * grain);
            base.At(x, y) = Mix(brickColour, mortarColour, mortar);
        }
    }
    Image bump(128, 128, 1);
    Image light(128, 128, 1);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double s = bump.S(x), t = bump.T(y);
            int brick = 0;
            const double height = 0.78 - 0.5 * Mortar(s, t, brick) + 0.12 * (Fbm(s * 16, t * 16, 51, 16) - 0.5);
            bump.At(x, y) = {height, height, height};
            // Baked shading of a wall face: darker towards the ground and at the side edges.
            const double ground = 0.55 + 0.45 * SmoothStep(0.0, 0.45, t);
            const double sides = 0.85 + 0.15 * SmoothStep(0.0, 0.12, std::min(s, 1 - s));
            const double value = ground * sides;
            light.At(x, y) = {value, value, value};
        }
    }
    return SaveImage(base, dir, "stone", true) && SaveImage(bump, dir, "stone_BUMP", false) &&
           SaveImage(light, dir, "stone_LITE", false);
}

// Floor tiles: an 8 x 8 board of cream and slate marble with dark joints, and a lightmap with
// a pool of light in the middle of the court.
bool WriteTiles(const std::string& dir) {
    Image base(256, 256, 3);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double s = base.S(x), t = base.T(y);
            const int tx = int(s * 8), ty = int(t * 8);
            const double fu = s * 8 - tx, fv = t * 8 - ty;
            const double joint = 1 - SmoothStep(0.02, 0.06, std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)));
            const double vein = std::fabs(std::sin((s * 9 + t * 5) * 3.14159 + 6 * Fbm(s * 8, t * 8, 71, 8)));
            const bool light = (tx + ty) % 2 == 0;
            Colour c = light ? Mix({0.86, 0.82, 0.74}, {0.74, 0.70, 0.64}, vein)
                             : Mix({0.26, 0.30, 0.36}, {0.40, 0.44, 0.50}, vein);
            c = Scaled(c, 0.92 + 0.16 * Hash(tx, ty, 77));
            base.At(x, y) = Mix(c, {0.12, 0.12, 0.12}, joint);
        }
    }
    Image light(128, 128, 1);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double dx = light.S(x) - 0.5, dy = light.T(y) - 0.5;
            const double value = 0.5 + 0.5 * std::exp(-(dx * dx + dy * dy) / (0.28 * 0.28));
            light.At(x, y) = {value, value, value};
        }
    }
    return SaveImage(base, dir, "tiles", true) && SaveImage(light, dir, "floor_LITE", false);
}

// Brushed dark steel for the torus, and a sphere map of the sky as its environment image
// (used for reflections when no cube map is available).
bool WriteChrome(const std::string& dir) {
    Image base(128, 128, 3);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double streak = Fbm(base.S(x) * 2, base.T(y) * 64, 81, 2);
            base.At(x, y) = Scaled({0.30, 0.31, 0.34}, 0.75 + 0.5 * streak);
        }
    }
    Image env(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double nx = 2 * env.S(x) - 1, ny = 2 * env.T(y) - 1;
            const double r2 = nx * nx + ny * ny;
            if (r2 > 1) nx /= std::sqrt(r2), ny /= std::sqrt(r2);
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            env.At(x, y) = Sky({2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1});
        }
    }
    return SaveImage(base, dir, "chrome", true) && SaveImage(env, dir, "chrome_ENV", false);
}

// Pale blue veined marble for the glass ball.
bool WriteMarble(const std::string& dir) {
    Image base(256, 128, 3);
    for (int y = 0; y < base.height; ++y) {
        for (int x = 0; x < base.width; ++x) {
            const double s = base.S(x), t = base.T(y);
            const double turbulence = Fbm(s * 8, t * 4, 91, 8);
            const double vein = std::pow(std::fabs(std::sin((s * 4 + t * 2) * 3.14159 * 2 + 7 * turbulence)), 0.3);
            base.At(x, y) = Mix({0.95, 0.97, 1.0}, {0.35, 0.62, 0.90}, vein);
        }
    }
    return SaveImage(base, dir, "marble", true);
}
}

bool WriteDemoImages(const std::string& dir) {
    return WriteSkybox(dir, "sky", 256) && WriteCubeMap(dir, "CUBEMAP", 128) && WriteStone(dir) &&
           WriteTiles(dir) && WriteChrome(dir) && WriteMarble(dir);
}
