// make-hud-example DIR: writes the models of the HUD and debug overlay example (examples/hud/)
// into DIR, with a copy of the bundled HUD font from Data/ (rendered by make-font), so that the
// example shows its text wherever it is copied.

#include <cstdio>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "tools/asset_kit.h"

namespace {
// A ring small enough that its vertex numbers can be read from a few units away, and a block
// for it to stand on: two objects, so the overlays show two boxes and two sets of numbers.
bool WriteModels(const std::string& dir) {
    Mesh plinth;
    AddBox(plinth, {-6, -5, -3}, {6, -3, 3});
    return WriteObj(dir + "ring.obj", "ring", Torus(3.0, 1.0, 16, 8)) && WriteObj(dir + "plinth.obj", "plinth", plinth);
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-hud-example", "the HUD example's models and a copy of the bundled font (examples/hud/)", [](const std::string& dir) {
        return WriteModels(dir) && CopyBundledFont(dir);
    });
}
