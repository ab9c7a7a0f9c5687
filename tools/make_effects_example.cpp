// make-effects-example DIR: writes the models and images of the screen-effects example
// (examples/effects/) into DIR. The scene script, script.txt, is written by hand.

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/asset_kit.h"

namespace {
// Dark brushed metal for the pillars.
Image Panel() {
    Image image(128, 128, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double streak = ValueNoise(image.S(x) * 4, image.T(y) * 64, 11, 4);
            const double grain = Hash(x, y, 12);
            const double v = 0.10 + 0.06 * streak + 0.03 * grain;
            image.At(x, y) = {v, v * 1.02, v * 1.08};
        }
    return image;
}

// The pillars' lightmap layer, which the glow shows: black with a cyan tube along the border
// and across the middle. Added onto the panel by the scene pass, it looks like neon.
Image Neon() {
    Image image(128, 128, 3);
    const Colour tube = {0.15, 0.85, 1.0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double s = image.S(x), t = image.T(y);
            const double border = std::fmin(std::fmin(s, 1 - s), std::fmin(t, 1 - t));
            const double band = std::fabs(t - 0.5);
            const double light = std::fmax(1 - SmoothStep(0.02, 0.06, border), 1 - SmoothStep(0.01, 0.03, band));
            image.At(x, y) = Scaled(tube, light);
        }
    return image;
}

// Dark floor tiles with thin joints.
Image Tiles() {
    Image image(128, 128, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool joint = x % 32 < 2 || y % 32 < 2;
            const double v = joint ? 0.03 : 0.09 + 0.04 * Fbm(image.S(x) * 8, image.T(y) * 8, 21, 8);
            image.At(x, y) = {v, v, v * 1.15};
        }
    return image;
}

bool WriteModels(const std::string& dir) {
    Mesh pillar;
    AddBox(pillar, {-6, 0, -6}, {6, 60, 6});
    return WriteObj(dir + "pillar.obj", "effects example pillar", pillar) &&
           WriteObj(dir + "floor.obj", "effects example floor", Grid(600, 12)) &&
           WriteObj(dir + "lamp.obj", "effects example lamp", Sphere(12, 24, 12)) &&
           WriteObj(dir + "ring.obj", "effects example ring", Torus(9, 3, 32, 12));
}

bool WriteImages(const std::string& dir) {
    return SaveImage(Panel(), dir, "panel", true) && SaveImage(Neon(), dir, "neon", false) &&
           SaveImage(Tiles(), dir, "tiles", true);
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-effects-example",
                        "the screen-effects example's models and images (examples/effects/)",
                        [](const std::string& dir) { return WriteModels(dir) && WriteImages(dir) && CopyBundledFont(dir); });
}
