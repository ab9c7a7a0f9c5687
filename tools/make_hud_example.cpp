// make-hud-example DIR: writes the models of the HUD and debug overlay example (examples/hud/)
// into DIR, with a copy of the bundled HUD font from Data/ (rendered by make-font), so that the
// example shows its text wherever it is copied.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "tools/asset_kit.h"

namespace {
bool CopyFontFile(const std::string& name, const std::string& dir) {
    std::vector<std::uint8_t> bytes;
    const std::string from = std::string(KORVANE_SOURCE_DIR) + "/Data/" + name;
    if (ReadFileBytes(from, bytes) && WriteFileAtomically(dir + name, bytes)) return true;
    std::fprintf(stderr, "%s: cannot copy %s to %s\n", toolName, from.c_str(), dir.c_str());
    return false;
}

// A ring small enough that its vertex numbers can be read from a few units away, and a block
// for it to stand on: two objects, so the overlays show two boxes and two sets of numbers.
bool WriteModels(const std::string& dir) {
    Mesh plinth;
    AddBox(plinth, {-6, -5, -3}, {6, -3, 3});
    return WriteObj(dir + "ring.obj", "ring", Torus(3.0, 1.0, 16, 8)) && WriteObj(dir + "plinth.obj", "plinth", plinth);
}
}

int main(int argc, char** argv) {
    toolName = "make-hud-example";
    if (argc != 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: make-hud-example DIR\nWrites the HUD example's files into DIR (examples/hud/).\n");
        return argc == 2 ? 0 : 2;
    }
    std::string dir = argv[1];
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "make-hud-example: %s: not a directory\n", dir.c_str());
        return 1;
    }
    bool written = WriteModels(dir);
    for (const char* font : {"font.png", "font.fnt", "font-LICENSE.txt"}) written = written && CopyFontFile(font, dir);
    return written ? 0 : 1;
}
