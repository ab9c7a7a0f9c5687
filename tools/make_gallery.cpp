// make-gallery KORVANE SOURCE OUT [FRAMES]: renders one picture of the demo scene (Data/) and of
// every example scene (examples/<name>/) with the program KORVANE, headless-capable (run it
// under xvfb-run without a display), and writes them 640 pixels wide as OUT/<name>.png
// (the demo as OUT/demo.png). Each scene runs on a copy of its folder, so nothing in the
// source tree changes but OUT. With a program that has --fixed-step every run advances the
// same engine time per frame (16 ms), so the pictures come out the same on any machine.

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/data_file.h"

namespace {
namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HasFixedStep(const std::string& program) {
    const std::string command = Quoted(program) + " --help 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string help;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) help += buffer;
    pclose(pipe);
    return help.find("--fixed-step") != std::string::npos;
}

// The screenshot, `width` pixels wide, as a PNG written beside `target` and renamed over it.
bool SaveScaled(const std::string& screenshot, const std::string& target, int width) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, screenshot.c_str(), 0);
    if (!loaded) return false;
    const int height = int(FreeImage_GetHeight(loaded) * unsigned(width) / FreeImage_GetWidth(loaded));
    FIBITMAP* scaled = FreeImage_Rescale(loaded, width, height, FILTER_CATMULLROM);
    FreeImage_Unload(loaded);
    if (!scaled) return false;
    FIMEMORY* memory = FreeImage_OpenMemory();
    bool saved = FreeImage_SaveToMemory(FIF_PNG, scaled, memory, PNG_Z_BEST_COMPRESSION) != 0;
    FreeImage_Unload(scaled);
    BYTE* data = nullptr;
    DWORD size = 0;
    saved = saved && FreeImage_AcquireMemory(memory, &data, &size) && size > 0;
    std::vector<std::uint8_t> bytes = saved ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    FreeImage_CloseMemory(memory);
    return saved && WriteFileAtomically(target, bytes);
}
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: make-gallery KORVANE SOURCE OUT [FRAMES]\n"
                             "Renders the demo scene and every example into OUT/<name>.png.\n");
        return 2;
    }
    const std::string program = argv[1];
    const fs::path source = argv[2];
    const fs::path out = argv[3];
    const int frames = argc == 5 ? std::atoi(argv[4]) : 180;
    if (!fs::is_directory(out) || frames <= 0) {
        std::fprintf(stderr, "make-gallery: %s is not a folder, or the frame count is not positive\n", argv[3]);
        return 2;
    }
    const bool fixedStep = HasFixedStep(program);
    std::vector<std::pair<std::string, fs::path>> scenes = {{"demo", source / "Data"}};
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(source / "examples"))
        if (entry.is_directory() && fs::exists(entry.path() / "script.txt")) examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    for (const fs::path& example : examples) scenes.emplace_back(example.filename().string(), example);

    FreeImage_Initialise(FALSE);
    int failed = 0;
    for (const auto& [name, folder] : scenes) {
        char pattern[] = "/tmp/korvane_gallery_XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        const fs::path copy = fs::path(pattern) / name;
        std::error_code error;
        fs::copy(folder, copy, fs::copy_options::recursive, error);
        const std::string command = Quoted(program) + " --data " + Quoted(copy.string()) + " --frames " +
                                    std::to_string(frames) + " --screenshot" + (fixedStep ? " --fixed-step 16" : "") +
                                    " > /dev/null 2>&1";
        const fs::path screenshot = copy / "screen1.png";
        const fs::path target = out / (name + ".png");
        if (error || std::system(command.c_str()) != 0 || !SaveScaled(screenshot.string(), target.string(), 640)) {
            std::fprintf(stderr, "make-gallery: %s: no picture\n", name.c_str());
            ++failed;
        } else {
            std::printf("%s\n", target.string().c_str());
        }
        fs::remove_all(pattern, error);
    }
    FreeImage_DeInitialise();
    return failed == 0 ? 0 : 1;
}
