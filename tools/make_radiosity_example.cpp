// make-radiosity-example DIR: writes the models and images of the radiosity example (a room
// lit by a lamp panel) into DIR (examples/radiosity/). The scene script, script.txt, is written
// by hand and is not touched.

#include <cstdio>
#include <string>

#include "tools/asset_kit.h"
#include "tools/lambert_mask.h"

namespace {
// The room: x and z from -10 to 10, y from 0 to 10.
constexpr double kHalf = 10, kHeight = 10;

// A rectangle from `origin` along `across` and `up`, cut into nu x nv squares, its texture once
// across it, facing `outward`.
void AddPanel(Mesh& mesh, Vec origin, Vec across, Vec up, int nu, int nv, Vec outward) {
    const int first = int(mesh.positions.size());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i)
            mesh.AddVertex(Add(origin, Add(Mul(across, double(i) / nu), Mul(up, double(j) / nv))), double(i) / nu,
                           double(j) / nv);
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const int a = first + j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
            mesh.AddTriangle(a, b, d, outward);
            mesh.AddTriangle(a, d, c, outward);
        }
    }
}

// Floor and ceiling in 2 x 2 squares; the light gathered on them is as fine as the squares
// (and the subdivision the script asks for).
Mesh Floor() {
    Mesh mesh;
    AddPanel(mesh, {-kHalf, 0, -kHalf}, {2 * kHalf, 0, 0}, {0, 0, 2 * kHalf}, 10, 10, {0, 1, 0});
    return mesh;
}

Mesh Ceiling() {
    Mesh mesh;
    AddPanel(mesh, {-kHalf, kHeight, -kHalf}, {2 * kHalf, 0, 0}, {0, 0, 2 * kHalf}, 10, 10, {0, -1, 0});
    return mesh;
}

// Four walls facing into the room.
Mesh Walls() {
    Mesh mesh;
    const Vec up = {0, kHeight, 0};
    AddPanel(mesh, {-kHalf, 0, -kHalf}, {2 * kHalf, 0, 0}, up, 10, 5, {0, 0, 1});
    AddPanel(mesh, {kHalf, 0, kHalf}, {-2 * kHalf, 0, 0}, up, 10, 5, {0, 0, -1});
    AddPanel(mesh, {-kHalf, 0, kHalf}, {0, 0, -2 * kHalf}, up, 10, 5, {1, 0, 0});
    AddPanel(mesh, {kHalf, 0, -kHalf}, {0, 0, 2 * kHalf}, up, 10, 5, {-1, 0, 0});
    return mesh;
}

// Three boxes standing on the floor, one of them tall.
Mesh Boxes() {
    Mesh mesh;
    AddBox(mesh, {-6, 0, -6}, {-2, 6, -2});
    AddBox(mesh, {1, 0, 0}, {5, 2.5, 4});
    AddBox(mesh, {2.5, 0, -7}, {6.5, 3.5, -3});
    return mesh;
}

// The lamp: a panel just under the ceiling, facing down. It is drawn unlit in its own colour,
// which is the light every sample view sees.
Mesh Lamp() {
    Mesh mesh;
    AddPanel(mesh, {-5, kHeight - 0.05, -5}, {10, 0, 0}, {0, 0, 10}, 1, 1, {0, -1, 0});
    return mesh;
}

// Pale plaster for the walls: soft noise around an off-white.
bool WritePlaster(const std::string& dir) {
    Image image(128, 128, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double grain = Fbm(image.S(x) * 8, image.T(y) * 8, 23, 8);
            image.At(x, y) = Scaled({0.93, 0.90, 0.84}, 0.85 + 0.15 * grain);
        }
    return SaveImage(image, dir, "plaster", false);
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-radiosity-example", "the radiosity example's models and images (examples/radiosity/)", [](const std::string& dir) {
        return WriteObj(dir + "floor.obj", "floor", Floor()) && WriteObj(dir + "ceiling.obj", "ceiling", Ceiling()) &&
               WriteObj(dir + "walls.obj", "walls", Walls()) && WriteObj(dir + "boxes.obj", "boxes", Boxes()) &&
               WriteObj(dir + "lamp.obj", "lamp", Lamp()) && WritePlaster(dir) && WriteLambertMask(dir) &&
               CopyBundledFont(dir);
    });
}
