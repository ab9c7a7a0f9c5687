// make-water-example DIR: writes the models and images of examples/water/ into DIR.
//
// The scene: a stone pool whose water is a 33 x 33 grid, a small pond with a 49 x 49 fluid
// grid (fine enough for rings several vertices wide), a mirror ball whose cube map the scene
// renders live, and a sign whose image changes and scrolls. The rims stand 1.5 (pool) and 1.0
// (pond) above the still water, higher than the waves the script makes. The water grids are written row by row with the rows running away from the
// viewer (towards -z), the layout the surfaces need and the one that gives upward normals.

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/asset_kit.h"

namespace {
// A side x side grid, `size` across, centred on the origin in the y = 0 plane; vertex
// column + row x side, rows running towards -z; the texture repeats `tiles` times across it.
Mesh SurfaceGrid(double size, int side, double tiles) {
    Mesh mesh;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const double s = double(column) / (side - 1), t = double(row) / (side - 1);
            mesh.AddVertex({size * (s - 0.5), 0, size * (0.5 - t)}, tiles * s, tiles * t);
        }
    const Vec up = {0, 1, 0};
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const int a = column + row * side, b = a + 1, c = a + side, d = c + 1;
            mesh.AddTriangle(a, b, d, up);
            mesh.AddTriangle(a, d, c, up);
        }
    return mesh;
}

// Four walls and a floor around a square of `inner` width whose water line is y = 0.
Mesh Basin(double inner, double wall, double depth, double rim) {
    Mesh mesh;
    const double h = inner / 2, o = h + wall;
    AddBox(mesh, {-o, -depth, -o}, {o, -depth + wall, o});   // floor
    AddBox(mesh, {-o, -depth, -o}, {-h, rim, o});            // left
    AddBox(mesh, {h, -depth, -o}, {o, rim, o});              // right
    AddBox(mesh, {-h, -depth, -o}, {h, rim, -h});            // back
    AddBox(mesh, {-h, -depth, h}, {h, rim, o});              // front
    return mesh;
}

// A thin board, `width` x `height`, facing -z (the viewer), the whole image on its front.
Mesh Board(double width, double height) {
    Mesh mesh;
    AddBox(mesh, {-width / 2, -height / 2, -0.3}, {width / 2, height / 2, 0.3});
    return mesh;
}

bool WriteModels(const std::string& dir) {
    return WriteObj(dir + "lake.obj", "pool water, 33 x 33 vertices", SurfaceGrid(30, 33, 3)) &&
           WriteObj(dir + "pond.obj", "pond surface, 49 x 49 vertices", SurfaceGrid(14, 49, 2)) &&
           WriteObj(dir + "pool.obj", "stone pool", Basin(30, 2, 4, 1.5)) &&
           WriteObj(dir + "basin.obj", "stone pond basin", Basin(14, 1.5, 3, 1.0)) &&
           WriteObj(dir + "ball.obj", "mirror ball", Sphere(4.5, 32, 16)) &&
           WriteObj(dir + "sign.obj", "sign board", Board(32, 9));
}

// Blue water with faint ripples (the waves' shading should carry the surface); tiles.
bool WriteWaterImage(const std::string& dir) {
    Image image(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double n = Fbm(image.S(x) * 8, image.T(y) * 8, 17, 8);
            image.At(x, y) = Mix({0.10, 0.32, 0.55}, {0.22, 0.48, 0.70}, SmoothStep(0.3, 0.8, n));
        }
    return SaveImage(image, dir, "ripples", true);
}

// Grey stone with a little grain; tiles.
bool WriteStoneImage(const std::string& dir) {
    Image image(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double n = Fbm(image.S(x) * 8, image.T(y) * 8, 29, 8);
            image.At(x, y) = Scaled({0.62, 0.60, 0.56}, 0.75 + 0.4 * n);
        }
    return SaveImage(image, dir, "stone", true);
}

// Three frames of the sign: one colour each with thin white bars, so that the scrolling shows.
// PNG keeps the colours exact for the example's test.
bool WriteSignImages(const std::string& dir) {
    const Colour colours[3] = {{0.95, 0.55, 0.10}, {0.10, 0.70, 0.65}, {0.55, 0.25, 0.80}};
    for (int frame = 0; frame < 3; ++frame) {
        Image image(128, 64, 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) image.At(x, y) = x % 32 < 3 ? Colour{1, 1, 1} : colours[frame];
        if (!SaveImage(image, dir, "sign_" + std::to_string(frame), false)) return false;
    }
    return true;
}

// The ball's own cube map, loaded with the ball: plain magenta, a colour the scene never
// shows, so a reflection that was not rendered live stands out.
bool WriteBallCubeMap(const std::string& dir) {
    Image face(64, 64, 3);
    for (Colour& pixel : face.pixels) pixel = {1, 0, 1};
    for (const char* suffix : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        if (!SaveImage(face, dir, std::string("ball_CUBEMAP") + suffix, false)) return false;
    return true;
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-water-example", "the water example's models and images (examples/water/)", [](const std::string& dir) {
        return WriteModels(dir) && WriteWaterImage(dir) && WriteStoneImage(dir) && WriteSignImages(dir) &&
               WriteBallCubeMap(dir) && WriteSkybox(dir, "sky", 128) && CopyBundledFont(dir);
    });
}
