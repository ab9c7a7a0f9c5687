// make-animation-example DIR: writes the models and images of the animation example scene
// (examples/animation/) into DIR. The scene script, script.txt, is written by hand and is not
// touched.

#include <cstdio>
#include <string>

#include "tools/asset_kit.h"

namespace {
// A floor of 16 x 16 sand and slate squares with a little grain, the image once across the floor.
Image Tiles() {
    Image image(256, 256, 3);
    const Colour sand = {0.78, 0.66, 0.46}, slate = {0.36, 0.40, 0.46};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            const double grain = 0.9 + 0.2 * Fbm(image.S(x) * 24, image.T(y) * 24, 17u, 24);
            const bool grout = x % 16 == 0 || y % 16 == 0;
            image.At(x, y) = grout ? Colour{0.2, 0.2, 0.22} : Scaled(light ? sand : slate, grain);
        }
    }
    return image;
}

bool WriteModels(const std::string& dir) {
    Mesh pillar;
    AddBox(pillar, {-6, 0, -6}, {6, 40, 6});
    AddBox(pillar, {-8, 40, -8}, {8, 44, 8});
    return WriteObj(dir + "grid.obj", "floor", Grid(400, 16)) &&
           WriteObj(dir + "pillar.obj", "pillar", pillar) &&
           WriteObj(dir + "ball.obj", "ball", Sphere(8, 24, 16)) &&
           WriteObj(dir + "ring.obj", "ring", Torus(14, 3, 40, 12));
}

bool WriteImages(const std::string& dir) {
    return SaveImage(Tiles(), dir, "tiles", false);
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-animation-example", "the animation example's models and images (examples/animation/)", [](const std::string& dir) {
        return WriteModels(dir) && WriteImages(dir) && CopyBundledFont(dir);
    });
}
