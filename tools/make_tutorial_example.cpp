// make-tutorial-example DIR: writes the files the tutorial of docs/script-language.md uses
// (examples/tutorial/) into DIR: the car, its paint, the sky and the HUD font. The scene script
// is the tutorial's first step, written by hand and not touched.

#include <cmath>
#include <string>

#include "tools/asset_kit.h"

namespace {
// Appends `part` to `mesh`, each position turned by `turn` and then moved by `offset`.
template <class Turn>
void Append(Mesh& mesh, const Mesh& part, Vec offset, Turn turn) {
    const int first = int(mesh.positions.size());
    for (std::size_t i = 0; i < part.positions.size(); ++i)
        mesh.AddVertex(Add(turn(part.positions[i]), offset), part.uvs[2 * i], part.uvs[2 * i + 1]);
    for (std::uint16_t index : part.triangles) mesh.triangles.push_back(std::uint16_t(first + index));
}

// A toy car about 20 units long, centred on the origin: a body, a cabin and four tyres whose
// axles run across the car (along x after the turn below, the car's length along x too).
Mesh Car() {
    Mesh car;
    AddBox(car, {-10, -2.5, -4.5}, {10, 1.0, 4.5});
    AddBox(car, {-4.5, 1.0, -4.0}, {5.0, 4.5, 4.0});
    const Mesh tyre = Torus(1.4, 1.0, 24, 12);
    // The torus lies in the xz plane; a quarter turn about x stands it up across the car.
    const auto upright = [](Vec p) { return Vec{p.x, -p.z, p.y}; };
    for (double x : {-6.0, 6.0})
        for (double z : {-4.6, 4.6}) Append(car, tyre, {x, -2.6, z}, upright);
    return car;
}

// Red paint with a pale stripe along the car and a little grain, so the texture shows.
bool WritePaint(const std::string& dir) {
    Image paint(256, 256, 3);
    for (int y = 0; y < paint.height; ++y)
        for (int x = 0; x < paint.width; ++x) {
            const double grain = 0.85 + 0.15 * Fbm(paint.S(x) * 8, paint.T(y) * 8, 7, 8);
            const double stripe = SmoothStep(0.08, 0.06, std::fabs(paint.T(y) - 0.5));
            paint.At(x, y) = Mix(Scaled(Colour{0.78, 0.12, 0.10}, grain), Colour{0.95, 0.92, 0.85}, stripe);
        }
    return SaveImage(paint, dir, "paint", true);
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-tutorial-example", "the tutorial's files (examples/tutorial/)",
                        [](const std::string& dir) {
                            return WriteObj(dir + "car.obj", "car, a toy about 20 units long", Car()) &&
                                   WritePaint(dir) && WriteSkybox(dir, "sky", 256) && CopyBundledFont(dir);
                        });
}
