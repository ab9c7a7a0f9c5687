// make-shadows-example DIR: writes the models of the shadow volume and CSG example
// (examples/shadows/) into DIR. The scene script is written by hand and not touched.

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/asset_kit.h"

namespace {
// Half a tube lying along z, arched over the x axis: a roof open at both ends and along both
// long sides, so most of its outline is open edges. Its faces look outward (up).
Mesh Canopy(double radius, double length, int segments) {
    Mesh mesh;
    for (int i = 0; i <= segments; ++i) {
        const double a = kPi * i / segments;
        for (int end = 0; end < 2; ++end)
            mesh.AddVertex({radius * std::cos(a), radius * std::sin(a), length * (end - 0.5)}, double(i) / segments,
                           end);
    }
    for (int i = 0; i < segments; ++i) {
        const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        const double middle = kPi * (i + 0.5) / segments;
        const Vec outward = {std::cos(middle), std::sin(middle), 0};
        mesh.AddTriangle(a, b, d, outward);
        mesh.AddTriangle(a, d, c, outward);
    }
    return mesh;
}

bool WriteModels(const std::string& dir) {
    Mesh crate;
    AddBox(crate, {-1, -1, -1}, {1, 1, 1});
    Mesh block;
    AddBox(block, {-1.5, -1.5, -1.5}, {1.5, 1.5, 1.5});
    return WriteObj(dir + "floor.obj", "floor, 30 x 30", Grid(30, 30)) &&
           WriteObj(dir + "crate.obj", "crate, a closed box", crate) &&
           WriteObj(dir + "canopy.obj", "canopy, an open half tube", Canopy(1.5, 3.5, 16)) &&
           WriteObj(dir + "ring.obj", "ring", Torus(1.0, 0.35, 32, 12)) &&
           WriteObj(dir + "lamp.obj", "lamp", Sphere(0.25, 12, 6)) &&
           WriteObj(dir + "block.obj", "block, cut by the ball", block) &&
           WriteObj(dir + "ball.obj", "ball, the cutter", Sphere(1.6, 32, 16));
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-shadows-example", "the shadow and CSG example's models (examples/shadows/)", [](const std::string& dir) {
        return WriteModels(dir) && CopyBundledFont(dir);
    });
}
